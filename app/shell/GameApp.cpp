#include "app/shell/GameApp.h"

#include "app/shell/CatalogueMedals.h"
#include "app/shell/InformationServices.h"
#include "app/shell/MenuServices.h"
#include "app/shell/SampleBgmDownload.h"
#include "app/shell/StartupLists.h"
#include "app/shell/StoryServices.h"
#include "app/shell/UnlockablesServices.h"
#include "app/shell/WebApiGameServer.h"
#include "app/splash/SplashScene.h"
#include "app/title/InitialTask.h"
#include "app/title/TitleScene.h"
#include "app/transition/ResorutionManager.h"
#include "app/transition/SceneWithPreload.h"
#include "engine/audio/simple_audio_engine.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/host/host_bridge.h"
#include "engine/platform/file_utils.h"
#include "music_select/db/MusicDB.h"
#include "music_select/db/MusicDBResultStore.h"
#include "music_select/information/BrowserCallback.h"
#include "music_select/select/MusicSelectScene.h"
#include "music_select/select/scroll/MusicSelectScrollLayerImpl.h"
#include "server/Users.h"
#include "util/BrowserLauncher.h"
#include "util/Random.h"
#include "util/SoundManager.h"

GameApp::GameApp() {
    // Every launch and restart goes splash, title (with the start-up chain),
    // then home.
    services_.createFirstScene = [] { return SplashScene::scene(); };
    services_.createTitleScene = []() -> SceneWithPreload* { return title::TitleScene::scene(); };
    services_.isStartupTaskAlive = [] { return title::InitialTask::isInstance(); };
    // The notice and app-link lists are fetched at start-up.
    installStartupLists(services_);
    // Home is music select: the game, its result screen and a device pause
    // go back there.
    services_.createHomeScene = []() -> SceneWithPreload* {
        return music_select::MusicSelectScene::create();
    };
    services_.resetMusicSelectInitialTable = [] {
        music_select::MusicSelectScrollLayerImpl::resetInitialTable();
    };
    // Coming back from the host's own screens stops a streamed sample.
    services_.stopSampleMusic = [] { util::SoundManager::getInstance()->stopSampleServerBgm(); };
    // Screens that opened the in-app browser hear that it has closed.
    services_.notifyBrowserClosed = [] {
        util::BrowserLauncher::getInstance()->callObserver(
            util::BrowserLauncher::NOTIFICATION_CLOSED);
    };
    // Results and play logs go to the web API through download jobs.
    services_.server = std::make_shared<WebApiGameServer>();
    // Results live in the music database, so they survive a restart.
    services_.openMusicDatabase = [this] {
        music_select::MusicDB* db = music_select::MusicDB::getInstance();
        if (db->getPath().empty()) {
            engine::log("GameApp: no music database; results are not kept");
        }
        services_.results = std::make_shared<music_select::MusicDBResultStore>(db);
        // The medal tallies count what is stored from the start.
        services_.catalogue = std::make_shared<CatalogueMedals>(&services_);
        services_.catalogue->calcGameResult();
    };
    // The pad set, background, partner and genre colours the child chose.
    installUnlockables(services_);
    // The story the result screen (and music select) plays.
    installStory(services_);
    // The chain's end replays the story again: the synchronised results may
    // have earned medals.
    services_.calcInitEvent = [] { loadStory(); };
    // The game scene's page-corner menu.
    installMenu(services_);
    // The menu's notice count.
    installInformation(services_);
    previousServices_ = GameServices::install(&services_);
}

GameApp::~GameApp() {
    if (&GameServices::current() == &services_) {
        GameServices::install(previousServices_);
    }
    if (engine::Application::getInstance() == this) {
        engine::NativeEntryPoints* native = engine::NativeEntryPoints::getInstance();
        native->setResumePlaySceneHandler(nullptr);
        native->setRequestUrlHandler(nullptr);
        native->setShouldOverrideUrlLoadingHandler(nullptr);
        native->setAllowNavigationHandler(nullptr);
        native->setShutdownHandler(nullptr);
        native->setStopApplicationHandler(nullptr);
        native->setStoreUuidHandler(nullptr);
    }
}

GameApp* GameApp::getInstance() {
    return dynamic_cast<GameApp*>(engine::Application::getInstance());
}

