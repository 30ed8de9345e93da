#pragma once
// The application object: the launch sequence, going to and returning from
// the background, and the restart at the splash after a long absence.

#include <cstdint>
#include <optional>

#include "app/services/GameServices.h"
#include "engine/app/application.h"
#include "engine/base/types.h"
#include "engine/director/glview.h"

class SceneWithPreload;

// Seconds in the background after which the game starts over at the splash.
constexpr double RESET_RESUME_TIME = 300.0;

class GameApp : public engine::Application {
public:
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

    // The seam to everything built elsewhere; installed as the current
    // record while this application lives.
    GameServices& services() { return services_; }
    // Every random choice of this run follows from this seed instead of a
    // fresh one (a reproducible run for tests and scripts).
    void setRandomSeed(uint64_t seed) { seed_ = seed; }

    // The policy for a window: no-border when the longer side is less than
    // 1.5 times the shorter, show-all otherwise (a square counts as neither).
    static engine::ResolutionPolicy choosePolicy(const engine::Size& frame);
    // Whether returning after `elapsedMs` in the background restarts.
    static bool isResumeTooLate(int64_t elapsedMs);

    // The first-scene entry's scene, else the splash.
    SceneWithPreload* createFirstScene();

private:
    bool wentToBackground_ = false;
    int64_t backgroundTimeMicros_ = 0;  // engine clock at the last background
    GameServices services_;
    GameServices* previousServices_ = nullptr;
    std::optional<uint64_t> seed_;
};
