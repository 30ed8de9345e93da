/*
 * Keeps a copy of the GL state that drawing code sets, and skips calls that would change nothing.
 * Setters that affect queued quads first call flushQuadBatch(), then compare with the StateCache
 * and update GL and the copy together. Getters answer from the copy, asking GL only when a value
 * is unknown. The blend equation is kept apart and goes to GL on each call. The copy is one static
 * object and so describes a single context: after a context change, or direct GL calls on this
 * state, invalidateStateCache() must run.
 */
#include "engine/render/gl_state.h"

#include <SDL.h>

#include <cstring>

#include "engine/render/draw_counter.h"
#include "engine/render/quad_batch.h"

namespace engine::gl {

namespace {

// Sentinels that no real GL name or enum takes, so the first call always reaches GL.
constexpr GLuint kUnknownName = 0xffffffffu;
constexpr GLenum kUnknownEnum = 0xffffffffu;

// Unknown state is marked in two ways. Texture, program and blend factors use the sentinels; the
// rest carry a Known flag, because their starting values, such as framebuffer 0 or an all-zero
// box, are also legitimate settings.
struct StateCache {
    GLuint texture = kUnknownName;
    GLuint program = kUnknownName;
    GLenum blendSrc = kUnknownEnum;
    GLenum blendDst = kUnknownEnum;
    bool attribsKnown = false;
    uint32_t attribs = 0;
    bool viewportKnown = false;
    GLint viewport[4] = {0, 0, 0, 0};
    bool scissorBoxKnown = false;
    GLint scissorBox[4] = {0, 0, 0, 0};
    bool scissorTestKnown = false;
    bool scissorTest = false;
    bool framebufferKnown = false;
    GLuint framebuffer = 0;
    bool clearColorKnown = false;
    GLfloat clearColor[4] = {0.f, 0.f, 0.f, 0.f};
};

StateCache& cache() {
    static StateCache c;
    return c;
}

}  // namespace

void bindTexture2D(GLuint texture) {
    flushQuadBatch();  // queued quads draw with the state they were queued under
    StateCache& c = cache();
    if (c.texture != texture) {
        c.texture = texture;
        // glBindTexture acts on the active unit, so unit 0 is selected first in case other code
        // left another one active.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        addTextureBind();
    }
}

void deleteTexture(GLuint texture) {
    flushQuadBatch();  // queued quads draw with the state they were queued under
    if (texture == 0) {
        return;
    }
    StateCache& c = cache();
    // GL may hand a deleted name out again. If texture 5 were deleted but still cached, binding a
    // new texture that also got the name 5 would be skipped and never reach GL.
    if (c.texture == texture) {
        c.texture = kUnknownName;
    }
    glDeleteTextures(1, &texture);
}

void useProgram(GLuint program) {
    flushQuadBatch();  // queued quads draw with the state they were queued under
    StateCache& c = cache();
    if (c.program != program) {
        c.program = program;
        glUseProgram(program);
    }
}

void deleteProgram(GLuint program) {
    flushQuadBatch();  // queued quads draw with the state they were queued under
    if (program == 0) {
        return;
    }
    StateCache& c = cache();
    // As with textures, a later program may get the same name, and useProgram() must not take it
    // for the current one.
    if (c.program == program) {
        c.program = kUnknownName;
    }
    glDeleteProgram(program);
}

void blendFunc(GLenum src, GLenum dst) {
    flushQuadBatch();  // queued quads draw with the state they were queued under
    StateCache& c = cache();
    if (c.blendSrc == src && c.blendDst == dst) {
        return;
    }
    c.blendSrc = src;
    c.blendDst = dst;
    // With an adding equation, 1 x source + 0 x destination is the source itself, so blending can
    // be off. GL keeps its older factors meanwhile; the other branch sets both again when it turns
    // blending on.
    if (src == GL_ONE && dst == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(src, dst);
    }
}

namespace {

// Starts at GL's own initial value, so it needs no unknown state.
struct BlendEquation {
    GLenum rgb = GL_FUNC_ADD;
    GLenum alpha = GL_FUNC_ADD;
};

BlendEquation& blendEquation() {
    static BlendEquation e;
    return e;
}

void setBox(GLint (&box)[4], GLint x, GLint y, GLsizei width, GLsizei height) {
    box[0] = x;
    box[1] = y;
    box[2] = width;
    box[3] = height;
}

bool sameBox(const GLint (&box)[4], GLint x, GLint y, GLsizei width, GLsizei height) {
    return box[0] == x && box[1] == y && box[2] == width && box[3] == height;
}

}  // namespace

// Not compared with the stored value: each call reaches GL, and the record serves
// isBlendEquationAdd() and getBlendEquation().
void blendEquationSeparate(GLenum rgb, GLenum alpha) {
    flushQuadBatch();
    glBlendEquationSeparate(rgb, alpha);
    blendEquation() = BlendEquation{rgb, alpha};
}

bool isBlendEquationAdd() {
    return blendEquation().rgb == GL_FUNC_ADD && blendEquation().alpha == GL_FUNC_ADD;
}

void getBlendEquation(GLenum& rgb, GLenum& alpha) {
    rgb = blendEquation().rgb;
    alpha = blendEquation().alpha;
}

void viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    flushQuadBatch();  // queued quads draw where they were queued for
    StateCache& c = cache();
    if (c.viewportKnown && sameBox(c.viewport, x, y, width, height)) {
        return;
    }
    glViewport(x, y, width, height);
    setBox(c.viewport, x, y, width, height);
    c.viewportKnown = true;
}

