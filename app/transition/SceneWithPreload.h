#pragma once
// Every scene that can be switched to loads itself before it is shown: the
// leaving screen creates it, starts its preload, and replaces the running
// scene only once the new one reports that everything has arrived.

#include "engine/scene/scene.h"

class SceneWithPreload : public engine::Scene {
public:
    // Starts loading everything the scene needs and returns at once.
    virtual void preloadAsync() = 0;
    // Fraction loaded so far, 0..1 (0 when nothing was requested).
    virtual float progressPreload() = 0;
    virtual bool isLoaded() = 0;

protected:
    SceneWithPreload() = default;
};

// Implemented by the game scene: going to the background abandons the game.
class DevicePauseHandler {
public:
    virtual ~DevicePauseHandler() = default;
    virtual void onPauseDevice() = 0;
};
