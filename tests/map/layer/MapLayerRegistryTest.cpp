// The per-layer tile filters: which tiles each map layer wants.
#include <gtest/gtest.h>

#include <string>

#include "map/layer/MapLayerRegistry.h"
#include "platform/console.h"

namespace {

// Looks up the filters of layers 100, 200 and 300, probes which column, row and level they accept,
// and checks that an unknown type yields null and a console message.
TEST(MapLayerRegistryTest, FiltersByType) {
    ASSERT_NE(MapLayerRegistry::get(100), nullptr);
    EXPECT_TRUE(MapLayerRegistry::get(100)->accepts(3, 4, 11));
    EXPECT_TRUE(MapLayerRegistry::get(200)->accepts(3, 4, 9));
    EXPECT_TRUE(MapLayerRegistry::get(300)->accepts(0, 0, 5));
    EXPECT_FALSE(MapLayerRegistry::get(300)->accepts(0, 0, 6));
    EXPECT_EQ(MapLayerRegistry::get(100), MapLayerRegistry::get(100));
    // Capturing starts right before the failing lookup, so the text holds that lookup's message.
    platform::beginConsoleCapture();
    EXPECT_EQ(MapLayerRegistry::get(400), nullptr);
    std::string out = platform::endConsoleCapture();
    EXPECT_NE(out.find("Invalid MapLayerType : 400"), std::string::npos) << out;
}

} // namespace
