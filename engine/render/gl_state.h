#pragma once
// GL state cache. Drawing code goes through these instead of raw glBindTexture /
// glUseProgram / glBlendFunc / glEnableVertexAttribArray / glViewport /
// glScissor / glBindFramebuffer / glClearColor so redundant calls are skipped
// and the state is read back without asking GL. Code that changes GL state directly (or a lost
// context) must call invalidateStateCache() so the cache does not lie.

#include <GLES2/gl2.h>

#include <cstdint>

namespace engine {

// Standard attribute locations, bound before every program is linked.
enum : GLuint {
    VERTEX_ATTRIB_POSITION = 0,
    VERTEX_ATTRIB_COLOR = 1,
    VERTEX_ATTRIB_TEX_COORDS = 2,
};

enum : uint32_t {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1u << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1u << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORDS = 1u << 2,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORDS,
};

namespace gl {

// Texture unit 0 binding.
void bindTexture2D(GLuint texture);
// Deletes the texture and forgets it when it is the cached binding.
void deleteTexture(GLuint texture);
void useProgram(GLuint program);
void deleteProgram(GLuint program);
// (GL_ONE, GL_ZERO) turns blending off; anything else turns it on.
void blendFunc(GLenum src, GLenum dst);
// The blend equation (everything else keeps GL's default, GL_FUNC_ADD):
// drawing code may turn blending off where adding gives src itself, and
// only while the equation adds.
void blendEquationSeparate(GLenum rgb, GLenum alpha);
bool isBlendEquationAdd();
// The equation last set (GL_FUNC_ADD for both until then).
void getBlendEquation(GLenum& rgb, GLenum& alpha);
// Viewport, scissor box and scissor test. Drawing code reads them from here,
// never from GL: a query waits until GL has run every call made before it,
// which stalls a driver that runs GL calls on a thread of its own. After
// invalidateStateCache() the first read asks GL once.
void viewport(GLint x, GLint y, GLsizei width, GLsizei height);
void getViewport(GLint out[4]);
void scissor(GLint x, GLint y, GLsizei width, GLsizei height);
void getScissorBox(GLint out[4]);
void setScissorTest(bool on);
bool isScissorTestEnabled();
// The frame buffer drawn into and the clear colour, likewise.
void bindFramebuffer(GLuint framebuffer);
GLuint getFramebufferBinding();
void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void getClearColor(GLfloat out[4]);
// Enables exactly the attributes named by flags and disables the others.
void enableVertexAttribs(uint32_t flags);
// Forgets every cached value; the next call of each function reaches GL.
void invalidateStateCache();

// Whether the current context's extension string names the extension
// (a whole word, so "GL_OES_depth24" does not match "GL_OES_depth"). False without GL.
bool hasExtension(const char* name);

// Whether a GL context is current on this thread. Code that may run headless
// without GL checks this before touching GL.
bool hasCurrentContext();

}  // namespace gl
}  // namespace engine
