#pragma once
// A textured quad. The picture may come from a file, a texture rectangle or
// a sprite-sheet frame (possibly rotated or trimmed); trimmed frames keep the
// untrimmed size as content size so layout never depends on the trim.
// Subclasses change the geometry or the drawing by overriding the virtual
// operations below.

#include <string>

#include "engine/base/types.h"
#include "engine/render/vertex_types.h"
#include "engine/scene/node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    // A sprite with no texture (a container, or filled in later).
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    bool init() override;
    bool initWithFile(const std::string& filename);
    bool initWithFile(const std::string& filename, const Rect& rect);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& frameName);
    ~Sprite() override;

    // --- virtual operations subclasses override
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Rect in points; untrimmedSize becomes the content size.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    // Pushes the displayed colour and opacity into the quad (premultiplied
    // when opacity modifies the colour).
    void updateColor() override;
    // Texture coordinates of the quad for rect (points), honouring rotation and flips.
    virtual void setTextureCoords(const Rect& rect);

    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated) {
        setTextureRect(rect, rotated, rect.size);
    }
    // Where the quad sits inside the node (rect's size at the trim offset).
    void setVertexRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

    // --- frames
    void setDisplayFrame(SpriteFrame* frame);
    void setSpriteFrame(SpriteFrame* frame) { setDisplayFrame(frame); }
    bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new (autoreleased) frame describing what is shown now.
    SpriteFrame* displayFrame() const;

    // --- appearance
    Texture2D* getTexture() const { return texture_; }
    // Also picks the blend function and opacity-modifies-colour for the texture's alpha.
    void setTexture(Texture2D* texture);
    const BlendFunc& getBlendFunc() const { return blendFunc_; }
    void setBlendFunc(const BlendFunc& blend) { blendFunc_ = blend; }
    void setFlipX(bool flip);
    void setFlipY(bool flip);
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }
    void setOpacityModifyRGB(bool on) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }

    // The quad with current positions (computed on demand).
    const V3F_C4B_T2F_Quad& getQuad() const;
    // Bottom-left of the quad inside the node, in points.
    const Vec2& getOffsetPosition() const { return offsetPosition_; }
    // The frame's trim offset from the centre, before flips.
    const Vec2& getUnflippedOffsetPositionFromCenter() const {
        return unflippedOffsetPositionFromCenter_;
    }

protected:
    Sprite() = default;
    void updateBlendFunc();
    void updateQuadPositions() const;
    // Uses the standard textured program when none is set and GL is available.
    void ensureShaderProgram();
    // Draws a mostly transparent picture only where its rows hold anything:
    // the whole quad under a scissor per band of rows, so every pixel drawn
    // is the pixel a full draw gives and those left out would not change.
    // False (nothing drawn) when that does not apply.
    bool drawInBands(GLProgram* program, const BlendFunc& blend, const Mat4& transform);

    Texture2D* texture_ = nullptr;  // retained
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 offsetPosition_;
    Vec2 unflippedOffsetPositionFromCenter_;
    mutable V3F_C4B_T2F_Quad quad_;
    mutable bool quadPositionsDirty_ = true;
    BlendFunc blendFunc_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace engine
