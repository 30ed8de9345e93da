#pragma once
// Sprite quads drawn in batches. A sprite does not draw at once: its quad is
// put into clip space on the CPU and queued, and consecutive quads that share
// program, texture and blend function go out in one indexed draw from a
// vertex buffer, in the order they were queued, so the picture is the same as
// one draw per sprite.
//
// Whatever else could change what a queued quad draws into or with makes the
// queue go out first: every call through the GL state cache, a program's use
// or uniform change, the matrix stacks, scissor changes through the view,
// off-screen targets and pixel reads, and the end of every frame. Code that
// changes GL state behind those (raw glEnable, glBindBuffer) calls
// flushQuadBatch() before it.

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>

#include "engine/base/types.h"
#include "engine/render/vertex_types.h"

namespace engine {

class GLProgram;

// Queues a quad given in the node's space, drawn with modelView under the
// current projection. False (nothing queued) when the program has no
// model-view-projection uniform; the caller then draws it itself. A quad
// wholly outside the target is dropped (it would draw no pixel).
bool queueQuad(GLProgram* program, GLuint texture, GLenum blendSrc, GLenum blendDst,
               const Mat4& modelView, const V3F_C4B_T2F_Quad& quad);
// The same for a mesh drawn as an indexed triangle strip (vertices in the
// node's space, indices into them).
bool queueStrip(GLProgram* program, GLuint texture, GLenum blendSrc, GLenum blendDst,
                const Mat4& modelView, const V3F_C4B_T2F* vertices, size_t vertexCount,
                const GLushort* strip, size_t indexCount);
// Draws whatever is queued.
void flushQuadBatch();
bool hasQueuedQuads();

// Drops what is queued and forgets the buffers' names (their context is
// gone or being replaced).
void forgetQuadBatch();

// When off, sprites draw one call each with their own matrix, the way they
// drew before batching (benchmarks compare the two).
void setQuadBatching(bool on);
bool isQuadBatching();

}  // namespace engine
