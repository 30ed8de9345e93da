/*
 * Animates a node's content size, by a delta or to an end size. Both actions share one update():
 * ContentSizeTo works out its delta in startWithTarget() and leaves the stepping to ContentSizeBy.
 */
#include "draw/ContentSizeBy.h"

#include "draw/ContentSizeTo.h"
#include "engine/scene/node.h"

namespace draw {

using namespace engine;

ContentSizeBy* ContentSizeBy::create(float duration, const Size& delta) {
    auto* a = new ContentSizeBy();
    return finishCreate(a, a->initWithDuration(duration, delta));
}

bool ContentSizeBy::initWithDuration(float duration, const Size& delta) {
    ActionInterval::initWithDuration(duration);
    delta_ = delta;
    return true;
}

ContentSizeBy* ContentSizeBy::clone() const {
    return ContentSizeBy::create(duration_, delta_);
}

ContentSizeBy* ContentSizeBy::reverse() const {
    return ContentSizeBy::create(duration_, Size(-delta_.width, -delta_.height));
}

void ContentSizeBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        start_ = previous_ = target->getContentSize();
    }
}

void ContentSizeBy::update(float t) {
    if (!target_) {
        return;
    }
    // A size change made since the last step is moved into start_. With start 100 and delta 50, t
    // = 0.5 sets 125; if other code then makes it 135, start_ becomes 110 and the run ends at 160.
    start_ = start_ + (target_->getContentSize() - previous_);
    Size now = start_ + delta_ * t;
    target_->setContentSize(now);
    previous_ = now;
}

ContentSizeTo* ContentSizeTo::create(float duration, const Size& endSize) {
    auto* a = new ContentSizeTo();
    return finishCreate(a, a->initWithDuration(duration, endSize));
}

bool ContentSizeTo::initWithDuration(float duration, const Size& endSize) {
    ActionInterval::initWithDuration(duration);
    end_ = endSize;
    return true;
}

ContentSizeTo* ContentSizeTo::clone() const {
    return ContentSizeTo::create(duration_, end_);
}

void ContentSizeTo::startWithTarget(Node* target) {
    ContentSizeBy::startWithTarget(target);
    if (target) {
        // The delta depends on the size at the start: from 100 to an end of 80 it is -20.
        delta_ = end_ - target->getContentSize();
    }
}

}  // namespace draw
