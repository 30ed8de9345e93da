#include "engine/director/glview.h"

#include <algorithm>

namespace engine {

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    if (designSize_.width <= 0.f || designSize_.height <= 0.f) {
        designSize_ = frameSize_;
    }
    update();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    designSize_ = Size(width, height);
    policy_ = policy;
    update();
}

void GLView::update() {
    if (designSize_.width <= 0.f || designSize_.height <= 0.f || frameSize_.width <= 0.f ||
        frameSize_.height <= 0.f) {
        scaleX_ = scaleY_ = 1.f;
        viewport_ = Rect(0, 0, frameSize_.width, frameSize_.height);
        return;
    }
    scaleX_ = frameSize_.width / designSize_.width;
    scaleY_ = frameSize_.height / designSize_.height;
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
    } else if (policy_ == ResolutionPolicy::SHOW_ALL) {
        scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
    }
    float vw = designSize_.width * scaleX_;
    float vh = designSize_.height * scaleY_;
    viewport_ = Rect((frameSize_.width - vw) / 2.f, (frameSize_.height - vh) / 2.f, vw, vh);
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    }
    return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        Size visible = getVisibleSize();
        return Vec2((designSize_.width - visible.width) / 2.f,
                    (designSize_.height - visible.height) / 2.f);
    }
    return Vec2();
}

Vec2 GLView::convertWindowToDesign(const Vec2& windowPixel) const {
    // Flip to bottom-left origin, then undo the viewport offset and scale.
    float x = windowPixel.x;
    float y = frameSize_.height - windowPixel.y;
    return Vec2((x - viewport_.origin.x) / scaleX_, (y - viewport_.origin.y) / scaleY_);
}

}  // namespace engine
