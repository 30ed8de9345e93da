// The story's pop-ups drawn for real: the chooser's window takes each page's
// colour, a locked thumbnail is greyed under its padlock, and the album's
// and achievement list's cells come out over the dimmed screen. With
// TAPBAND_SHOTS set to a folder the frames are also saved there to be looked at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/services/GameServices.h"
#include "engine/director/director.h"
#include "engine/layers/layer_color.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/select/album/MusicSelectAchieveLayer.h"
#include "music_select/select/album/MusicSelectConfirmPresent.h"
#include "music_select/select/album/MusicSelectMemoryLayer.h"
#include "music_select/select/chooser/MusicSelectPanelAndBG.h"
#include "music_select/story/EventManager.h"
#include "tests/engine/platform/test_files.h"
#include "tests/music_select/story/story_fixture.h"
#include "tests/support/gl_context.h"
#include "tests/support/packaged_content.h"

namespace {

using engine::Color4B;
using engine::Node;
using music_select::MusicSelectPanelAndBG;

// Compares red, green and blue separately and ignores alpha. With the default tolerance of 12, a
// red of 240 against 250 passes (10 apart) and 237 fails (13 apart). The channels are widened to
// int, so the subtraction cannot wrap around.
bool near(const Color4B& got, const engine::Color3B& want, int tol = 12) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol;
}

// Draws the pop-ups in a real GL context with the packaged pictures, so the tests can check pixels
// of the finished frame and not just node properties.
class StoryPopupsGLTest : public tapband_test::GLTest {
protected:
    StoryPopupsGLTest() : GLTest(384, 683) {}
    void SetUp() override {
        GLTest::SetUp();
        // A skip in the base SetUp() returns from that function alone, so this one has to stop by
        // itself before it touches the context.
        if (IsSkipped()) {
            return;
        }
        // Missing content skips the test instead of failing it, because these pictures are
        // generated and may not be there.
        if (!tapband_test::usePackagedContent(dir_.path(), {"musics", "images", "string", "SE"})) {
            GTEST_SKIP() << "no generated content in " << TAPBAND_PACKAGE_DIR;
        }
        // The fake medals and the sheets are in place before calcInitEvent() runs and before any
        // pop-up is created.
        medals_ = std::make_shared<story_test::FakeMedals>();
        medals_->counts[1] = 4;
        GameServices::current().catalogue = medals_;
        for (const char* sheet :
             {"base.plist", "cloud.plist", "menu.plist", "papamama.plist", "level_select.plist",
              "medal.plist", "number_w.plist", "event_face.plist"}) {
            // A sheet that fails to load ends SetUp() with a fatal failure, and gtest then does
            // not run the test body.
            ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet));
        }
        music_select::EventManager::getInstance()->calcInitEvent();
        scene_ = engine::Scene::create();
        // The sky of music select behind the pop-ups.
        scene_->addChild(engine::LayerColor::create(Color4B(100, 230, 255, 255)));
        engine::Director::getInstance()->runWithScene(scene_);
        step();
    }
    // Steps once whether or not a picture is saved, so the pixel checks that follow a shot do not
    // depend on TAPBAND_SHOTS.
    void shot(const char* name) {
        step();
        if (const char* folder = std::getenv("TAPBAND_SHOTS")) {
            EXPECT_TRUE(host().screenshot(std::string(folder) + "/" + name + ".png"));
        }
    }
    // Works for any layer with create() and openAnimation(). The type must be named in the call,
    // since it appears in no parameter. The 20 steps give the opening animation time to end before
    // pixels are read.
    template <class Popup>
    Popup* open() {
        Popup* popup = Popup::create();
        scene_->addChild(popup, 118, 118);
        popup->openAnimation();
        steps(20);
        return popup;
    }

    tapband_test::ScratchDir dir_;
    std::shared_ptr<story_test::FakeMedals> medals_;
    engine::Scene* scene_ = nullptr;
};

TEST_F(StoryPopupsGLTest, TheChooserShowsEachPagesColourAndGreysLockedItems) {
    MusicSelectPanelAndBG* chooser = open<MusicSelectPanelAndBG>();
    shot("chooser_main");
    // The window's left border, beside the list panel.
    EXPECT_TRUE(near(tapband_test::readPixel(35, 300),
                     MusicSelectPanelAndBG::PAGE_COLORS[MusicSelectPanelAndBG::PAGE_MAIN]));
    // The screen beside the window is dimmed to half.
    const Color4B dim = tapband_test::readPixel(10, 300);
    // Half of the sky colour (100, 230, 255) is (50, 115, 127.5), rounded here to 128. The
    // tolerance is tighter than the default, and the measured red and green are printed on
    // failure.
    EXPECT_TRUE(near(dim, engine::Color3B(50, 115, 128), 6)) << int(dim.r) << "," << int(dim.g);

    chooser->showPanel();
    steps(20);
    shot("chooser_panels");
    EXPECT_TRUE(near(tapband_test::readPixel(35, 300),
                     MusicSelectPanelAndBG::PAGE_COLORS[MusicSelectPanelAndBG::PAGE_PANEL]));

    // Goes back through the main page and waits there, because a switch asked for while another is
    // running is ignored.
    chooser->onButtonBack();
    steps(20);
    chooser->showBackground();
    steps(20);
    shot("chooser_backgrounds");
    EXPECT_TRUE(near(tapband_test::readPixel(35, 300),
                     MusicSelectPanelAndBG::PAGE_COLORS[MusicSelectPanelAndBG::PAGE_BACKGROUND]));
}

TEST_F(StoryPopupsGLTest, TheAlbumAndTheAchievementsDraw) {
    auto* album = open<music_select::MusicSelectMemoryLayer>();
    shot("album");
    // The album goes before the next pop-up opens; otherwise its window and dimming would lie
    // under the list and change the colours read below.
    album->removeFromParent();
    steps(2);
    auto* list = open<music_select::MusicSelectAchieveLayer>();
    shot("achievements");
    // The first present (a background) in its colour, on the band above its white strip.
    const engine::Vec2 band =
        list->getScroll()->getCell(1)->convertToWorldSpace(engine::Vec2(20.f, 82.f));
    // The point is fixed inside the cell and converted, so it follows the cell to wherever the
    // list places it. The casts drop the fraction to get a whole pixel.
    EXPECT_TRUE(near(tapband_test::readPixel(static_cast<int>(band.x), static_cast<int>(band.y)),
                     music_select::MusicSelectAchieveScroll::OTHER_COLOR));
    // Scrolled after the pixel check, since this moves the cells.
    list->getScroll()->setOffset(400.f);
    shot("achievements_further");

    step("The present pop-up of a locked pad set over the screen");
    auto* present = music_select::MusicSelectConfirmPresent::create(8);
    ASSERT_NE(present, nullptr);
    // The centre of the 384 by 683 screen. The z order of 200 below puts it above the list, which
    // was added at 118.
    present->setPosition(engine::Vec2(192.f, 341.5f));
    scene_->addChild(present, 200);
    steps(20);
    shot("present");
    // The padlock's grey tint over the thumbnail.
    Node* picture = present->getChildByTag(music_select::MusicSelectConfirmPresent::TAG_CELL)
                        ->getChildByTag(music_select::MusicSelectAchieveScroll::TAG_PICTURE);
    ASSERT_NE(picture, nullptr);
    // 153 is 60 percent of 255. The tint is read from the node and not from the screen, so it can
    // be compared exactly.
    EXPECT_EQ(picture->getColor().r, 153);
}

}  // namespace
