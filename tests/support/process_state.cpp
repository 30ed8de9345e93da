#include "tests/support/process_state.h"

#include <memory>

#include "app/services/GameServices.h"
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
#include "music_select/catalogue/InstrumentManager.h"
#include "music_select/catalogue/ShopMusic.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/db/MusicDB.h"
#include "music_select/install/AdditionalPacks.h"
#include "server/CreateURL.h"
#include "server/ServerSettings.h"
#include "tests/support/memory_result_store.h"
#include "thread_worker/ThreadWorkerManager.h"
#include "util/Random.h"
#include "util/SoundManager.h"

namespace tapband_test {

namespace {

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
    music_select::MusicDB::reset();
    music_select::ShopMusicsManager::reset();
    music_select::InstrumentManager::reset();
    music_select::ShopMusic::setDisconnectionNotice(nullptr);
    common::AdditionalBGM::reset();
    common::AdditionalPanel::reset();
    // Every test makes the same random choices, whatever ran before it.
    util::Random::getInstance()->seed(1);
    ResorutionManager::getInstance()->reset();
    server::ServerSettings::reset();
    util::CreateURL::reset();
    // Schedules itself on the director's fresh scheduler.
    util::SoundManager::getInstance()->reset();
}

}  // namespace

void resetProcessState() {
    // Running jobs finish and queued ones go first: they may use what is reset below.
    thread_worker::ThreadWorkerManager::resetShared();
    resetEngine();
    resetGame();
}

}  // namespace tapband_test
