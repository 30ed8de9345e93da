#pragma once
// The title screen's progress bar: a striped bar whose unfilled part is
// covered from the right, with an airship riding on the filled end. The
// owner sets the target; the bar eases towards it every frame and reports
// when it has reached the end.

#include "engine/scene/layer.h"

namespace title {

class TitleProgress : public engine::Layer {
public:
    enum TAG {
        TAG_FULL = 1,
        TAG_SIDE_LEFT = 2,
        TAG_CENTER = 3,
        TAG_SIDE_RIGHT = 4,
        TAG_AIRSHIP = 5
    };

    static TitleProgress* create();
    bool init() override;
    void update(float dt) override;

    // 0..1; the shown value follows it.
    void setTarget(float target) { target_ = target; }
    float getTarget() const { return target_; }
    float getShown() const { return shown_; }
    bool isReachedEnd() const { return reachedEnd_; }

private:
    TitleProgress() = default;
    void layout();

    float target_ = 0.f;
    float shown_ = 0.f;
    float barWidth_ = 0.f;
    float centerBaseScale_ = 1.f;
    float airshipHeight_ = 0.f;
    float phase_ = 0.f;
    bool reachedEnd_ = false;
};

}  // namespace title
