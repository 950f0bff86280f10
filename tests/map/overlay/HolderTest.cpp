// The core view holder's replace-and-register places, and entry lists that release without unregistering.
#include "MapRenderTestSupport.h"
#include "foundation/core/BasicString.h"
#include "map/control/GroupLayerControl.h"
#include "map/overlay/MapOverlay.h"
#include "map/overlay/OverlayList.h"

using gltest::captureConsole;

class HolderTest : public MapRenderTest {};

TEST_F(HolderTest, APlaceRegistersItsViewOnceAndUnregistersTheOneItReplaces) {
    MapViewEntryManager* manager = MapViewEntryManager::instance();
    MapCoreViewHolder* holder = MapCoreViewHolder::instance();
    ImageMarker* first = ImageMarker::create();
    ImageMarker* second = ImageMarker::create();
    holder->setLocationMarker(first);
    holder->setLocationMarker(first); // the same view: nothing changes
    EXPECT_EQ(first->registrationCount(), 1);
    int32_t firstId = first->getId();
    holder->setLocationMarker(second);
    EXPECT_EQ(manager->entryForId(firstId), nullptr);
    EXPECT_EQ(manager->entryForId(second->getId()), second);
    EXPECT_EQ(holder->locationMarker(), second);
    holder->setLocationMarker(static_cast<MapViewEntry*>(nullptr));
    EXPECT_EQ(manager->entryForId(second->getId()), nullptr);
}

TEST_F(HolderTest, APanelGroupWithoutChildrenHasNoPanels) {
    GroupLayerControl* empty = GroupLayerControl::createFullView();
    MapCoreViewHolder::instance()->setInfoPanelGroup(empty);
    EXPECT_EQ(empty->childAt(0), nullptr);
    InfoPanelMessage* m = InfoPanelMessage::create(BasicString::create(L"hint"), 2);
    std::string out = captureConsole([&] { m->show(); });
    EXPECT_NE(out.find("info panel (2) is NULL : cannot display message 'hint'"), std::string::npos);
}

TEST_F(HolderTest, AListToldNotToUnregisterOnlyReleases) {
    MapViewEntryManager* manager = MapViewEntryManager::instance();
    ImageMarker* marker = ImageMarker::create();
    InfoPanelGroup* list = InfoPanelGroup::create();
    list->addWithAnchor(marker, kPanelAnchorTop);
    list->registerAll();
    int32_t id = marker->getId();
    list->setUnregisterOnRemove(false);
    list->removeAll();
    EXPECT_EQ(manager->entryForId(id), marker); // still the manager's
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(list->isRegistered());
}
