#pragma once
// Animates a node's content size to an end size (see ContentSizeBy).

#include "draw/ContentSizeBy.h"

namespace draw {

class ContentSizeTo : public ContentSizeBy {
public:
    static ContentSizeTo* create(float duration, const engine::Size& endSize);
    bool initWithDuration(float duration, const engine::Size& endSize);
    ContentSizeTo* clone() const override;
    ContentSizeTo* reverse() const override { return nullptr; }
    void startWithTarget(engine::Node* target) override;

protected:
    ContentSizeTo() = default;

private:
    engine::Size end_;
};

}  // namespace draw
