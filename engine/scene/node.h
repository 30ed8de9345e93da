/*
 * Declares the base class of the scene tree, which Scene and Sprite extend. Setters store a node's
 * own state, and the matrices derived from it are cached behind dirty flags, so a change costs
 * little until a transform is read. Colour and opacity exist twice, as set on the node and as
 * displayed after the parents' share, and drawing uses the displayed pair. Rendering enters
 * through visit(), which carries the parent's matrix and flags down the tree, and draw(), which
 * subclasses override. Actions and timed callbacks are reached through the node as well, the
 * callbacks keyed by string or by member function.
 */
#pragma once
// The scene graph node. Children are kept ordered by z, then by arrival; a
// node's transform is position, anchor, scale, rotation (degrees, clockwise),
// exactly as the screens lay themselves out.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace engine {

class Action;
class ActionManager;
class Scheduler;
class Renderer;
class GLProgram;

// Bits passed down visit(): parent's transform changed this frame.
enum : uint32_t { NODE_FLAG_TRANSFORM_DIRTY = 1u };

class Node : public Ref {
public:
    // Also the initial value of tag_, so a lookup by it cannot tell one untagged node from
    // another.
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    // Second step of construction, kept apart from the constructor so that it can report failure:
    // Sprite::initWithTexture gives up when this returns false.
    virtual bool init();
    ~Node() override;

    // --- hierarchy
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Asks for cleanup as well; to move a node to another parent with its actions intact, call
    // removeFromParentAndCleanup(false).
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int zOrder);
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const;  // sorted by z, then arrival
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // Sets the back pointer and nothing more: it takes no reference and does not touch the
    // parent's children_, so attaching a node is the job of addChild.
    void setParent(Node* parent) { parent_ = parent; }

    // --- identity
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    int getZOrder() const { return zOrder_; }
    void setZOrder(int z);  // reorders within the parent
    void* getUserData() const { return userData_; }
    // Stored as a bare pointer without a reference, so the caller has to keep the data alive while
    // the node may hand it out.
    void setUserData(void* data) { userData_ = data; }
    Ref* getUserObject() const { return userObject_; }
    void setUserObject(Ref* object);  // retained

    // --- geometry
    virtual void setPosition(const Vec2& p);
    // Goes through the virtual overload, as setPositionX and setPositionY do, so a subclass that
    // overrides that one sees these changes too.
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    const Vec2& getAnchorPointInPoints() const { return anchorPointInPoints_; }
    virtual void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float s);
    void setScale(float sx, float sy);
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScale() const { return scaleX_; }  // meaningful when x and y agree
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    float getVertexZ() const { return vertexZ_; }
    void setVertexZ(float z) { vertexZ_ = z; }

    // The box in the parent's space, from content size and transform.
    Rect boundingBox() const;
    Rect getBoundingBox() const { return boundingBox(); }

    // --- transforms
    const AffineTransform& nodeToParentTransform() const;
    // Returned by value, whereas nodeToParentTransform returns a reference to the node's cached
    // matrix; copy that one if it must outlast a later change.
    AffineTransform parentToNodeTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // As above, but relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    // --- colour and opacity (cascading is opt-in per node)
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeColorEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool on);
    // Whether opacity is baked into the colour (premultiplied pictures).
    virtual void setOpacityModifyRGB(bool on) { opacityModifyRGB_ = on; }
    virtual bool isOpacityModifyRGB() const { return opacityModifyRGB_; }

    // --- life cycle
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    virtual void cleanup();  // stops actions and schedules, recursively
    bool isRunning() const { return running_; }

    // --- drawing
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {}
    // The model-view matrix of the last visit; drawing code uses it for its MVP.
    const Mat4& getModelViewTransform() const { return modelView_; }
    GLProgram* getShaderProgram() const { return shaderProgram_; }
    void setShaderProgram(GLProgram* program);  // retained
    uint32_t getOrderOfArrival() const { return orderOfArrival_; }

    // --- actions
    ActionManager* getActionManager() const;
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;

    // --- scheduling (selectors are any callable; the key names it for unschedule)
    Scheduler* getScheduler() const;
    void scheduleUpdate();  // calls update(dt) every frame, priority 0
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0.f,
                  unsigned repeat = REPEAT_FOREVER, float delay = 0.f);
    void scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // Member-function convenience: schedule(&MyLayer::tick, this-class, ...).
    template <typename T>
    void schedule(void (T::*selector)(float), float interval = 0.f,
                  unsigned repeat = REPEAT_FOREVER, float delay = 0.f) {
        // The downcast is unchecked, so the node must really be a T. The lambda keeps a bare self
        // pointer without a reference, so the callback has to be unscheduled before the node is
        // destroyed.
        T* self = static_cast<T*>(this);
        schedule([self, selector](float dt) { (self->*selector)(dt); }, selectorKey(selector),
                 interval, repeat, delay);
    }
    template <typename T>
    void scheduleOnce(void (T::*selector)(float), float delay) {
        T* self = static_cast<T*>(this);
        scheduleOnce([self, selector](float dt) { (self->*selector)(dt); }, selectorKey(selector),
                     delay);
    }
    template <typename T>
    void unschedule(void (T::*selector)(float)) {
        // The same method yields the same key as in schedule(), so the caller has no string to
        // remember.
        unschedule(selectorKey(selector));
    }
    template <typename T>
    bool isScheduled(void (T::*selector)(float)) const {
        return isScheduled(selectorKey(selector));
    }

    // Used in default arguments further up, which works because C++ resolves those once the class
    // is complete.
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

    // A stable key for a member-function pointer (its bytes, hex encoded).
    template <typename P>
    static std::string selectorKey(P selector) {
        // Member-function pointers differ in size between platforms and class layouts. At 16 bytes
        // the key has 4 + 32 = 36 characters; at the limit of 32 bytes it has 68.
        static_assert(sizeof(P) <= 32, "selector too large");
        // A member-function pointer converts to neither an integer nor text, so its bytes are read
        // through unsigned char, which the aliasing rules allow. They may hold a code address, so
        // a key is good for the running process and not for saving.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&selector);
        static const char* hex = "0123456789abcdef";
        std::string key = "sel:";
        for (size_t i = 0; i < sizeof(P); ++i) {
            // High half first: the byte 0x3a adds '3', then 'a'.
            key += hex[bytes[i] >> 4];
            key += hex[bytes[i] & 15];
        }
        return key;
    }

