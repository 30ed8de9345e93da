#pragma once
// The window as the director sees it: a frame in pixels, a design resolution
// in points, and the policy that maps one onto the other.

#include "engine/base/types.h"

namespace engine {

enum class ResolutionPolicy {
    EXACT_FIT,  // stretch both axes
    NO_BORDER,  // scale to fill, cropping the overflow
    SHOW_ALL,   // scale to fit, letterboxing the rest
};

class GLView {
public:
    GLView() = default;
    virtual ~GLView() = default;

    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    // The part of the design area that is on screen, and where it starts.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Design area in window pixels, origin bottom-left (may exceed the frame).
    const Rect& getViewPortRect() const { return viewport_; }

    // Window pixel (origin top-left, y down) to design point (origin bottom-left).
    Vec2 convertWindowToDesign(const Vec2& windowPixel) const;
    // The inverse: design point to window pixel (origin top-left).
    Vec2 convertDesignToWindow(const Vec2& designPoint) const;

    // Scissor in design points (needs GL; no-ops and false/empty without it).
    bool isScissorEnabled() const;
    Rect getScissorRect() const;
    void setScissorInPoints(float x, float y, float w, float h);

    // Host hooks: present the frame; whether a GL context exists.
    virtual void swapBuffers() {}
    virtual bool hasGL() const { return false; }
    virtual void setKeepScreenOn(bool on) {}

private:
    void update();

    Size frameSize_;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::SHOW_ALL;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    Rect viewport_;
};

}  // namespace engine
