/*
 * Renders into a texture through a frame buffer of its own. begin() saves the viewport, the
 * matrices and the bound frame buffer and redirects drawing to texture_; end() puts them back, and
 * active_ keeps the two paired. With autoDraw_ set, draw() clears what clearFlags_ asks for and
 * renders the children between those two calls. On the way to the background the pixels are read
 * into savedImage_ and the frame buffer is deleted; on return they are uploaded again and a new
 * frame buffer is made.
 */
#include "draw/OffscreenTextureNode.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/base/notification_center.h"
#include "engine/director/director.h"
#include "engine/render/gl_state.h"
#include "engine/render/image.h"
#include "engine/render/matrix_stack.h"
#include "engine/render/quad_batch.h"

namespace draw {

using namespace engine;

namespace {

bool extensionStringContains(const char* part) {
    // glGetString needs a current context. The search below is for a substring, so "GL_QCOM"
    // matches any extension name that contains it.
    if (!gl::hasCurrentContext()) {
        return false;
    }
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return ext && std::strstr(ext, part) != nullptr;
}

}  // namespace

OffscreenTextureNode* OffscreenTextureNode::create(int width, int height, PixelFormat format,
                                                   GLenum depthFormat) {
    auto* node = new OffscreenTextureNode();
    return engine::finishCreate(node, node->initWithSize(width, height, format, depthFormat));
}

// Makes a zero-filled texture in format_ and retains it, so the caller owns one reference and must
// release it. Null means that the memory or the texture could not be had.
Texture2D* OffscreenTextureNode::newTargetTexture(int pw, int ph) {
    // Four bytes a pixel, because the zeros start out as RGBA8888 whatever format_ is: 512 x 256
    // takes 524288 bytes.
    const size_t bytes = static_cast<size_t>(pw) * static_cast<size_t>(ph) * 4;
    std::unique_ptr<uint8_t[]> zeros(new (std::nothrow) uint8_t[bytes]);
    if (!zeros) {
        engine::log("OffscreenTextureNode: cannot allocate %dx%d pixels", pw, ph);
        return nullptr;
    }
    std::memset(zeros.get(), 0, bytes);
    std::vector<uint8_t> packed;
    const void* data = zeros.get();
    if (format_ != PixelFormat::RGBA8888) {
        packed = Texture2D::convertFromRGBA8888(
            zeros.get(), static_cast<size_t>(pw) * static_cast<size_t>(ph), format_);
        data = packed.data();
    }
    Texture2D* t =
        Texture2D::createWithData(data, packed.empty() ? bytes : packed.size(), format_, pw, ph,
                                  Size(static_cast<float>(pw), static_cast<float>(ph)));
    if (t) {
        t->retain();
        // Rendered results are premultiplied by the blending that made them.
        t->setPremultipliedAlpha(true);
    }
    return t;
}

bool OffscreenTextureNode::initWithSize(int width, int height, PixelFormat format,
                                        GLenum depthFormat) {
    if (!Node::init() || width <= 0 || height <= 0) {
        return false;
    }
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    const float scale = Director::getInstance()->getContentScaleFactor();
    const int pw = static_cast<int>(static_cast<float>(width) * scale);
    const int ph = static_cast<int>(static_cast<float>(height) * scale);
    // The scaled size is truncated, so a tiny node can end up without pixels: a width of 1 at a
    // scale of 0.5 gives 0.
    if (pw <= 0 || ph <= 0) {
        return false;
    }
    format_ = format == PixelFormat::AUTO ? PixelFormat::RGBA8888 : format;
    const bool hasGL = gl::hasCurrentContext();
    GLint oldFbo = 0;
    GLint oldRbo = 0;
    // The setup binds its own frame buffer and render buffer, so the current bindings are noted
    // here and put back at the end.
    if (hasGL) {
        oldFbo = static_cast<GLint>(gl::getFramebufferBinding());
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRbo);
    }
    // GL ES 2 takes textures of any size as long as they clamp and have no
    // mipmaps, which is how render targets are set up: the storage is the
    // pixel size.
    texture_ = newTargetTexture(pw, ph);
    if (!texture_) {
        return false;
    }
    // begin() uses this second texture as a throwaway attachment. It may stay null, which just
    // turns off the extra clear there.
    if (extensionStringContains("GL_QCOM")) {
        textureCopy_ = newTargetTexture(pw, ph);
    }
    if (hasGL) {
        glGenFramebuffers(1, &fbo_);
        flushQuadBatch();  // queued quads belong to the target bound so far
        gl::bindFramebuffer(fbo_);
        attach(texture_);
        if (depthFormat != 0) {
            glGenRenderbuffers(1, &depthBuffer_);
            glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
            glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, pw, ph);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      depthBuffer_);
            // The packed format holds both parts, so the same buffer is attached a second time as
            // stencil.
            if (depthFormat == 0x88F0) {  // packed depth 24 / stencil 8
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                          depthBuffer_);
            }
        }
        // An incomplete frame buffer leaves the texture as initialised (transparent).
        (void)glCheckFramebufferStatus(GL_FRAMEBUFFER);
        texture_->setAntiAliasTexParameters();
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRbo));
        flushQuadBatch();  // queued quads belong to the target bound so far
        gl::bindFramebuffer(static_cast<GLuint>(oldFbo));
    }
    // While this is false draw() does nothing, and the texture is filled by calling begin() and
    // end() around other drawing.
    autoDraw_ = false;
    NotificationCenter* nc = NotificationCenter::getInstance();
    nc->addObserver(this, &OffscreenTextureNode::onComeToBackground, EVENT_COME_TO_BACKGROUND);
    nc->addObserver(this, &OffscreenTextureNode::onComeToForeground, EVENT_COME_TO_FOREGROUND);
    // Set after the last early return, so the destructor unregisters only a node that did
    // register.
    observing_ = true;
    return true;
}