protected:
    Node();
    // Both flags go up together because the inverse is derived from the transform; raising one
    // alone would leave the two matrices out of step.
    void setDirty() { transformDirty_ = inverseDirty_ = true; }
    void sortAllChildren() const;
    virtual void updateColor() {}  // subclasses push displayed colour into vertices
    // Hook for subclasses that draw children and themselves in a custom order.
    void visitChildren(Renderer* renderer, const Mat4& transform, uint32_t flags, bool before);

    std::vector<Node*> children_;
    Node* parent_ = nullptr;
    Vec2 position_;
    Vec2 anchorPoint_;
    Vec2 anchorPointInPoints_;
    Size contentSize_;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    float rotation_ = 0.f;
    float vertexZ_ = 0.f;
    bool visible_ = true;
    bool ignoreAnchorPointForPosition_ = false;
    bool running_ = false;
    int tag_ = INVALID_TAG;
    std::string name_;
    int zOrder_ = 0;
    uint32_t orderOfArrival_ = 0;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
    GLProgram* shaderProgram_ = nullptr;
    Mat4 modelView_;

    Color3B realColor_;
    // What drawing uses; realColor_ keeps the value as set, so a later change in a parent's colour
    // can be applied afresh without loss.
    Color3B displayedColor_;
    uint8_t realOpacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    bool cascadeColor_ = false;
    bool cascadeOpacity_ = false;
    bool opacityModifyRGB_ = false;

private:
    // Valid while transformDirty_ is false, as inverse_ is while inverseDirty_ is false; mutable
    // so that the const getters can refill them.
    mutable AffineTransform transform_;
    mutable AffineTransform inverse_;
    mutable bool transformDirty_ = true;
    mutable bool inverseDirty_ = true;
    // Mutable like the caches above, so that the const sortAllChildren can clear it.
    mutable bool reorderDirty_ = false;
    bool transformChangedSinceVisit_ = true;
    static uint32_t s_globalOrderOfArrival;
};

}  // namespace engine
