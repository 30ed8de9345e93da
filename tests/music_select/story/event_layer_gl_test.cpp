// Every kind of story scene drawn for real once it has opened: the turning
// rays in the scene's character colour at the edge of the screen, and
// pictures over them in the middle. Each frame is saved below
// screenshots/story/ in the build tree, to be looked at.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "app/services/GameServices.h"
#include "engine/director/director.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/story/EventLayer.h"
#include "music_select/story/EventManager.h"
#include "tests/engine/platform/test_files.h"
#include "tests/music_select/story/story_fixture.h"
#include "tests/support/gl_context.h"
#include "tests/support/packaged_content.h"

namespace event_layer_gl {

using music_select::EventLayer;
using music_select::EventManager;

class EventLayerGLTest : public tapband_test::GLTest {
protected:
    EventLayerGLTest() : GLTest(384, 683) {}
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (!tapband_test::usePackagedContent(dir_.path(), {"musics", "images", "string", "SE"})) {
            GTEST_SKIP() << "no generated content in " << TAPBAND_PACKAGE_DIR;
        }
        medals_ = std::make_shared<story_test::FakeMedals>();
        GameServices::current().catalogue = medals_;
        // What music select keeps loaded under a story.
        for (const char* sheet :
             {"base.plist", "medal.plist", "number_w.plist", "event_face.plist"}) {
            ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet));
        }
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        step();
    }

    // The first event of a kind in the story table, or -1.
    static int firstEventOf(int type) {
        for (const auto& story : EventManager::getInstance()->getStoryDatas()) {
            const auto* event = EventManager::getInstance()->getEventData(story.eventId);
            if (event && event->eventType == type) {
                return event->eventId;
            }
        }
        return -1;
    }

    tapband_test::ScratchDir dir_;
    std::shared_ptr<story_test::FakeMedals> medals_;
    engine::Scene* scene_ = nullptr;
};

TEST_F(EventLayerGLTest, EveryKindOfSceneDrawsItsPicturesOverTheRays) {
    const struct {
        int type;
        const char* name;
    } kinds[] = {
        {EventManager::EVENT_ENCOUNTER, "encounter"},
        {EventManager::EVENT_MEDIAN, "halfway"},
        {EventManager::EVENT_CLEAR, "joins_the_band"},
        {EventManager::EVENT_OPENNING, "opening"},
        {EventManager::EVENT_TUTORIAL_MEDIAN, "lesson_halfway"},
        {EventManager::EVENT_TUTORIAL_CLEAR, "lesson_end"},
        {EventManager::EVENT_ENDING, "ending"},
        {EventManager::EVENT_GET_PANEL, "present_pad_set"},
        {EventManager::EVENT_GET_BACKGROUND, "present_background"},
        {EventManager::EVENT_STAFF_CREDITS, "staff_roll"},
    };
    const std::filesystem::path folder =
        std::filesystem::path(TAPBAND_BINARY_DIR) / "screenshots" / "story";
    std::filesystem::create_directories(folder);
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const int eventId = firstEventOf(kind.type);
        ASSERT_GE(eventId, 0) << "the story has no such scene";
        EventLayer* layer = EventLayer::create();
        ASSERT_NE(layer, nullptr);
        layer->setPosition(engine::Vec2(192.f, 341.5f));
        scene_->addChild(layer, 225);
        layer->addAnimation(kind.type, eventId, true);
        // Opened and its pictures settled, before it closes by itself.
        steps(150);
        step();
        EXPECT_TRUE(host().screenshot((folder / (std::string(kind.name) + ".png")).string()));
        // Pictures in the middle: more than the rays' two colours.
        std::set<std::tuple<int, int, int>> colours;
        for (int y = 200; y <= 480; y += 20) {
            for (int x = 80; x <= 300; x += 20) {
                const engine::Color4B c = tapband_test::readPixel(x, y);
                colours.insert({c.r / 8, c.g / 8, c.b / 8});
            }
        }
        EXPECT_GT(colours.size(), 3u);
        layer->removeFromParent();
        steps(2);
    }
}

}  // namespace event_layer_gl