OffscreenTextureNode::~OffscreenTextureNode() {
    if (observing_) {
        NotificationCenter::getInstance()->removeAllObservers(this);
    }
    // Deleting GL names takes a current context; the texture references from newTargetTexture()
    // are given back either way.
    if (gl::hasCurrentContext()) {
        if (fbo_) {
            glDeleteFramebuffers(1, &fbo_);
        }
        if (depthBuffer_) {
            glDeleteRenderbuffers(1, &depthBuffer_);
        }
    }
    if (textureCopy_) {
        textureCopy_->release();
    }
    if (texture_) {
        texture_->release();
    }
}

// Acts on whichever frame buffer is bound, so fbo_ has to be bound before the call.
void OffscreenTextureNode::attach(Texture2D* texture) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(),
                           0);
}

void OffscreenTextureNode::begin() {
    // A second begin() before end() would overwrite the saved viewport and frame buffer, so it is
    // ignored. fbo_ is 0 between going to the background and coming back.
    if (active_ || !fbo_ || !gl::hasCurrentContext()) {
        return;
    }
    active_ = true;
    projectionStack().push();
    projectionStack().load(Director::getInstance()->getProjection());
    modelViewStack().push();
    modelViewStack().loadIdentity();
    gl::getViewport(previousViewport_);
    const Size& px = texture_->getContentSizeInPixels();
    gl::viewport(0, 0, static_cast<GLsizei>(px.width), static_cast<GLsizei>(px.height));
    previousFbo_ = static_cast<GLint>(gl::getFramebufferBinding());
    flushQuadBatch();  // queued quads belong to the target bound so far
    gl::bindFramebuffer(fbo_);
    if (textureCopy_) {
        // Some drivers keep stale contents across a frame-buffer switch
        // unless another attachment is cleared first.
        attach(textureCopy_);
        // The colour clear lands in textureCopy_, so what texture_ held before is kept.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        attach(texture_);
    }
}

void OffscreenTextureNode::end() {
    if (!active_) {
        return;
    }
    active_ = false;
    flushQuadBatch();  // queued quads belong to the target bound so far
    gl::bindFramebuffer(static_cast<GLuint>(previousFbo_));
    gl::viewport(previousViewport_[0], previousViewport_[1], previousViewport_[2],
                 previousViewport_[3]);
    modelViewStack().pop();
    projectionStack().pop();
}

