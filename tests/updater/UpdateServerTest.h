// A test against the stand-in's update server: one stand-in for the whole program, its switches cleared
// and the update host pointed at it for each test, on a handset root of the test's own where the network
// connection always comes up.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "UpdaterRoot.h"
#include "host/HostSettings.h"
#include "standin/StandinProcess.h"
#include "updater/description/UpdateInfoReader.h"
#include "updater/system/Handset.h"
#include "updater/system/Text.h"

// The handset's services with a connection that comes up (or not, as the test says).
class ConnectingHandset : public updater::DefaultHandsetServices {
public:
    bool connects = true;
    DWORD exData = 0;
    DWORD readDword(updater::Hive, const std::wstring&, const std::wstring& name) override {
        return name == L"isExDataActive" ? exData : 0;
    }
    bool establishConnection(const ConnectionGuid&, DWORD) override { return connects; }
};

class UpdateServerTest : public UpdaterRootTest {
protected:
    static void SetUpTestSuite() {
        standin = new kivo::standin::harness::StandinProcess;
        ASSERT_TRUE(standin->start());
    }
    static void TearDownTestSuite() {
        EXPECT_EQ(standin->stop(), 0);
        delete standin;
        standin = nullptr;
    }
    void SetUp() override {
        UpdaterRootTest::SetUp();
        standin->reset();
        updater::setHandsetServices(std::make_shared<ConnectingHandset>());
        switches("");
        updateHosts()[0].name = updater::fromUtf8(standin->host("/update"));
    }
    void TearDown() override {
        updateHosts()[0].name = hosts::hostSetting(hosts::Host::Update);
        updater::setHandsetServices(nullptr);
        UpdaterRootTest::TearDown();
    }
    static void switches(const std::string& list) {
        ASSERT_EQ(standin->get("/update/control/faults?set=" + list).status, 200);
    }

    static inline kivo::standin::harness::StandinProcess* standin = nullptr;
};
