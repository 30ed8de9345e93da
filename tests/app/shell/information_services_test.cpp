// The menu's notice count follows the notice manager for as long as the
// menu keeps its subscription.

#include "app/shell/InformationServices.h"

#include <gtest/gtest.h>

#include "app/services/GameServices.h"
#include "music_select/information/InformationManager.h"
#include "tests/support/engine_fixture.h"

namespace {

using music_select::InformationManager;

class InformationServicesTest : public tapband_test::EngineTest {};

TEST_F(InformationServicesTest, TheBadgeAndItsChangesReachTheMenu) {
    GameServices services;
    installInformation(services);
    ASSERT_TRUE(services.noticeBadgeCount && services.observeNotices);
    EXPECT_EQ(services.noticeBadgeCount(), 0);

    int changes = 0;
    auto handle = services.observeNotices([&] { ++changes; });
    InformationManager::getInstance()->updateBadgeCount(4);
    EXPECT_EQ(services.noticeBadgeCount(), 4);
    EXPECT_EQ(changes, 1);
    InformationManager::getInstance()->updateBadgeCount(-2);  // refused: no change
    EXPECT_EQ(services.noticeBadgeCount(), 4);
    EXPECT_EQ(changes, 1);

    handle.reset();
    step();  // the relay goes with the frame
    InformationManager::getInstance()->updateBadgeCount(0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(services.noticeBadgeCount(), 0);
}

}  // namespace
