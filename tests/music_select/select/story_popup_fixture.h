#pragma once
// The album, achievement and chooser pop-ups on a running scene over the
// built package: the sheets music select keeps loaded, a virtual audio
// backend whose effects the test reads, the story replayed from medal counts
// the test sets, and taps on nodes where the screen shows them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/director/director.h"
#include "engine/platform/file_utils.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/story/EventManager.h"
#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/PanelManager.h"
#include "tests/music_select/story/story_fixture.h"

namespace story_popup_test {

class StoryPopupTest : public story_test::StoryTest {
protected:
    void SetUp() override {
        StoryTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        engine::FileUtils::getInstance()->setSearchPaths({w(), "musics", "images", "string", "SE"});
        engine::FileUtils::getInstance()->purgeCachedEntries();
        // What music select has loaded while its pop-ups are up.
        for (const char* sheet :
             {"base.plist", "cloud.plist", "menu.plist", "papamama.plist", "level_select.plist",
              "medal.plist", "number_w.plist", "event_face.plist"}) {
            ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet))
                << sheet;
        }
        auto backend = std::make_unique<engine::VirtualAudioBackend>();
        backend_ = backend.get();
        engine::SimpleAudioEngine::getInstance()->setBackend(std::move(backend));
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        step();
    }

    void TearDown() override {
        dropKept();
        StoryTest::TearDown();
    }
    void dropKept() {
        for (engine::Node* node : kept_) {
            node->release();
        }
        kept_.clear();
    }
    // Held until the test ends, so it can be read after it removed itself.
    void keep(engine::Node* node) {
        node->retain();
        kept_.push_back(node);
    }

    // The story as a start with these medals leaves it.
    void startWithMedals(int rainbow, int bronze, int silver, int gold) {
        setMedals(rainbow, bronze, silver, gold);
        music_select::PanelManager::getInstance();
        music_select::BackgroundManager::getInstance();
        story()->calcInitEvent();
    }

    static engine::Vec2 centreOf(engine::Node* node) {
        const engine::Size& size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2.f, size.height / 2.f));
    }
    void tapNode(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        tapAndStep(centreOf(node));
    }
    void seconds(double s) { steps(static_cast<int>(s * 60.0 + 0.5)); }

    // Effects started since the last call.
    std::vector<std::string> takeEffects() {
        std::vector<std::string> paths;
        for (const auto& play : backend_->effectsLog()) {
            paths.push_back(play.path);
        }
        backend_->clearEffectsLog();
        return paths;
    }
    // Whether one of the paths names that file.
    static bool contains(const std::vector<std::string>& list, const std::string& file) {
        return std::any_of(list.begin(), list.end(), [&](const std::string& path) {
            return path.size() >= file.size() &&
                   path.compare(path.size() - file.size(), file.size(), file) == 0;
        });
    }

    engine::Scene* scene_ = nullptr;
    engine::VirtualAudioBackend* backend_ = nullptr;
    std::vector<engine::Node*> kept_;
};

}  // namespace story_popup_test
