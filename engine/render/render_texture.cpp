/*
 * Renders nodes into a texture through a frame buffer of its own and shows the result with a child
 * sprite. Drawing goes between begin and end: begin saves the frame buffer, viewport and both
 * matrix stacks and switches to the texture, and end puts them back. Reading pixels is a separate
 * path, shared by readPixels and the screenshots, which binds the wanted frame buffer, copies it
 * into an Image with the top row first and restores the old binding.
 */
#include "engine/render/render_texture.h"

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/director/glview.h"
#include "engine/render/gl_state.h"
#include "engine/render/image.h"
#include "engine/render/matrix_stack.h"
#include "engine/render/quad_batch.h"
#include "engine/render/texture2d.h"
#include "engine/sprites/sprite.h"

namespace engine {

namespace {

// Reads width x height pixels of frame buffer fbo, then binds the previous one again.
std::unique_ptr<Image> readFramebufferOf(GLuint fbo, int width, int height) {
    GLint oldFbo = 0;
    oldFbo = static_cast<GLint>(gl::getFramebufferBinding());
    flushQuadBatch();  // queued quads belong to the target bound so far
    gl::bindFramebuffer(fbo);
    auto image = readFramebuffer(0, 0, width, height);
    flushQuadBatch();  // queued quads belong to the target bound so far
    gl::bindFramebuffer(static_cast<GLuint>(oldFbo));
    return image;
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height, PixelFormat format,
                                     bool withDepthStencil) {
    auto* rt = new RenderTexture();
    return finishCreate(rt, rt->initWithSize(width, height, format, withDepthStencil));
}

RenderTexture* RenderTexture::create(int width, int height) {
    return create(width, height, PixelFormat::RGBA8888, false);
}

// Needs a current GL context. When a later step fails, the texture and GL objects made so far stay
// in the members, and the destructor releases them.
bool RenderTexture::initWithSize(int width, int height, PixelFormat format, bool withDepthStencil) {
    if (!Node::init() || width <= 0 || height <= 0) {
        return false;
    }
    if (!gl::hasCurrentContext()) {
        engine::log("RenderTexture: no GL context");
        return false;
    }
    // width and height are in content units, the texture in pixels: 100 x 50 at scale 2 makes a
    // texture of 200 x 100. Fractions are cut off, so 101 at scale 1.5 gives 151. The node keeps
    // the unscaled size.
    float scale = Director::getInstance()->getContentScaleFactor();
    int pw = static_cast<int>(static_cast<float>(width) * scale);
    int ph = static_cast<int>(static_cast<float>(height) * scale);
    if (format == PixelFormat::AUTO) {
        format = PixelFormat::RGBA8888;
    }
    texture_ = Texture2D::createWithData(nullptr, 0, format, pw, ph,
                                         Size(static_cast<float>(pw), static_cast<float>(ph)));
    if (!texture_) {
        return false;
    }
    // This reference belongs to the node and is given back in the destructor.
    texture_->retain();
    texture_->setAntiAliasTexParameters();

    GLint oldFbo = 0;
    GLint oldRbo = 0;
    oldFbo = static_cast<GLint>(gl::getFramebufferBinding());
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRbo);
    glGenFramebuffers(1, &fbo_);
    flushQuadBatch();  // queued quads belong to the target bound so far
    gl::bindFramebuffer(fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->getName(),
                           0);
    if (withDepthStencil) {
        glGenRenderbuffers(1, &depthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
        // With the extension one renderbuffer serves as both depth and stencil. Without it only an
        // 8-bit stencil is attached, so there is no depth buffer even though withDepthStencil was
        // asked for.
        if (gl::hasExtension("GL_OES_packed_depth_stencil")) {
            glRenderbufferStorage(GL_RENDERBUFFER, 0x88F0 /* GL_DEPTH24_STENCIL8_OES */, pw, ph);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      depthStencil_);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, pw, ph);
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depthStencil_);
    }
    // The check applies to the bound frame buffer, so it has to come before the old one is bound
    // again. Its result is acted on only after both bindings are restored, so a failure does not
    // leave them changed.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRbo));
    flushQuadBatch();  // queued quads belong to the target bound so far
    gl::bindFramebuffer(static_cast<GLuint>(oldFbo));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        engine::log("RenderTexture: frame buffer incomplete (0x%x)", status);
        return false;
    }

    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    sprite_ = Sprite::createWithTexture(texture_);
    if (!sprite_) {
        return false;
    }
    // GL puts the bottom row of the picture first in the texture, so the sprite has to flip it to
    // show it upright.
    sprite_->setFlipY(true);
    sprite_->setAnchorPoint(Vec2());
    // The texture holds premultiplied results of the blending that made it.
    sprite_->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    addChild(sprite_);
    return true;
}

