#pragma once
// Animates a node's content size by a delta (ContentSizeBy) or to an end size
// (ContentSizeTo). A size change made by someone else while the action runs
// survives and is carried along.

#include "engine/actions/action.h"
#include "engine/base/types.h"

namespace draw {

class ContentSizeBy : public engine::ActionInterval {
public:
    static ContentSizeBy* create(float duration, const engine::Size& delta);
    bool initWithDuration(float duration, const engine::Size& delta);
    ContentSizeBy* clone() const override;
    ContentSizeBy* reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

protected:
    ContentSizeBy() = default;

    engine::Size delta_;
    engine::Size start_;
    engine::Size previous_;
};

}  // namespace draw
