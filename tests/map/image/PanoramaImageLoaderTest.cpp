// The panorama image loader keeps one thumbnail and one tile download, each replacing the previous one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/image/PanoramaImageLoader.h"

namespace {

std::vector<std::string> gLog;

class Receiver : public PanoramaImageReceiver {
public:
    explicit Receiver(std::string name) : _name(std::move(name)) { gLog.push_back("start " + _name); }
    ~Receiver() override { gLog.push_back("end " + _name); }

private:
    std::string _name;
};

PanoramaImageReceiver* make(int32_t kind, int32_t tile) {
    return new Receiver(kind == kPanoramaReceiverThumbnail ? "thumb" : "tile" + std::to_string(tile));
}

} // namespace

TEST(PanoramaImageLoaderTest, EachRequestReplacesItsKindsDownload) {
    gLog.clear();
    {
        PanoramaImageLoader loader;
        loader.setReceiverFactory(&make);
        loader.requestThumbnail();
        loader.requestTile(3);
        loader.requestTile(31);
        loader.requestTile(32); // no such tile: the running one stays
        loader.requestTile(-1);
        loader.requestThumbnail();
        loader.stop();
    }
    const std::vector<std::string> expected = {"start thumb", "start tile3", "end tile3", "start tile31",
                                               "end thumb",   "start thumb", "end thumb", "end tile31"};
    EXPECT_EQ(gLog, expected);
}
