/*
 * Maps design points to window pixels and back, and sets the GL scissor box in design points. A
 * change of frame size, design size or policy runs update(), which derives both scales and the
 * viewport; the conversions and scissor methods then work from those cached values. GL and the
 * viewport count y from the bottom, while window pixels count it from the top.
 */
#include "engine/director/glview.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "engine/render/gl_state.h"
#include "engine/render/quad_batch.h"

namespace engine {

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    // Until a design size is set, the first frame size is taken for it, which gives scale 1. Later
    // frame sizes then scale against it.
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
    // With an empty side there is no ratio to compute. Scales of 1 keep the conversions from
    // dividing by zero.
    if (designSize_.width <= 0.f || designSize_.height <= 0.f || frameSize_.width <= 0.f ||
        frameSize_.height <= 0.f) {
        scaleX_ = scaleY_ = 1.f;
        viewport_ = Rect(0, 0, frameSize_.width, frameSize_.height);
        return;
    }
    scaleX_ = frameSize_.width / designSize_.width;
    scaleY_ = frameSize_.height / designSize_.height;
    // For a 400x800 design in an 800x1200 frame the ratios are 2 and 1.5: NO_BORDER uses 2 for
    // both axes, SHOW_ALL uses 1.5, and EXACT_FIT keeps the two apart.
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
    } else if (policy_ == ResolutionPolicy::SHOW_ALL) {
        scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
    }
    float vw = designSize_.width * scaleX_;
    float vh = designSize_.height * scaleY_;
    // Centred in the frame. In the same example, SHOW_ALL gives 600x1200 at (100, 0) and NO_BORDER
    // 800x1600 at (0, -200), cut off equally above and below.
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
        // Half of the cropped part lies on each side: with 400x600 of a 400x800 design visible,
        // the origin is (0, 100).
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
    // Pixels in the letterbox bars are not clamped and give points outside the design area: at
    // scale 1.5 and offset 100, x = 0 becomes about -66.7.
    return Vec2((x - viewport_.origin.x) / scaleX_, (y - viewport_.origin.y) / scaleY_);
}

Vec2 GLView::convertDesignToWindow(const Vec2& designPoint) const {
    float x = designPoint.x * scaleX_ + viewport_.origin.x;
    float yFromBottom = designPoint.y * scaleY_ + viewport_.origin.y;
    return Vec2(x, frameSize_.height - yFromBottom);
}

bool GLView::isScissorEnabled() const {
    flushQuadBatch();  // a scissor change follows: queued quads draw under the old one
    return hasGL() && gl::isScissorTestEnabled();
}

Rect GLView::getScissorRect() const {
    if (!hasGL()) {
        return Rect();
    }
    GLint box[4] = {0, 0, 0, 0};
    // GL reports the box from the bottom left, so no y flip is needed, only offset and scale.
    gl::getScissorBox(box);
    return Rect((static_cast<float>(box[0]) - viewport_.origin.x) / scaleX_,
                (static_cast<float>(box[1]) - viewport_.origin.y) / scaleY_,
                static_cast<float>(box[2]) / scaleX_, static_cast<float>(box[3]) / scaleY_);
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
    flushQuadBatch();
    if (!hasGL()) {
        return;
    }
    // Whole pixels that cover the rectangle; a rectangle never grows by rounding.
    float left = std::round(x * scaleX_ + viewport_.origin.x);
    // The edges are rounded, not the width, so neighbouring rectangles meet without gap or
    // overlap: at scale 1.5 and no offset, points 1..2 cover pixels 2..3 and points 2..3 cover
    // 3..5.
    float bottom = std::round(y * scaleY_ + viewport_.origin.y);
    float right = std::round((x + w) * scaleX_ + viewport_.origin.x);
    float top = std::round((y + h) * scaleY_ + viewport_.origin.y);
    // A negative width or height would make GL reject the call and keep the old box, so both stop
    // at 0.
    gl::scissor(static_cast<GLint>(left), static_cast<GLint>(bottom),
                static_cast<GLsizei>(std::max(0.f, right - left)),
                static_cast<GLsizei>(std::max(0.f, top - bottom)));
}

}  // namespace engine
