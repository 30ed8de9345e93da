#pragma once
// A running scene over the generated content for the pop-ups of music
// select: their sprite sheets loaded, a scratch writable folder first in the
// search paths, a virtual audio backend whose music the test can read, and
// helpers that put songs and instruments into the catalogue and tap nodes
// where they are on screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/director/director.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/catalogue/InstrumentManager.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "tests/engine/platform/test_files.h"
#include "tests/support/packaged_content.h"
#include "tests/support/process_state.h"
#include "tests/support/scene_script.h"
#include "util/SoundManager.h"

namespace select_popup_test {

class PopupSceneTest : public tapband_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (!tapband_test::usePackagedContent(w(), {"musics", "images", "string", "SE"})) {
            GTEST_SKIP() << "no generated content in " << TAPBAND_PACKAGE_DIR;
        }
        for (const char* sheet :
             {"base.plist", "cloud.plist", "menu.plist", "level_select.plist", "medal.plist",
              "mode_select.plist", "mode_select_opening.plist", "event_face.plist"}) {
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
        // Scenes go before the folder their pictures came from.
        tapband_test::resetProcessState();
        SceneTest::TearDown();
    }

    std::string w() const { return dir_.path() + "/"; }
    // A playable copy of a packaged track under another name in the writable folder.
    void musicFile(const std::string& name) {
        std::filesystem::copy_file(std::string(TAPBAND_PACKAGE_DIR) + "/musics/BGM1.mp3",
                                   w() + name, std::filesystem::copy_options::overwrite_existing);
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

    music_select::ShopMusic* addSong(int id, int genre = 1, int version = 1) {
        music_select::ShopMusic::S_MUSIC_DATA record;
        record.id = id;
        record.genre = genre;
        record.name = "Song " + std::to_string(id);
        record.version = version;
        record.data_inner_version = version;
        music_select::ShopMusicsManager::getInstance()->updateMusicAndGenreData({&record}, {});
        return music_select::ShopMusicsManager::getInstance()->getMusic(id);
    }
    struct Instrument {
        int id;
        int version;
        int installed;
    };
    void addInstruments(const std::vector<Instrument>& list) {
        std::vector<music_select::InstrumentModel::S_INSTRUMENT_DATA> records;
        for (const Instrument& i : list) {
            music_select::InstrumentModel::S_INSTRUMENT_DATA r;
            r.id = i.id;
            r.version = i.version;
            r.inner_version = i.installed;
            records.push_back(r);
        }
        std::vector<music_select::InstrumentModel::S_INSTRUMENT_DATA*> pointers;
        for (auto& r : records) {
            pointers.push_back(&r);
        }
        music_select::InstrumentManager::getInstance()->updateList(pointers);
    }

    // The centre of a node as the screen shows it.
    static engine::Vec2 centreOf(engine::Node* node) {
        const engine::Size& size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2.f, size.height / 2.f));
    }
    void tapNode(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        tapAndStep(centreOf(node));
    }
    void seconds(double s) { steps(static_cast<int>(s * 60.0 + 0.5)); }
    // By address only: a pop-up that removed itself may be gone already.
    bool inScene(const engine::Node* node) const {
        for (const engine::Node* child : scene_->getChildren()) {
            if (child == node) {
                return true;
            }
        }
        return false;
    }
    std::string playing() const { return backend_->currentMusic(); }
    // How many times an effect file was started since the log was cleared.
    int effectPlays(const std::string& file) const {
        int n = 0;
        for (const auto& play : backend_->effectsLog()) {
            const std::string& path = play.path;
            if (path.size() >= file.size() &&
                path.compare(path.size() - file.size(), file.size(), file) == 0 &&
                (path.size() == file.size() || path[path.size() - file.size() - 1] == '/')) {
                ++n;
            }
        }
        return n;
    }
    static util::SoundManager* sound() { return util::SoundManager::getInstance(); }

    tapband_test::ScratchDir dir_;
    engine::Scene* scene_ = nullptr;
    engine::VirtualAudioBackend* backend_ = nullptr;
};

}  // namespace select_popup_test
