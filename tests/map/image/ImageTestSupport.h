// Shared fixture of the image tests: the GL window of the GL tests, with the platform's drawable builder
// and text rasterizer installed in the engine's core platform part.
#pragma once

#include "GlTestSupport.h"
#include "foundation/engine/MapEngine.h"
#include "foundation/engine/PlatformAbstractionWin.h"
#include "map/image/GdiTextRasterizer.h"
#include "map/image/ImageRegistry.h"
#include "map/image/WinDrawableBuilder.h"

class PlatformImageTest : public gltest::GlTest {
protected:
    void SetUp() override {
        gltest::GlTest::SetUp();
        MapCorePlatformAbstractionWin::Factories factories;
        factories.drawableBuilder = &WinDrawableBuilder::createForPlatform;
        factories.textRasterizer = &GdiTextRasterizer::createForPlatform;
        platformParts.core.set(factories);
        MapCorePlatformAbstractionWin* core = new MapCorePlatformAbstractionWin();
        MapCore::getInstance()->set(core);
        core->release();
    }
    void TearDown() override {
        ImageResourceRegistry::instance()->reset();
        MapCore::getInstance()->set(nullptr);
        platformParts.core.clear();
        gltest::GlTest::TearDown();
    }
};
