// A network connection whose answer the test plays, and the core platform part that makes them.
#pragma once

#include <string>
#include <vector>

#include "foundation/engine/PlatformAbstraction.h"
#include "foundation/net/NetConnection.h"
#include "foundation/net/NetListener.h"

namespace captiontest {

// A connection whose answer the test plays: every request is recorded; cancel stops the listener.
class ScriptedConnection : public NetConnection {
public:
    bool request(const wchar_t* url) override {
        urls.push_back(url ? url : L"");
        return true;
    }
    void cancel() override { cancelled = true; }
    void play(const std::vector<std::string>& chunks) {
        for (const std::string& c : chunks) {
            _listener->onData(reinterpret_cast<const uint8_t*>(c.data()), (int32_t)c.size());
        }
        _listener->onComplete();
    }
    void fail() { _listener->onError(nullptr, 0); }

    std::vector<std::wstring> urls;
    bool cancelled = false;
};

class ScriptedCore : public MapCorePlatformAbstraction {
public:
    BasicString* resourceDirectory() override { return nullptr; }
    BasicString* documentDirectory() override { return nullptr; }
    BasicString* secondaryDocumentDirectory() override { return nullptr; }
    seam::MapCoreViewFactory* createViewFactory() override { return nullptr; }
    NetConnection* createNetConnection() override {
        auto* c = new ScriptedConnection();
        c->retain(); // one for the test
        made.push_back(c);
        return c;
    }
    BaseDrawableBuilder* createDrawableBuilder() override { return nullptr; }
    TextRasterizerSettings* createTextRasterizer() override { return nullptr; }
    NetConnection* createSyncNetConnection() override { return nullptr; }
    ~ScriptedCore() override {
        for (auto* c : made) {
            c->release();
        }
    }
    std::vector<ScriptedConnection*> made;
};

} // namespace captiontest