engine::ResolutionPolicy GameApp::choosePolicy(const engine::Size& frame) {
    float w = frame.width;
    float h = frame.height;
    bool landscapeNear = w > h && h > 0.f && w / h < 1.5f;
    bool portraitNear = h > w && w > 0.f && h / w < 1.5f;
    return (landscapeNear || portraitNear) ? engine::ResolutionPolicy::NO_BORDER
                                           : engine::ResolutionPolicy::SHOW_ALL;
}

bool GameApp::isResumeTooLate(int64_t elapsedMs) {
    return static_cast<double>(elapsedMs) / 1000.0 > RESET_RESUME_TIME;
}

SceneWithPreload* GameApp::createFirstScene() {
    if (services_.createFirstScene) {
        if (SceneWithPreload* s = services_.createFirstScene()) {
            return s;
        }
    }
    return SplashScene::scene();
}

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();

    util::Random::getInstance()->seed(seed_ ? *seed_ : util::Random::freshSeed());
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string writable = files->getWritablePath();
    if (services_.openMusicDatabase) {
        services_.openMusicDatabase();
    }

    engine::GLView* view = director->getOpenGLView();
    engine::Size frame = view ? view->getFrameSize() : g_DesignResolutionSize;
    if (view) {
        view->setDesignResolutionSize(g_DesignResolutionSize.width, g_DesignResolutionSize.height,
                                      choosePolicy(frame));
    }

    // Downloads in the writable directory shadow the packaged files.
    files->setSearchPaths({writable, "musics", "images", "SE", "splash", "string", "only_android"});
    ResorutionManager::getInstance()->decideType(frame);
    // The won items' files are looked for through the search paths.
    if (services_.openMusicDatabase) {
        loadUnlockables();
        // What the medals already earned has unlocked, without showing it.
        loadStory();
    }

    engine::NativeEntryPoints* native = engine::NativeEntryPoints::getInstance();
    native->setResumePlaySceneHandler([this] { nativeResumePlayScene(); });
    // The pages of the in-app browser reach the game through these.
    music_select::BrowserCallback::installEntryPoints();
    native->setShutdownHandler([this] { nativeShutdown(); });
    native->setStopApplicationHandler([this] { nativeStopApplication(); });
    // The device identifier the host obtains is kept for the registration.
    Tovalo::Users::installStoreUuidHandler();

    director->setAnimationInterval(1.0 / 60.0);
    // A song's sample BGM comes from the content server through the jobs too.
    installSampleBgmDownload();
    director->runWithScene(createFirstScene());
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine::Director* director = engine::Director::getInstance();
    if (auto* game = dynamic_cast<DevicePauseHandler*>(director->getRunningScene())) {
        game->onPauseDevice();
    }
    wentToBackground_ = true;
    backgroundTimeMicros_ = engine::systemClock().nowMicros();
    director->stopAnimation();
    engine::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
    engine::SimpleAudioEngine::getInstance()->pauseAllEffects();
}

void GameApp::applicationWillEnterForeground() {
    engine::Director* director = engine::Director::getInstance();
    director->startAnimation();
    engine::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
    engine::SimpleAudioEngine::getInstance()->resumeAllEffects();
    if (!wentToBackground_) {
        return;
    }
    int64_t elapsedMs = (engine::systemClock().nowMicros() - backgroundTimeMicros_) / 1000;
    bool tasksAlive = services_.isStartupTaskAlive && services_.isStartupTaskAlive();
    if (isResumeTooLate(elapsedMs) && !tasksAlive) {
        Restart();
    }
}

void GameApp::Restart() {
    engine::HostBridge::current()->callStaticVoidMethod(
        "TovaloActivity", "fromNative_setKeepScreen", "(Z)V", {false});
    if (services_.resetMusicSelectInitialTable) {
        services_.resetMusicSelectInitialTable();
    }
    engine::Director::getInstance()->replaceScene(createFirstScene());
}

void GameApp::nativeResumePlayScene() {
    if (services_.stopSampleMusic) {
        services_.stopSampleMusic();
    }
    if (services_.notifyBrowserClosed) {
        services_.notifyBrowserClosed();
    }
}

void GameApp::nativeShutdown() {
    engine::Director::getInstance()->end();
}

void GameApp::nativeStopApplication() {
    engine::Director::getInstance()->stopAnimation();
}
