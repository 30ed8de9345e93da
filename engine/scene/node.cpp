/*
 * Keeps a retained tree of nodes and carries state down it: stage entry and exit, colour and
 * opacity, and transforms. Setters mark the local matrix dirty; nodeToParentTransform rebuilds it
 * on demand, and visit combines it with the parent's matrix, then draws negative-z children, the
 * node itself and the remaining children. Actions and timers live in the Director's managers,
 * keyed on the node's address. They pause and resume with onExit and onEnter, and are dropped by
 * cleanup or the destructor.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/action.h"
#include "engine/actions/action_manager.h"
#include "engine/base/scheduler.h"
#include "engine/director/director.h"

namespace engine {

// Shared by the whole process and raised on every add or reorder, so children with equal z sort by
// who came last.
uint32_t Node::s_globalOrderOfArrival = 1;

Node::Node() = default;

Node::~Node() {
    // Drop anything still keyed on this address so a later node allocated at
    // the same place does not inherit a pause flag or a timer.
    Director* director = Director::getInstance();
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->removeAllActionsFromTarget(this);
    // A node dies only when nothing holds it; its children are released here.
    for (Node* child : children_) {
        // A child held elsewhere outlives this node, so its back pointer must be cleared before
        // the release.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    if (userObject_) {
        userObject_->release();
    }
    if (shaderProgram_) {
        reinterpret_cast<Ref*>(shaderProgram_)->release();
    }
}

Node* Node::create() {
    Node* n = new Node();
    return finishCreate(n, n->init());
}

bool Node::init() {
    return true;
}

// --- hierarchy

void Node::addChild(Node* child) {
    addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : INVALID_TAG);
}

void Node::addChild(Node* child, int zOrder) {
    addChild(child, zOrder, child ? child->tag_ : INVALID_TAG);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    // A null child, the node itself or a child that already has a parent is ignored silently. To
    // move a node, remove it from its old parent first.
    if (!child || child->parent_ || child == this) {
        return;
    }
    child->retain();
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    child->orderOfArrival_ = s_globalOrderOfArrival++;
    child->parent_ = this;
    // The model-view of a previous parent is stale under this one.
    child->transformChangedSinceVisit_ = true;
    children_.push_back(child);
    reorderDirty_ = true;
    // The tint and fade reach the child before it enters, so its onEnter already sees the
    // displayed values.
    if (cascadeColor_) {
        child->updateDisplayedColor(displayedColor_);
    }
    if (cascadeOpacity_) {
        child->updateDisplayedOpacity(displayedOpacity_);
    }
    // A child added to a parent on stage gets both callbacks at once, as no later entry of the
    // parent would deliver them.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// The exit callbacks and cleanup run while the child still has its parent; the release comes last
// because it may destroy the child. Without cleanup, a running child's actions and timers are only
// paused, so adding it to a running parent again resumes them.
void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child) {
        return;
    }
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) {
        return;
    }
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanupChild) {
        child->cleanup();
    }
    // The list may have changed during onExit; find the child again.
    it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
    }
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanupChild);
    }
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanupChildren) {
    std::vector<Node*> children;
    // Swapping empties children_ first, so callbacks that add or remove children of this node
    // cannot disturb the loop. They also see an already empty child list, although parent_ still
    // points here.
    children.swap(children_);
    for (Node* child : children) {
        if (running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanupChildren) {
            child->cleanup();
        }
        child->parent_ = nullptr;
        child->release();
    }
}

void Node::removeFromParentAndCleanup(bool cleanupSelf) {
    if (parent_) {
        parent_->removeChild(this, cleanupSelf);
    }
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child) {
        return;
    }
    // A fresh arrival number is taken even if z is unchanged, which moves the child in front of
    // its equals. With siblings numbered 5 and 6 at z 0, reordering the first to z 0 might give it
    // 7, so it now draws after the second.
    child->orderOfArrival_ = s_globalOrderOfArrival++;
    child->zOrder_ = zOrder;
    reorderDirty_ = true;
}

void Node::setZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        zOrder_ = z;
    }
}

Node* Node::getChildByTag(int tag) const {
    // Searches direct children only and returns the first match in the list's present order, which
    // may not be sorted yet. Duplicate tags are allowed, so the result can change after a sort.
    for (Node* child : children_) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

// Returns the live list, not a copy: adding or removing a child while looping over it invalidates
// the iterators.
const std::vector<Node*>& Node::getChildren() const {
    sortAllChildren();
    return children_;
}

void Node::sortAllChildren() const {
    if (!reorderDirty_) {
        return;
    }
    // Sorting is put off until someone needs the order, so many adds in a frame cost one sort. The
    // const_cast lets const readers trigger it.
    auto& kids = const_cast<std::vector<Node*>&>(children_);
    std::stable_sort(kids.begin(), kids.end(), [](const Node* a, const Node* b) {
        if (a->zOrder_ != b->zOrder_) {
            return a->zOrder_ < b->zOrder_;
        }
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderDirty_ = false;
}

void Node::setUserObject(Ref* object) {
    // Retain before release, so that setting the object already held cannot destroy it in between.
    if (object) {
        object->retain();
    }
    if (userObject_) {
        userObject_->release();
    }
    userObject_ = object;
}

void Node::setShaderProgram(GLProgram* program) {
    Ref* p = reinterpret_cast<Ref*>(program);
    if (p) {
        p->retain();
    }
    if (shaderProgram_) {
        reinterpret_cast<Ref*>(shaderProgram_)->release();
    }
    shaderProgram_ = program;
}

// --- geometry

void Node::setPosition(const Vec2& p) {
    position_ = p;
    setDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    // The anchor is a fraction of the content size, cached here in points: (0.5, 0.5) on a 100 by
    // 50 node gives (50, 25). setContentSize repeats the product, since either factor may change.
    anchorPointInPoints_ = Vec2(contentSize_.width * anchor.x, contentSize_.height * anchor.y);
    setDirty();
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorPointForPosition_ = ignore;
    setDirty();
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    anchorPointInPoints_ =
        Vec2(contentSize_.width * anchorPoint_.x, contentSize_.height * anchorPoint_.y);
    setDirty();
}

void Node::setScale(float s) {
    scaleX_ = scaleY_ = s;
    setDirty();
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    setDirty();
}

void Node::setScaleX(float s) {
    scaleX_ = s;
    setDirty();
}

void Node::setScaleY(float s) {
    scaleY_ = s;
    setDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    setDirty();
}

Rect Node::boundingBox() const {
    Rect r(0, 0, contentSize_.width, contentSize_.height);
    // The result is in the parent's coordinates, and covers this node's own content size without
    // its children.
    return nodeToParentTransform().apply(r);
}

// --- transforms

const AffineTransform& Node::nodeToParentTransform() const {
    // Rebuilt only when a setter has marked it dirty; otherwise the cached matrix is returned.
    if (transformDirty_) {
        float x = position_.x;
        float y = position_.y;
        if (ignoreAnchorPointForPosition_) {
            x += anchorPointInPoints_.x;
            y += anchorPointInPoints_.y;
        }
        float c = 1.f, s = 0.f;
        if (rotation_ != 0.f) {
            // Clockwise in degrees: negate for the usual counter-clockwise maths.
            float rad = -degreesToRadians(rotation_);
            c = std::cos(rad);
            s = std::sin(rad);
        }
        AffineTransform t;
        // Scale applies first, then rotation. At 90 degrees and scale 1, c is about 0 and s is -1,
        // so a = 0, b = -1, c = 1, d = 0 and the point (1, 0) goes to (0, -1), a clockwise quarter
        // turn with y pointing up.
        t.a = c * scaleX_;
        t.b = s * scaleX_;
        t.c = -s * scaleY_;
        t.d = c * scaleY_;
        // Move so that the anchor point sits at the position.
        if (anchorPointInPoints_.x != 0.f || anchorPointInPoints_.y != 0.f) {
            // For a 100 by 50 node with a centred anchor, scale 2 and position (200, 100), x
            // becomes 200 - 2 * 50 = 100 and y becomes 100 - 2 * 25 = 50. The anchor (50, 25) then
            // maps back to (200, 100).
            x += t.a * -anchorPointInPoints_.x + t.c * -anchorPointInPoints_.y;
            y += t.b * -anchorPointInPoints_.x + t.d * -anchorPointInPoints_.y;
        }
        t.tx = x;
        t.ty = y;
        transform_ = t;
        transformDirty_ = false;
        // A query between frames clears transformDirty_, so this second flag is what tells the
        // next visit that the model-view is stale.
        const_cast<Node*>(this)->transformChangedSinceVisit_ = true;
    }
    return transform_;
}

AffineTransform Node::parentToNodeTransform() const {
    // Both flags are tested because nodeToParentTransform clears its own without refreshing the
    // inverse.
    if (inverseDirty_ || transformDirty_) {
        inverse_ = nodeToParentTransform().invert();
        inverseDirty_ = false;
    }
    return inverse_;
}

AffineTransform Node::nodeToWorldTransform() const {
    // Starts with the node's own matrix and appends each ancestor's up to the root. The product is
    // not cached, so every call walks the whole parent chain.
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) {
        t = t.concat(p->nodeToParentTransform());
    }
    return t;
}

AffineTransform Node::worldToNodeTransform() const {
    return nodeToWorldTransform().invert();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // AR variants measure from the anchor point instead of the lower left corner. With an anchor
    // offset of (50, 25), a world point that lands on (60, 25) in node space is returned as (10,
    // 0).
    return convertToNodeSpace(worldPoint) - anchorPointInPoints_;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + anchorPointInPoints_);
}

// --- colour and opacity

namespace {
// What a parent passes down: its displayed colour / opacity when it cascades.
Color3B cascadedColor(const Node* parent) {
    // White is neutral in the multiplication, so a missing or non-cascading parent leaves the
    // node's own colour as it is.
    return parent && parent->isCascadeColorEnabled() ? parent->getDisplayedColor() : Color3B::WHITE;
}

uint8_t cascadedOpacity(const Node* parent) {
    return parent && parent->isCascadeOpacityEnabled() ? parent->getDisplayedOpacity() : 255;
}
}  // namespace

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    // A cascading parent tints this node whether or not this node cascades
    // further; otherwise a child changing its own colour inside a tinted
    // parent would lose the tint until the parent changed again.
    updateDisplayedColor(cascadedColor(parent_));
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Channels multiply as fractions of 255 and round down: 200 under a parent's 128 gives 25600 /
    // 255 = 100. The product is computed as int, so it does not overflow eight bits. realColor_
    // stays untouched, so the tint can be lifted later without loss.
    displayedColor_.r = static_cast<uint8_t>(realColor_.r * parentColor.r / 255);
    displayedColor_.g = static_cast<uint8_t>(realColor_.g * parentColor.g / 255);
    displayedColor_.b = static_cast<uint8_t>(realColor_.b * parentColor.b / 255);
    updateColor();
    if (cascadeColor_) {
        for (Node* child : children_) {
            child->updateDisplayedColor(displayedColor_);
        }
    }
}

void Node::setOpacity(uint8_t opacity) {
    realOpacity_ = opacity;
    // As for colour: a fading parent keeps applying to a child that sets its
    // own opacity (a sprite fading inside a fading layer).
    updateDisplayedOpacity(cascadedOpacity(parent_));
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Half over half gives a quarter: 128 * 128 / 255 = 64. Children receive this displayed value,
    // so fades multiply down through each cascading level.
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    updateColor();
    if (cascadeOpacity_) {
        for (Node* child : children_) {
            child->updateDisplayedOpacity(displayedOpacity_);
        }
    }
}

void Node::setCascadeColorEnabled(bool on) {
    // Children still carry the old tint when cascading stops, so they are reset to their own
    // colour here. The update at the end would not reach them, as it skips children once the flag
    // is off.
    if (cascadeColor_ && !on) {
        cascadeColor_ = false;
        for (Node* child : children_) {
            child->updateDisplayedColor(Color3B::WHITE);
        }
    }
    cascadeColor_ = on;
    updateDisplayedColor(cascadedColor(parent_));
}

void Node::setCascadeOpacityEnabled(bool on) {
    if (cascadeOpacity_ && !on) {
        cascadeOpacity_ = false;
        for (Node* child : children_) {
            child->updateDisplayedOpacity(255);
        }
    }
    cascadeOpacity_ = on;
    updateDisplayedOpacity(cascadedOpacity(parent_));
}

// --- life cycle

void Node::onEnter() {
    // Set before the children enter, so a child added from one of their callbacks is entered by
    // addChild itself; it is not in the copied list and is not entered twice. The extra retain
    // keeps a removed child alive until its turn, where the parent test skips it.
    running_ = true;
    // Children may be added or removed by a child's onEnter; iterate a copy.
    std::vector<Node*> kids = children_;
    for (Node* c : kids) {
        c->retain();
    }
    for (Node* c : kids) {
        if (c->parent_ == this) {
            c->onEnter();
        }
        c->release();
    }
    // Timers and actions resume after the children have entered, so they start against a subtree
    // that is already on stage.
    resumeSchedulerAndActions();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> kids = children_;
    for (Node* c : kids) {
        c->retain();
    }
    for (Node* c : kids) {
        if (c->parent_ == this) {
            c->onEnterTransitionDidFinish();
        }
        c->release();
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> kids = children_;
    for (Node* c : kids) {
        c->retain();
    }
    for (Node* c : kids) {
        if (c->parent_ == this) {
            c->onExitTransitionDidStart();
        }
        c->release();
    }
}

void Node::onExit() {
    // Paused rather than removed, so a later onEnter can pick up where they stopped.
    pauseSchedulerAndActions();
    running_ = false;
    std::vector<Node*> kids = children_;
    for (Node* c : kids) {
        c->retain();
    }
    for (Node* c : kids) {
        if (c->parent_ == this) {
            c->onExit();
        }
        c->release();
    }
}

void Node::cleanup() {
    // Unlike onExit, this discards actions and timers for the whole subtree; a node added again
    // afterwards starts with none.
    stopAllActions();
    unscheduleAllSelectors();
    std::vector<Node*> kids = children_;
    for (Node* c : kids) {
        c->retain();
    }
    for (Node* c : kids) {
        c->cleanup();
        c->release();
    }
}

// --- drawing

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) {
        // An ancestor moved while this node was hidden: recompute on the
        // next visit instead of drawing with the old matrix.
        if (parentFlags & NODE_FLAG_TRANSFORM_DIRTY) {
            transformChangedSinceVisit_ = true;
        }
        return;
    }
    (void)nodeToParentTransform();
    // A dirty flag from any ancestor is inherited, so one moved node makes its whole visible
    // subtree recompute. If neither it nor an ancestor moved, modelView_ from the previous visit
    // is reused.
    uint32_t flags = parentFlags;
    if (transformChangedSinceVisit_) {
        flags |= NODE_FLAG_TRANSFORM_DIRTY;
        transformChangedSinceVisit_ = false;
    }
    if (flags & NODE_FLAG_TRANSFORM_DIRTY) {
        const AffineTransform& t = transform_;
        // parentTransform * t, written out for the affine case.
        const float* p = parentTransform.m;
        Mat4& m = modelView_;
        // Matrices are stored by column, so elements 12 to 15 hold the translation. The affine
        // part has no z terms, which is why the third column is copied and vertexZ_ enters only
        // through the translation.
        m.m[0] = p[0] * t.a + p[4] * t.b;
        m.m[1] = p[1] * t.a + p[5] * t.b;
        m.m[2] = p[2] * t.a + p[6] * t.b;
        m.m[3] = p[3] * t.a + p[7] * t.b;
        m.m[4] = p[0] * t.c + p[4] * t.d;
        m.m[5] = p[1] * t.c + p[5] * t.d;
        m.m[6] = p[2] * t.c + p[6] * t.d;
        m.m[7] = p[3] * t.c + p[7] * t.d;
        m.m[8] = p[8];
        m.m[9] = p[9];
        m.m[10] = p[10];
        m.m[11] = p[11];
        m.m[12] = p[0] * t.tx + p[4] * t.ty + p[8] * vertexZ_ + p[12];
        m.m[13] = p[1] * t.tx + p[5] * t.ty + p[9] * vertexZ_ + p[13];
        m.m[14] = p[2] * t.tx + p[6] * t.ty + p[10] * vertexZ_ + p[14];
        m.m[15] = p[3] * t.tx + p[7] * t.ty + p[11] * vertexZ_ + p[15];
    }
    // Must come before the two passes, which walk children_ in stored order and rely on it for
    // drawing order.
    sortAllChildren();
    visitChildren(renderer, modelView_, flags, true);
    draw(renderer, modelView_, flags);
    visitChildren(renderer, modelView_, flags, false);
}

void Node::visitChildren(Renderer* renderer, const Mat4& transform, uint32_t flags, bool before) {
    // Negative z draws behind the parent, zero and above in front of it.
    for (Node* child : children_) {
        bool behind = child->zOrder_ < 0;
        // A child at z -1 has behind true and is visited in the first pass; one at z 0 waits for
        // the second, after the parent has drawn.
        if (behind == before) {
            child->visit(renderer, transform, flags);
        }
    }
}

// --- actions

ActionManager* Node::getActionManager() const {
    return Director::getInstance()->getActionManager();
}

Action* Node::runAction(Action* action) {
    if (!action) {
        return nullptr;
    }
    // An action given to a node off stage is added with !running_ true, and waits for the resume
    // in onEnter.
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return getActionManager()->getActionByTag(tag, this);
}

size_t Node::numberOfRunningActions() const {
    return getActionManager()->numberOfRunningActionsInTarget(this);
}

// --- scheduling

Scheduler* Node::getScheduler() const {
    return Director::getInstance()->getScheduler();
}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda holds a plain this pointer and does not retain the node; the destructor's
    // unscheduleAllForTarget keeps it from outliving the node.
    getScheduler()->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    getScheduler()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval,
                    unsigned repeat, float delay) {
    getScheduler()->schedule(this, key, std::move(callback), interval, repeat, delay, !running_);
}

void Node::scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay) {
    // Zero repeats means a single call, made after the delay; the interval is therefore left at 0.
    schedule(std::move(callback), key, 0.f, 0, delay);
}

void Node::unschedule(const std::string& key) {
    getScheduler()->unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    return getScheduler()->isScheduled(this, key);
}

void Node::unscheduleAllSelectors() {
    getScheduler()->unscheduleAllForTarget(this);
}

void Node::pauseSchedulerAndActions() {
    // Both managers are always switched together, so a node's timers and actions stop and start as
    // one.
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

}  // namespace engine
