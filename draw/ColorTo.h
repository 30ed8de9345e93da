#pragma once
// Tints a node to a colour over a duration (per channel, truncated).

#include "engine/actions/action.h"
#include "engine/base/types.h"

namespace draw {

class ColorTo : public engine::ActionInterval {
public:
    static ColorTo* create(float duration, const engine::Color3B& color);
    bool initWithDuration(float duration, const engine::Color3B& color);
    ColorTo* clone() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

protected:
    ColorTo() = default;

private:
    engine::Color3B to_;
    engine::Color3B from_;
    float delta_[3] = {0.f, 0.f, 0.f};
};

}  // namespace draw
