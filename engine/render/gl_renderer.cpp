/*
 * Frames the drawing of one picture: beginFrame() zeroes the counters, clears the window and sets
 * the viewport and matrix stacks, and endFrame() copies the counters into the last-frame fields.
 * The two must be called in pairs around the nodes' drawing.
 */
#include "engine/render/gl_renderer.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "engine/render/draw_counter.h"
#include "engine/render/gl_state.h"
#include "engine/render/matrix_stack.h"
#include "engine/render/quad_batch.h"

namespace engine {

void GLRenderer::beginFrame(const Rect& viewport, const Mat4& projection,
                            const Color4F& clearColor) {
    resetDrawnBatches();
    // The whole window is cleared, not only the design area, so letterbox bars are clean.
    gl::setScissorTest(false);
    gl::clearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Rounds to the nearest pixel instead of truncating: 99.6 becomes 100, not 99.
    gl::viewport(static_cast<GLint>(std::lround(viewport.origin.x)),
                 static_cast<GLint>(std::lround(viewport.origin.y)),
                 static_cast<GLsizei>(std::lround(viewport.size.width)),
                 static_cast<GLsizei>(std::lround(viewport.size.height)));
    glDisable(GL_DEPTH_TEST);
    projectionStack().reset();
    projectionStack().load(projection);
    modelViewStack().reset();
}

void GLRenderer::endFrame() {
    // Flushed before the counters are read, so whatever the last queued quads add belongs to this
    // frame.
    flushQuadBatch();
    lastFrameDraws_ = getDrawnBatches();
    lastFrameBinds_ = getTextureBinds();
    lastFrameFill_ = getFilledTargets();
}

}  // namespace engine
