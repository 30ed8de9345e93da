/*
 * Pins the limits at which the app changes its picture set, its scaling policy and its resume
 * rule. Each table puts values right at and right beside a limit, so a comparison that slips from
 * "at least" to "more than" fails.
 */
#include <gtest/gtest.h>

#include "app/shell/GameApp.h"
#include "app/transition/ResorutionManager.h"
#include "engine/director/director.h"
#include "engine/platform/file_utils.h"

namespace {

// Widths from 1536 take row 0, from 640 row 1, and smaller ones row 2, down to a width of 0.
TEST(ResorutionManager, RowByFrameWidthBoundaries) {
    struct Case {
        float width;
        int row;
        const char* dir;
        float scale;
    } cases[] = {
        {2048, 0, "iPadRetina", 4.f},  {1536, 0, "iPadRetina", 4.f}, {1535, 1, "iPhoneRetina", 2.f},
        {640, 1, "iPhoneRetina", 2.f}, {639, 2, "iPhone", 1.f},      {320, 2, "iPhone", 1.f},
        {100, 2, "iPhone", 1.f},       {0, 2, "iPhone", 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Height plays no part: give a height below every row's minimum.
        int row = ResorutionManager::getInstance()->decideType(engine::Size(c.width, 10));
        EXPECT_EQ(row, c.row);
        // decideType does more than return the row: it also sets the directory, the search order
        // and the content scale on shared objects, which keep the last case's values.
        EXPECT_EQ(ResorutionManager::getInstance()->directory, c.dir);
        EXPECT_EQ(engine::FileUtils::getInstance()->getSearchResolutionsOrder(),
                  std::vector<std::string>{std::string(c.dir) + "/"});
        EXPECT_FLOAT_EQ(engine::Director::getInstance()->getContentScaleFactor(), c.scale);
    }
}

// The long side over the short one decides, whichever way the screen is held: 960/640 is 1.5 and
// shows all, 960/641 is about 1.498 and does not.
TEST(GameApp, PolicyByAspectRatio) {
    using engine::ResolutionPolicy;
    struct Case {
        float w, h;
        ResolutionPolicy policy;
    } cases[] = {
        {1536, 2048, ResolutionPolicy::NO_BORDER},  // 4:3 tablet, portrait
        {2048, 1536, ResolutionPolicy::NO_BORDER},  // 4:3 landscape
        {1080, 1920, ResolutionPolicy::SHOW_ALL},   // 16:9 phone
        {1920, 1080, ResolutionPolicy::SHOW_ALL},
        {640, 960, ResolutionPolicy::SHOW_ALL},  // exactly 1.5
        {960, 640, ResolutionPolicy::SHOW_ALL},
        {800, 800, ResolutionPolicy::SHOW_ALL},   // square: neither
        {641, 960, ResolutionPolicy::NO_BORDER},  // just under 1.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(GameApp::choosePolicy(engine::Size(c.w, c.h)), c.policy);
    }
}

// The argument is in milliseconds, so 300'000 is exactly 300 s and still in time.
TEST(GameApp, ResumeRuleIsStrictlyMoreThan300Seconds) {
    EXPECT_FALSE(GameApp::isResumeTooLate(299'000));
    EXPECT_FALSE(GameApp::isResumeTooLate(300'000));
    EXPECT_TRUE(GameApp::isResumeTooLate(300'001));
    EXPECT_TRUE(GameApp::isResumeTooLate(301'000));
}

}  // namespace
