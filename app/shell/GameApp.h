#pragma once
// The application object: the launch sequence, going to and returning from
// the background, and the restart at the splash after a long absence.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/app/application.h"
#include "engine/base/types.h"
#include "engine/director/glview.h"

class SceneWithPreload;

// Seconds in the background after which the game starts over at the splash.
constexpr double RESET_RESUME_TIME = 300.0;

class GameApp : public engine::Application {
public:
    // Points where subsystems built elsewhere plug into the application.
    // Each has a sensible default so the shell runs on its own.
    struct Hooks {
        std::function<void()> openMusicDatabase;
        // True while the title scene's start-up tasks exist (no restart then).
        std::function<bool()> isStartupTaskAlive;
        std::function<void()> resetMusicSelectInitialTable;
        // The splash scene; the first scene at launch and at every restart.
        std::function<SceneWithPreload*()> createFirstScene;
        std::function<void()> stopSampleMusic;
        std::function<void()> notifyBrowserClosed;
        // Where a game abandoned by a device pause returns to.
        std::function<SceneWithPreload*()> createMusicSelectScene;
    };

    GameApp();
    ~GameApp() override;
    static GameApp* getInstance();  // the live application, or null

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void Restart();

    // Host-called entry points.
    void nativeResumePlayScene();
    void nativeShutdown();
    void nativeStopApplication();

    Hooks& hooks() { return hooks_; }
    // Every random choice of this run follows from this seed instead of a
    // fresh one (a reproducible run for tests and scripts).
    void setRandomSeed(uint64_t seed) { seed_ = seed; }

    // The policy for a window: no-border when the longer side is less than
    // 1.5 times the shorter, show-all otherwise (a square counts as neither).
    static engine::ResolutionPolicy choosePolicy(const engine::Size& frame);
    // Whether returning after `elapsedMs` in the background restarts.
    static bool isResumeTooLate(int64_t elapsedMs);

    // The splash scene (or what stands in for it).
    SceneWithPreload* createFirstScene();

private:
    bool wentToBackground_ = false;
    int64_t backgroundTimeMicros_ = 0;  // engine clock at the last background
    Hooks hooks_;
    std::optional<uint64_t> seed_;
};