void getViewport(GLint out[4]) {
    StateCache& c = cache();
    // The answer fills the cache as well, so a following viewport() call with the same box is
    // skipped.
    if (!c.viewportKnown) {
        glGetIntegerv(GL_VIEWPORT, c.viewport);
        c.viewportKnown = true;
    }
    std::memcpy(out, c.viewport, sizeof c.viewport);
}

void scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    flushQuadBatch();  // queued quads draw under the box they were queued under
    StateCache& c = cache();
    if (c.scissorBoxKnown && sameBox(c.scissorBox, x, y, width, height)) {
        return;
    }
    glScissor(x, y, width, height);
    setBox(c.scissorBox, x, y, width, height);
    c.scissorBoxKnown = true;
}

void getScissorBox(GLint out[4]) {
    StateCache& c = cache();
    if (!c.scissorBoxKnown) {
        glGetIntegerv(GL_SCISSOR_BOX, c.scissorBox);
        c.scissorBoxKnown = true;
    }
    std::memcpy(out, c.scissorBox, sizeof c.scissorBox);
}

void setScissorTest(bool on) {
    flushQuadBatch();  // queued quads draw under the test they were queued under
    StateCache& c = cache();
    if (c.scissorTestKnown && c.scissorTest == on) {
        return;
    }
    if (on) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // The value is stored with its flag, since false alone could mean either off or not yet known.
    c.scissorTest = on;
    c.scissorTestKnown = true;
}

bool isScissorTestEnabled() {
    StateCache& c = cache();
    if (!c.scissorTestKnown) {
        c.scissorTest = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        c.scissorTestKnown = true;
    }
    return c.scissorTest;
}

void bindFramebuffer(GLuint framebuffer) {
    flushQuadBatch();  // queued quads belong to the target bound so far
    StateCache& c = cache();
    if (c.framebufferKnown && c.framebuffer == framebuffer) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    c.framebuffer = framebuffer;
    c.framebufferKnown = true;
}

GLuint getFramebufferBinding() {
    StateCache& c = cache();
    if (!c.framebufferKnown) {
        // glGetIntegerv writes a signed value, so the name passes through a GLint before it is
        // stored as unsigned.
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        c.framebuffer = static_cast<GLuint>(bound);
        c.framebufferKnown = true;
    }
    return c.framebuffer;
}

void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    // No flush here: the clear colour affects glClear, not quads that are already queued.
    StateCache& c = cache();
    if (c.clearColorKnown && c.clearColor[0] == r && c.clearColor[1] == g && c.clearColor[2] == b &&
        c.clearColor[3] == a) {
        return;
    }
    glClearColor(r, g, b, a);
    c.clearColor[0] = r;
    c.clearColor[1] = g;
    c.clearColor[2] = b;
    c.clearColor[3] = a;
    c.clearColorKnown = true;
}

void getClearColor(GLfloat out[4]) {
    StateCache& c = cache();
    if (!c.clearColorKnown) {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, c.clearColor);
        c.clearColorKnown = true;
    }
    std::memcpy(out, c.clearColor, sizeof c.clearColor);
}

void enableVertexAttribs(uint32_t flags) {
    flushQuadBatch();  // queued quads draw with the state they were queued under
    StateCache& c = cache();
    // The two tables run in parallel: entry i of kBits is the flag for the location at entry i of
    // kLocations. A new attribute needs an entry in both and a higher loop bound.
    static constexpr uint32_t kBits[] = {VERTEX_ATTRIB_FLAG_POSITION, VERTEX_ATTRIB_FLAG_COLOR,
                                         VERTEX_ATTRIB_FLAG_TEX_COORDS};
    static constexpr GLuint kLocations[] = {VERTEX_ATTRIB_POSITION, VERTEX_ATTRIB_COLOR,
                                            VERTEX_ATTRIB_TEX_COORDS};
    for (int i = 0; i < 3; ++i) {
        bool want = (flags & kBits[i]) != 0;
        bool have = (c.attribs & kBits[i]) != 0;
        // Only differences reach GL. Going from position and colour (3) to position and texture
        // coordinates (5) leaves location 0 alone, disables 1 and enables 2. While the state is
        // unknown, all three are sent.
        if (!c.attribsKnown || want != have) {
            if (want) {
                glEnableVertexAttribArray(kLocations[i]);
            } else {
                glDisableVertexAttribArray(kLocations[i]);
            }
        }
    }
    c.attribs = flags;
    c.attribsKnown = true;
}

// Puts the sentinels and cleared flags back, so the next setter reaches GL and the next getter
// asks it. Programs keep their own uniform caches, which this does not touch; GLProgram::reload()
// clears those.
void invalidateStateCache() {
    forgetQuadBatch();
    blendEquation() = BlendEquation{};  // a fresh context starts adding
    cache() = StateCache{};
}

bool hasExtension(const char* name) {
    // An empty name is refused because strstr would find it at every position.
    if (!name || !*name || !hasCurrentContext()) {
        return false;
    }
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!ext) {
        return false;
    }
    size_t n = std::strlen(name);
    // A hit inside a longer word does not end the search. Looking for "GL_OES_depth" in
    // "GL_OES_depth24 GL_OES_depth", the first hit is followed by '2' and rejected; the search
    // resumes one character on and finds the second, which follows a space and ends at the
    // terminator.
    for (const char* p = std::strstr(ext, name); p; p = std::strstr(p + 1, name)) {
        // p[-1] is read only when p is past the start of the string. p[n] is at most the
        // terminator, since n characters have just matched.
        bool startOk = p == ext || p[-1] == ' ';
        bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk) {
            return true;
        }
    }
    return false;
}

bool hasCurrentContext() {
    return SDL_GL_GetCurrentContext() != nullptr;
}

}  // namespace engine::gl
