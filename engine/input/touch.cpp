/*
 * Keeps a finger's first, previous and latest points in window pixels and converts them through
 * the director when asked.
 */
#include "engine/input/touch.h"

#include "engine/director/director.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& windowPixel, int64_t timeMicros) {
    Touch* t = new Touch();
    t->id_ = id;
    t->timeMicros_ = timeMicros;
    // All three start equal, so getDelta() is zero until the first move.
    t->point_ = t->previous_ = t->start_ = windowPixel;
    t->autorelease();
    return t;
}

void Touch::setTouchInfo(const Vec2& windowPixel) {
    // Must come before point_ is overwritten: an x going 10, 14, 15 leaves 14 here and 15 in
    // point_.
    previous_ = point_;
    point_ = windowPixel;
}

void Touch::setTouchInfo(const Vec2& windowPixel, int64_t timeMicros) {
    setTouchInfo(windowPixel);
    timeMicros_ = timeMicros;
}

Vec2 Touch::getLocation() const {
    return Director::getInstance()->convertToGL(point_);
}

Vec2 Touch::getPreviousLocation() const {
    return Director::getInstance()->convertToGL(previous_);
}

Vec2 Touch::getStartLocation() const {
    return Director::getInstance()->convertToGL(start_);
}

}  // namespace engine
