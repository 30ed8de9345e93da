#pragma once
// Solid and gradient rectangles. A colour layer fills its content size with
// its colour and opacity; unlike a plain colour-and-opacity container it does
// not pass them on to its children (a transparent cover keeps its contents
// visible). Colours are straight (not premultiplied) and blended with
// (src alpha, one minus src alpha) unless told otherwise.

#include "engine/layers/layer_rgba.h"

namespace engine {

class GLProgram;

class LayerColor : public LayerRGBA {
public:
    // Transparent black, the size of the window.
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);
    void setContentSize(const Size& size) override;

    void setBlendFunc(const BlendFunc& blend) { blendFunc_ = blend; }
    const BlendFunc& getBlendFunc() const { return blendFunc_; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Corner positions (node space) and colours in drawing order:
    // bottom-left, bottom-right, top-left, top-right.
    const Vec2* getSquareVertices() const { return squareVertices_; }
    const Color4F* getSquareColors() const { return squareColors_; }

protected:
    LayerColor() = default;
    void updateColor() override;

    Vec2 squareVertices_[4];
    Color4F squareColors_[4];
    BlendFunc blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;

private:
    // Into the sprite batch when it draws the same; false to draw alone.
    bool queueSquare(GLProgram* program, const BlendFunc& blend, const Mat4& transform);
};

// A rectangle shaded from a start colour to an end colour along a direction.
// The vector points from the start towards the end; (0, -1), the default,
// puts the start colour at the top. The start colour is the layer's own
// colour (setColor and setStartColor are the same thing).
//
// With compressed interpolation (the default) the corners farthest along the
// vector take exactly the end colours whatever its angle; without it a
// diagonal reaches them but an axis-parallel vector stops short of them.
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);
    bool init() override;
    virtual bool initWithColor(const Color4B& start, const Color4B& end);
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return realColor_; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return endColor_; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return startOpacity_; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return endOpacity_; }
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return alongVector_; }
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return compressedInterpolation_; }

protected:
    LayerGradient() = default;
    void updateColor() override;

private:
    using LayerColor::initWithColor;

    Color3B endColor_;
    uint8_t startOpacity_ = 255;
    uint8_t endOpacity_ = 255;
    Vec2 alongVector_{0.f, -1.f};
    bool compressedInterpolation_ = true;
};

}  // namespace engine