void OffscreenTextureNode::draw(Renderer* renderer, const Mat4& /*transform*/, uint32_t /*flags*/) {
    if (!autoDraw_ || !renderer || !gl::hasCurrentContext()) {
        return;
    }
    begin();
    // begin() may decline, for instance when fbo_ is 0; going on would clear and draw into the
    // caller's target.
    if (!active_) {
        return;
    }
    // Clear values are global GL state, so each one changed here is read first and put back after
    // glClear.
    if (clearFlags_) {
        GLfloat oldColor[4] = {0.f, 0.f, 0.f, 0.f};
        GLfloat oldDepth = 0.f;
        GLint oldStencil = 0;
        if (clearFlags_ & GL_COLOR_BUFFER_BIT) {
            gl::getClearColor(oldColor);
            gl::clearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
        }
        if (clearFlags_ & GL_DEPTH_BUFFER_BIT) {
            glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
            glClearDepthf(clearDepth_);
        }
        if (clearFlags_ & GL_STENCIL_BUFFER_BIT) {
            glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
            glClearStencil(static_cast<GLint>(clearStencil_));
        }
        glClear(clearFlags_);
        if (clearFlags_ & GL_COLOR_BUFFER_BIT) {
            gl::clearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
        }
        if (clearFlags_ & GL_DEPTH_BUFFER_BIT) {
            glClearDepthf(oldDepth);
        }
        if (clearFlags_ & GL_STENCIL_BUFFER_BIT) {
            glClearStencil(oldStencil);
        }
    }
    sortAllChildren();
    // An identity root places the children in the texture's own space: this node's position and
    // scale do not affect what is rendered.
    const Mat4 root;
    for (Node* child : children_) {
        child->visit(renderer, root, NODE_FLAG_TRANSFORM_DIRTY);
    }
    end();
}

// active_ is true while the texture is being filled, so a visit to this node from within that pass
// is dropped instead of recursing.
void OffscreenTextureNode::visit(Renderer* renderer, const Mat4& parentTransform,
                                 uint32_t parentFlags) {
    // Children are visited only inside draw(): they land in the texture.
    if (!visible_ || active_) {
        return;
    }
    (void)parentFlags;
    modelView_ = parentTransform * nodeToParentTransform().toMat4();
    draw(renderer, modelView_, parentFlags);
}

void OffscreenTextureNode::onComeToBackground(Ref* /*sender*/) {
    savedImage_.reset();
    if (!fbo_ || !gl::hasCurrentContext()) {
        return;
    }
    const Size& px = texture_->getContentSizeInPixels();
    const int w = static_cast<int>(px.width);
    const int h = static_cast<int>(px.height);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    begin();
    GLint oldAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlignment);
    // The buffer has no room for row padding. With an alignment of 8, a row of 3 pixels (12 bytes)
    // would be padded to 16 and the read would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    flushQuadBatch();
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, oldAlignment);
    end();
    // Rows stay in read order (bottom first): uploading them the same way
    // restores the texture exactly.
    auto image = std::make_unique<Image>();
    if (image->initWithRawData(pixels.data(), w, h, true)) {
        savedImage_ = std::move(image);
    }
    glDeleteFramebuffers(1, &fbo_);
    // Zero makes begin() do nothing and tells onComeToForeground() to build a new frame buffer.
    fbo_ = 0;
}

void OffscreenTextureNode::onComeToForeground(Ref* /*sender*/) {
    if (!gl::hasCurrentContext() || !texture_) {
        return;
    }
    // The saved pixels stand in for the list of textures the engine would
    // re-create after a lost context.
    if (savedImage_) {
        // The pixels go into the existing texture object, so the texture_ pointer stays the same
        // across the trip to the background.
        texture_->reloadWithImage(*savedImage_);
        if (textureCopy_) {
            textureCopy_->reloadWithImage(*savedImage_);
        }
        savedImage_.reset();
    }
    if (fbo_) {
        return;  // never went away
    }
    GLint oldFbo = 0;
    oldFbo = static_cast<GLint>(gl::getFramebufferBinding());
    glGenFramebuffers(1, &fbo_);
    flushQuadBatch();  // queued quads belong to the target bound so far
    gl::bindFramebuffer(fbo_);
    texture_->setAliasTexParameters();
    if (textureCopy_) {
        textureCopy_->setAliasTexParameters();
    }
    // A new frame buffer starts without attachments, so texture_ has to be attached while fbo_ is
    // still bound.
    attach(texture_);
    flushQuadBatch();  // queued quads belong to the target bound so far
    gl::bindFramebuffer(static_cast<GLuint>(oldFbo));
}

}  // namespace draw
