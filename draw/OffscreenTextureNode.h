#pragma once
// Renders its children into a texture every frame (while auto draw is on);
// screens show that texture with a sprite, flipped vertically. Children never
// appear directly on screen: the whole window is mapped onto the texture,
// wherever the node itself stands. The texture's pixels survive the GL
// context going away in the background.

#include <GLES2/gl2.h>

#include <memory>

#include "engine/render/texture2d.h"
#include "engine/scene/node.h"

namespace engine {
class Image;
}

namespace draw {

class OffscreenTextureNode : public engine::Node {
public:
    // Width and height in points; depthFormat 0 means no depth buffer
    // (0x88F0, packed depth-stencil, also attaches the stencil). Without a GL
    // context the node keeps its sizes and draws nothing.
    static OffscreenTextureNode* create(int width, int height, engine::PixelFormat format,
                                        GLenum depthFormat = 0);
    bool initWithSize(int width, int height, engine::PixelFormat format, GLenum depthFormat);
    ~OffscreenTextureNode() override;

    void setAutoDraw(bool on) { autoDraw_ = on; }
    bool isAutoDraw() const { return autoDraw_; }
    void setClearFlags(unsigned flags) { clearFlags_ = flags; }
    unsigned getClearFlags() const { return clearFlags_; }
    void setClearColor(const engine::Color4F& c) { clearColor_ = c; }
    const engine::Color4F& getClearColor() const { return clearColor_; }
    void setClearDepth(float d) { clearDepth_ = d; }
    float getClearDepth() const { return clearDepth_; }
    void setClearStencil(float s) { clearStencil_ = s; }
    float getClearStencil() const { return clearStencil_; }
    engine::Texture2D* getTexture() const { return texture_; }
    engine::PixelFormat getPixelFormat() const { return format_; }

    // Bracket rendering into the texture.
    void begin();
    void end();

    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;

    // Notification handlers (registered from creation to destruction).
    void onComeToBackground(engine::Ref* sender);
    void onComeToForeground(engine::Ref* sender);

protected:
    OffscreenTextureNode() = default;

private:
    engine::Texture2D* newTargetTexture(int pw, int ph);
    void attach(engine::Texture2D* texture);

    engine::Texture2D* texture_ = nullptr;      // retained
    engine::Texture2D* textureCopy_ = nullptr;  // retained, only on GL_QCOM drivers
    GLuint fbo_ = 0;
    GLuint depthBuffer_ = 0;
    GLint previousFbo_ = 0;
    GLint previousViewport_[4] = {0, 0, 0, 0};
    engine::PixelFormat format_ = engine::PixelFormat::RGBA8888;
    std::unique_ptr<engine::Image> savedImage_;
    unsigned clearFlags_ = 0;
    engine::Color4F clearColor_{0.f, 0.f, 0.f, 0.f};
    float clearDepth_ = 0.f;
    float clearStencil_ = 0.f;
    bool autoDraw_ = false;
    bool active_ = false;
    bool observing_ = false;
};

}  // namespace draw