// Without a context the GL names cannot be deleted and are just dropped; the texture reference is
// released either way.
RenderTexture::~RenderTexture() {
    if (gl::hasCurrentContext()) {
        if (fbo_) {
            glDeleteFramebuffers(1, &fbo_);
        }
        if (depthStencil_) {
            glDeleteRenderbuffers(1, &depthStencil_);
        }
    }
    if (texture_) {
        texture_->release();
    }
}

// Does nothing when already active or when there is no frame buffer, so calls do not nest: a
// second begin keeps the state saved by the first, and one end closes both.
void RenderTexture::begin() {
    if (active_ || !fbo_) {
        return;
    }
    active_ = true;
    projectionStack().push();
    projectionStack().load(Director::getInstance()->getProjection());
    modelViewStack().push();
    modelViewStack().loadIdentity();
    // The viewport and binding must be read before they are replaced below, since end restores
    // exactly these values.
    gl::getViewport(previousViewport_);
    previousFbo_ = static_cast<GLint>(gl::getFramebufferBinding());
    gl::bindFramebuffer(fbo_);
    gl::viewport(0, 0, texture_->getPixelsWide(), texture_->getPixelsHigh());
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    // Without a frame buffer begin changes nothing, and clearing would then wipe whatever target
    // is bound. When the texture was already active, the clear still runs.
    if (active_) {
        clear(r, g, b, a);
    }
}

// Clears the target bound at the moment, so it belongs between begin and end. Quads queued earlier
// are drawn first; otherwise they would appear on top of the cleared picture. The previous clear
// colour is put back for other code.
void RenderTexture::clear(float r, float g, float b, float a) {
    flushQuadBatch();
    GLfloat old[4];
    gl::getClearColor(old);
    gl::clearColor(r, g, b, a);
    GLbitfield bits = GL_COLOR_BUFFER_BIT;
    if (depthStencil_) {
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    gl::clearColor(old[0], old[1], old[2], old[3]);
}

void RenderTexture::end() {
    if (!active_) {
        return;
    }
    active_ = false;
    gl::bindFramebuffer(static_cast<GLuint>(previousFbo_));
    gl::viewport(previousViewport_[0], previousViewport_[1], previousViewport_[2],
                 previousViewport_[3]);
    modelViewStack().pop();
    projectionStack().pop();
}

// Does not call begin itself. Right after begin the parent transform is identity, so the node is
// placed by its own transform and not by its parents in the tree.
void RenderTexture::drawNode(Node* node) {
    if (!node) {
        return;
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    node->visit(renderer, modelViewStack().top(), NODE_FLAG_TRANSFORM_DIRTY);
}

// Works inside or outside begin and end, because the binding is restored afterwards. The image has
// the texture's size in pixels.
std::unique_ptr<Image> RenderTexture::readPixels() {
    if (!fbo_) {
        return nullptr;
    }
    return readFramebufferOf(fbo_, texture_->getPixelsWide(), texture_->getPixelsHigh());
}

// Sampling a texture while it is attached to the bound frame buffer is undefined in GL. Other
// children of this node are skipped as well.
void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // While rendering into itself the node must not show its own texture.
    if (active_) {
        return;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

// Reads from the frame buffer bound at the moment. Returns null for an empty size, without a
// context, or when the Image refuses the size.
std::unique_ptr<Image> readFramebuffer(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0 || !gl::hasCurrentContext()) {
        return nullptr;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    GLint oldAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlignment);
    // The buffer has no gaps between rows. An alignment of 8 would pad a row of 3 pixels from 12
    // to 16 bytes and write past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    flushQuadBatch();
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, oldAlignment);
    auto image = std::make_unique<Image>();
    if (!image->initWithRawData(pixels.data(), width, height, true)) {
        return nullptr;
    }
    image->flipVertically();  // GL rows start at the bottom
    return image;
}

bool saveScreenshot(const std::string& path, int width, int height) {
    if (!gl::hasCurrentContext()) {
        engine::log("saveScreenshot: no GL context");
        return false;
    }
    // Frame buffer 0 is read whatever target is bound, so an active RenderTexture does not end up
    // in the screenshot.
    auto image = readFramebufferOf(0, width, height);
    if (!image) {
        engine::log("saveScreenshot: cannot read %dx%d pixels", width, height);
        return false;
    }
    return image->saveToFile(path);
}

bool saveScreenshot(const std::string& path) {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) {
        engine::log("saveScreenshot: no view");
        return false;
    }
    const Size& frame = view->getFrameSize();
    return saveScreenshot(path, static_cast<int>(frame.width), static_cast<int>(frame.height));
}

}  // namespace engine
