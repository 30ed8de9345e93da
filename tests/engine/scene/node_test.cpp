/*
 * Builds small node trees and checks what they report back: draw order, coordinate conversion,
 * bounding boxes, life-cycle calls, actions, colour cascading and model-view matrices. Some tests
 * work on loose nodes and need no frame. The others hand a scene to the director and call step(),
 * since their results depend on a running scene. Probe nodes write to a log owned by the test, so
 * the order of calls can be compared as a list of strings. Nodes that must outlive a spell without
 * a parent are held in a RefPtr.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

// Records its life-cycle calls into a shared log.
class Probe : public Node {
public:
    // The log is borrowed and used without a null check, so it must be given and must outlive the
    // probe's last callback.
    static Probe* create(std::string name, std::vector<std::string>* log) {
        auto* p = new Probe();
        p->name_ = std::move(name);
        p->log_ = log;
        return engine::finishCreate(p, p->init());
    }
    // Logging comes before the base call because the base passes the event on to the children. The
    // other way round, a child's line would precede its parent's.
    void onEnter() override {
        log_->push_back(name_ + ".enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_->push_back(name_ + ".entered");
        Node::onEnterTransitionDidFinish();
    }
    void onExit() override {
        log_->push_back(name_ + ".exit");
        Node::onExit();
    }
    void cleanup() override {
        log_->push_back(name_ + ".cleanup");
        Node::cleanup();
    }

private:
    std::string name_;
    std::vector<std::string>* log_ = nullptr;
};

// The tolerance absorbs float rounding from rotation and scaling, which exact equality would trip
// over.
void expectNear(const Vec2& got, const Vec2& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

using NodeTest = tapband_test::EngineTest;

}  // namespace

TEST_F(NodeTest, ChildrenSortByZThenArrival) {
    RefPtr<Node> parent(Node::create());
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1, 10);
    parent->addChild(b, -1, 11);
    parent->addChild(c, 1, 12);
    parent->addChild(d, 0, 13);
    // Sorted by z: b (-1), d (0), then a and c, which share z 1 and keep the order they were added
    // in.
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, a, c}));
    // Reordering counts as a new arrival within the new z.
    parent->reorderChild(a, 1);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, c, a}));
    d->setZOrder(5);
    EXPECT_EQ(parent->getChildren().back(), d);
    EXPECT_EQ(parent->getChildByTag(12), c);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    // A node can have only one parent.
    RefPtr<Node> other(Node::create());
    // The add is refused because a still has a parent, and both child lists stay as they were.
    other->addChild(a);
    EXPECT_EQ(a->getParent(), parent.get());
    EXPECT_EQ(other->getChildrenCount(), 0u);
}

TEST_F(NodeTest, SpaceConversionFollowsAnchorRotationAndScale) {
    // nodePoint and world are the same point in the two spaces, so each case is checked in both
    // directions. For the quarter turn, the anchor is at (10, 5) in the node; (20, 5) lies 10 to
    // its right, which a clockwise turn makes 10 below, giving (100, 40). With scale 2, the offset
    // (10, 5) doubles to give (120, 60).
    struct Case {
        const char* name;
        Vec2 anchor;
        // When set, the bottom-left corner sits at the position whatever the anchor: (100, 50)
        // instead of (90, 45).
        bool ignoreAnchor;
        float rotation;
        float scale;
        Vec2 nodePoint;
        Vec2 world;
    };
    // A 20 x 10 node at (100, 50).
    const std::vector<Case> cases = {
        {"bottom-left anchor", {0, 0}, false, 0, 1, {0, 0}, {100, 50}},
        {"centre anchor", {0.5f, 0.5f}, false, 0, 1, {0, 0}, {90, 45}},
        {"ignored anchor", {0.5f, 0.5f}, true, 0, 1, {0, 0}, {100, 50}},
        {"clockwise quarter turn", {0.5f, 0.5f}, false, 90, 1, {20, 5}, {100, 40}},
        {"half turn", {0.5f, 0.5f}, false, 180, 1, {20, 10}, {90, 45}},
        {"scaled about the anchor", {0.5f, 0.5f}, false, 0, 2, {20, 10}, {120, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> n(Node::create());
        n->setContentSize(Size(20, 10));
        n->setAnchorPoint(c.anchor);
        n->ignoreAnchorPointForPosition(c.ignoreAnchor);
        n->setPosition(100, 50);
        n->setRotation(c.rotation);
        n->setScale(c.scale);
        expectNear(n->convertToWorldSpace(c.nodePoint), c.world);
        expectNear(n->convertToNodeSpace(c.world), c.nodePoint);
    }
}

TEST_F(NodeTest, NestedTransformsAndAnchorRelativeConversion) {
    RefPtr<Node> parent(Node::create());
    parent->setPosition(10, 10);
    parent->setScale(2.f);
    Node* child = Node::create();
    child->setContentSize(Size(4, 4));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(5, 5);
    parent->addChild(child);
    // The anchor sits at the position: (5, 5) in the parent, (20, 20) in the world.
    expectNear(child->convertToWorldSpaceAR(Vec2()), Vec2(20, 20));
    // The corner is half the size from the anchor, (3, 3) in the parent; doubled and moved by 10
    // it is (16, 16).
    expectNear(child->convertToWorldSpace(Vec2()), Vec2(16, 16));
    // The point is 4 to the right of the anchor in the world, which the parent's scale of 2 makes
    // 2 in the child.
    expectNear(child->convertToNodeSpaceAR(Vec2(24, 20)), Vec2(2, 0));
    // Moving the parent moves the child's world position.
    parent->setPosition(0, 0);
    expectNear(child->convertToWorldSpaceAR(Vec2()), Vec2(10, 10));
}

TEST_F(NodeTest, BoundingBoxIsInTheParentsSpace) {
    RefPtr<Node> n(Node::create());
    n->setContentSize(Size(20, 10));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(100, 50);
    Rect r = n->boundingBox();
    EXPECT_EQ(r, Rect(90, 45, 20, 10));
    n->setRotation(90);
    r = n->boundingBox();
    // Turned about its centre (100, 50), the box is 10 wide and 20 high, so it starts at (95, 40).
    EXPECT_NEAR(r.origin.x, 95, 1e-3f);
    EXPECT_NEAR(r.origin.y, 40, 1e-3f);
    EXPECT_NEAR(r.size.width, 10, 1e-3f);
    EXPECT_NEAR(r.size.height, 20, 1e-3f);
}

TEST_F(NodeTest, EnterExitAndCleanupOrder) {
    std::vector<std::string> log;
    Scene* scene = Scene::create();
    Probe* parent = Probe::create("parent", &log);
    // Nothing is logged yet, as the parent is not in a running scene.
    parent->addChild(Probe::create("child", &log));
    scene->addChild(parent);
    Director::getInstance()->runWithScene(scene);
    step();
    // The whole subtree enters before the first node is told that the transition has finished.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.enter", "child.enter", "parent.entered",
                                             "child.entered"}));
    log.clear();
    Probe* late = Probe::create("late", &log);
    parent->addChild(late);  // joining a running tree enters at once
    EXPECT_EQ(log, (std::vector<std::string>{"late.enter", "late.entered"}));
    log.clear();
    parent->removeFromParent();
    // Likewise, all exits come before the first cleanup. The probes leave the scene here, before
    // the log goes out of scope.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.exit", "child.exit", "late.exit",
                                             "parent.cleanup", "child.cleanup", "late.cleanup"}));
}

TEST_F(NodeTest, RemovalWithoutCleanupKeepsActionsForLater) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    step();
    // This reference keeps the node alive while no parent holds it.
    RefPtr<Node> n(Node::create());
    scene->addChild(n.get());
    n->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    steps(30);
    n->removeFromParentAndCleanup(false);
    float x = n->getPositionX();
    steps(30);
    EXPECT_EQ(n->getPositionX(), x);  // paused off stage
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    scene->addChild(n.get());
    steps(40);
    // The steps before removal and after the return together cover the one-second move; those
    // spent off stage add nothing.
    EXPECT_EQ(n->getPositionX(), 60.f);
    // The first move has finished, so a new one is needed for the removal to have something to
    // drop.
    n->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    n->removeFromParent();  // with cleanup: actions are gone
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(NodeTest, ColourAndOpacityCascadeWhenEnabled) {
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);  // off by default
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // the child does not pass it on
    // A child setting its own opacity stays under its fading parent.
    child->setOpacity(128);
    EXPECT_EQ(child->getOpacity(), 128);
    // 128 * 128 / 255 is 64 after rounding; the child's own value stays 128.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    // Switching cascading off gives children their own opacity back.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    // Each level passes on only if switched on itself, so the grandchild needs this as well.
    child->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    child->setColor(Color3B(128, 255, 255));
    // Channels multiply: red 255 * 128 / 255 = 128, green 0, blue 128 * 255 / 255 = 128.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 0, 128));
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B(128, 0, 128));
    // Children added later take the cascade at once.
    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedColor(), Color3B(255, 0, 128));
}

TEST_F(NodeTest, ModelViewFollowsMovesWhileHiddenAndReparenting) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* a = Node::create();
    Node* b = Node::create();
    b->setPosition(200, 0);
    Node* child = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    a->addChild(child);
    step();
    // Model-views start from identity at the scene; the renderer adds the projection.
    auto expected = [](Node* n) { return n->nodeToWorldTransform().toMat4(); };
    auto expectMatrix = [](const Mat4& got, const Mat4& want) {
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(got.m[i], want.m[i], 1e-5f) << i;
        }
    };
    expectMatrix(child->getModelViewTransform(), expected(child));
    // The parent moves while the child is hidden; the child shows later.
    child->setVisible(false);
    // Only the parent changes, and a frame passes before the child is drawn again. The child must
    // still notice the move, or it would show at its old place.
    a->setPosition(50, 60);
    step();
    child->setVisible(true);
    step();
    expectMatrix(child->getModelViewTransform(), expected(child));
    // Moving to another parent, with no change of its own.
    RefPtr<Node> keep(child);
    child->removeFromParentAndCleanup(false);
    // The child's own position is unchanged, yet its translation must go from (50, 60) to (200,
    // 0).
    b->addChild(child);
    step();
    expectMatrix(child->getModelViewTransform(), expected(child));
}
