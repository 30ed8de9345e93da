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

struct StateCache {
    GLuint texture = kUnknownName;
    GLuint program = kUnknownName;
    GLenum blendSrc = kUnknownEnum;
    GLenum blendDst = kUnknownEnum;
    bool attribsKnown = false;
    uint32_t attribs = 0;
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
    if (src == GL_ONE && dst == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(src, dst);
    }
}

namespace {

bool& blendEquationAdds() {
    static bool adds = true;
    return adds;
}

}  // namespace

void blendEquationSeparate(GLenum rgb, GLenum alpha) {
    flushQuadBatch();
    glBlendEquationSeparate(rgb, alpha);
    blendEquationAdds() = rgb == GL_FUNC_ADD && alpha == GL_FUNC_ADD;
}

bool isBlendEquationAdd() {
    return blendEquationAdds();
}

void enableVertexAttribs(uint32_t flags) {
    flushQuadBatch();  // queued quads draw with the state they were queued under
    StateCache& c = cache();
    static constexpr uint32_t kBits[] = {VERTEX_ATTRIB_FLAG_POSITION, VERTEX_ATTRIB_FLAG_COLOR,
                                         VERTEX_ATTRIB_FLAG_TEX_COORDS};
    static constexpr GLuint kLocations[] = {VERTEX_ATTRIB_POSITION, VERTEX_ATTRIB_COLOR,
                                            VERTEX_ATTRIB_TEX_COORDS};
    for (int i = 0; i < 3; ++i) {
        bool want = (flags & kBits[i]) != 0;
        bool have = (c.attribs & kBits[i]) != 0;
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

void invalidateStateCache() {
    forgetQuadBatch();
    blendEquationAdds() = true;  // a fresh context starts adding
    cache() = StateCache{};
}

bool hasExtension(const char* name) {
    if (!name || !*name || !hasCurrentContext()) {
        return false;
    }
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!ext) {
        return false;
    }
    size_t n = std::strlen(name);
    for (const char* p = std::strstr(ext, name); p; p = std::strstr(p + 1, name)) {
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
