#include "tests/support/process_state.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/services/GameServices.h"
#include "app/title/InitialTask.h"
#include "app/transition/ResorutionManager.h"
#include "engine/anim/sam_cache.h"
#include "engine/audio/simple_audio_engine.h"
#include "engine/base/notification_center.h"
#include "engine/director/director.h"
#include "engine/host/host_bridge.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/render/shader_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/animation.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "game/chart/GameMusicDataManager.h"
#include "game/play/GameStatus.h"
#include "music_select/catalogue/GenreColorManager.h"
#include "music_select/catalogue/InstrumentManager.h"
#include "music_select/catalogue/ShopMusic.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/db/MusicDB.h"
#include "music_select/information/AppLinkManager.h"
#include "music_select/information/InformationManager.h"
#include "music_select/install/AdditionalPacks.h"
#include "music_select/select/MusicSelectStatus.h"
#include "music_select/select/scroll/MusicSelectScrollLayer.h"
#include "music_select/story/EventManager.h"
#include "music_select/story/SpriteSheetUses.h"
#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/CharacterManager.h"
#include "music_select/unlockables/PanelManager.h"
#include "server/CreateURL.h"
#include "server/ServerSettings.h"
#include "server/UserAccount.h"
#include "tests/support/memory_result_store.h"
#include "thread_worker/ThreadWorkerManager.h"
#include "util/BrowserLauncher.h"
#include "util/Random.h"
#include "util/SoundManager.h"

namespace tapband_test {

namespace {

const std::string& scratchWritableFolder() {
    // Never destroyed, so the clean-up at exit can still read it.
    static const std::string* folder = [] {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tapband-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::perror("tapband tests: no scratch folder");
            std::abort();
        }
        auto* path = new std::string(tmpl + "/");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
        return path;
    }();
    return *folder;
}

// The engine's own state. Scenes go first: their nodes release the frames,
// textures and programs the caches below then drop.
void resetEngine() {
    engine::Director::getInstance()->reset();
    engine::NotificationCenter::getInstance()->reset();
    engine::AnimationCache::getInstance()->reset();
    engine::SpriteFrameCache::getInstance()->reset();
    engine::TextureCache::getInstance()->reset();
    engine::ShaderCache::getInstance()->reset();
    engine::SamCache::getInstance()->reset();
    engine::SimpleAudioEngine::getInstance()->reset();
    engine::UserDefault::getInstance()->reset();
    engine::FileUtils::getInstance()->reset();
    // Nothing a test writes without choosing a folder (settings, downloads,
    // the database) may land in the user's real one: the writable folder is
    // this test process's own, emptied between tests.
    const std::string& scratch = scratchWritableFolder();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(scratch, ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
    engine::FileUtils::getInstance()->setWritablePath(scratch);
    engine::NativeEntryPoints::getInstance()->reset();
    engine::HostBridge::reset();
}

// The game's state (the engine does not know it, so the harness lists it here).
void resetGame() {
    // Polls the director's fresh scheduler again.
    thread_worker::ThreadWorkerManager::resetShared();
    game::GameStatus::getInstance()->reset();
    game::GameMusicDataManager::getInstance()->reset();
    GameServices::install(nullptr);
    GameServices::current() = GameServices{};
    GameServices::current().results = std::make_shared<MemoryResultStore>();
    music_select::EventManager::reset();
    music_select::SpriteSheetUses::reset();
    music_select::PanelManager::reset();
    music_select::BackgroundManager::reset();
    music_select::CharacterManager::reset();
    music_select::MusicSelectStatus::reset();
    music_select::MusicSelectScrollLayer::resetInitialTable();
    music_select::MusicSelectScrollLayer::setScreenDPI(
        music_select::MusicSelectScrollLayer::DEFAULT_DPI);
    music_select::GenreColorManager::reset();
    music_select::MusicDB::reset();
    music_select::ShopMusicsManager::reset();
    music_select::InstrumentManager::reset();
    music_select::ShopMusic::setDisconnectionNotice(nullptr);
    common::AdditionalBGM::reset();
    common::AdditionalPanel::reset();
    music_select::InformationManager::reset();
    music_select::AppLinkManager::reset();
    util::BrowserLauncher::reset();
    // Every test makes the same random choices, whatever ran before it.
    util::Random::getInstance()->seed(1);
    ResorutionManager::getInstance()->reset();
    server::ServerSettings::reset();
    util::CreateURL::reset();
    util::UserAccount::reset();
    // Schedules itself on the director's fresh scheduler.
    util::SoundManager::getInstance()->reset();
}

}  // namespace

void resetProcessState() {
    // Running jobs finish and queued ones go first: they may use what is reset below.
    thread_worker::ThreadWorkerManager::resetShared();
    thread_worker::ThreadWorkerManager::setFrameGrace(0.0);
    // The start-up chain lets go of the managers before they are reset.
    title::InitialTask::reset();
    resetEngine();
    resetGame();
}

}  // namespace tapband_test
