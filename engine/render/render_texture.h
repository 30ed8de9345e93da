#pragma once
// An off-screen target: a frame buffer with an RGBA colour texture and an
// optional depth-stencil buffer. Between begin() and end() drawing lands in
// the texture, the design area mapped onto the whole texture; end() restores
// the previous frame buffer, viewport and projection. The node shows the
// texture through its sprite (flipped, since rows start at the bottom).

#include <GLES2/gl2.h>

#include <memory>

#include "engine/scene/node.h"

namespace engine {

class Image;
class Sprite;
class Texture2D;
enum class PixelFormat;

class RenderTexture : public Node {
public:
    // Width and height in points; the texture has that many points' pixels.
    // withDepthStencil adds a depth24-stencil8 buffer (a stencil-only buffer
    // where packed depth-stencil is missing). nullptr without GL or on failure.
    static RenderTexture* create(int width, int height, PixelFormat format,
                                 bool withDepthStencil = false);
    static RenderTexture* create(int width, int height);
    bool initWithSize(int width, int height, PixelFormat format, bool withDepthStencil);
    ~RenderTexture() override;

    void begin();
    // begin() and clear the colour (and depth/stencil when present).
    void beginWithClear(float r, float g, float b, float a);
    void end();
    void clear(float r, float g, float b, float a);

    // Renders node (and its subtree) into the texture; call between begin and end.
    void drawNode(Node* node);

    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const { return texture_; }
    GLuint getFramebuffer() const { return fbo_; }
    bool hasStencil() const { return depthStencil_ != 0; }

    // The texture's pixels, top row first (as a PNG would be); nullptr on failure.
    std::unique_ptr<Image> readPixels();

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

private:
    RenderTexture() = default;

    Texture2D* texture_ = nullptr;  // retained
    Sprite* sprite_ = nullptr;      // child
    GLuint fbo_ = 0;
    GLuint depthStencil_ = 0;
    GLint previousFbo_ = 0;
    GLint previousViewport_[4] = {0, 0, 0, 0};
    bool active_ = false;
};

// Reads the default frame buffer (the whole window of width x height pixels)
// and writes it as a PNG. False plus a log line on failure.
bool saveScreenshot(const std::string& path, int width, int height);
// As above, sized from the director's view frame.
bool saveScreenshot(const std::string& path);
// The current frame buffer's pixels in the rectangle, top row first.
std::unique_ptr<Image> readFramebuffer(int x, int y, int width, int height);

}  // namespace engine
