/*
 * Limits drawing of a node and its subtree to a screen rectangle by setting the GL scissor around
 * the normal visit. beforeDraw() records whether an outer clip was active and which box it had;
 * afterDraw() uses that record to put the outer state back, so the two must run as a pair. Both
 * flush the quad batch first, since queued quads would otherwise be drawn under the wrong scissor.
 */
#include "draw/ScissorLayer.h"

#include <GLES2/gl2.h>

#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "engine/director/glview.h"
#include "engine/render/gl_state.h"
#include "engine/render/quad_batch.h"

namespace draw {

using namespace engine;

ScissorLayer* ScissorLayer::create() {
    auto* layer = new ScissorLayer();
    return engine::finishCreate(layer, layer->init());
}

Rect ScissorLayer::getScreenRect() const {
    Vec2 origin = convertToWorldSpace(Vec2());
    float sx = 1.f;
    float sy = 1.f;
    // Scales multiply up the whole parent chain: a 100 x 50 layer scaled by 2 inside a parent
    // scaled by 1.5 covers 300 x 150. The result is axis-aligned, since rotation does not enter
    // the size.
    for (const Node* n = this; n; n = n->getParent()) {
        sx *= n->getScaleX();
        sy *= n->getScaleY();
    }
    return Rect(origin.x, origin.y, contentSize_.width * sx, contentSize_.height * sy);
}

void ScissorLayer::beforeDraw() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view || !gl::hasCurrentContext()) {
        return;
    }
    engine::flushQuadBatch();  // what is queued was drawn outside this clip
    parentScissor_ = false;
    const Rect r = getScreenRect();
    if (view->isScissorEnabled()) {
        // Set before the overlap test, so that even after the early return afterDraw() reapplies
        // the outer box instead of switching the scissor test off.
        parentScissor_ = true;
        savedScissor_ = view->getScissorRect();
        const Rect both = r.intersection(savedScissor_);
        if (both.size.width <= 0.f || both.size.height <= 0.f) {
            return;  // no overlap: the outer clip alone applies
        }
        view->setScissorInPoints(both.origin.x, both.origin.y, both.size.width, both.size.height);
    } else {
        gl::setScissorTest(true);
        view->setScissorInPoints(r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
}

void ScissorLayer::afterDraw() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view || !gl::hasCurrentContext()) {
        return;
    }
    engine::flushQuadBatch();  // what is queued was drawn inside this clip
    if (parentScissor_) {
        view->setScissorInPoints(savedScissor_.origin.x, savedScissor_.origin.y,
                                 savedScissor_.size.width, savedScissor_.size.height);
    } else {
        gl::setScissorTest(false);
    }
}

void ScissorLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) {
        return;
    }
    // Decided once, so a change to clipping while the children are visited cannot separate
    // beforeDraw() from afterDraw().
    const bool clip = clipping && renderer;
    if (clip) {
        beforeDraw();
    }
    LayerRGBA::visit(renderer, parentTransform, parentFlags);
    if (clip) {
        afterDraw();
    }
}

}  // namespace draw
