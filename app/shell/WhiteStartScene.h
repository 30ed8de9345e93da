#pragma once
// The first scene at launch until the splash scene exists: plain white,
// nothing to load.

#include "app/transition/SceneWithPreload.h"

class WhiteStartScene : public SceneWithPreload {
public:
    static WhiteStartScene* create();
    bool init() override;
    void preloadAsync() override {}
    float progressPreload() override { return 0.f; }
    bool isLoaded() override { return true; }
};
