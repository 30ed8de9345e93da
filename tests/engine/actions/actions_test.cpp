/*
 * Checks the engine's actions by running them on nodes and comparing node properties with values
 * worked out by hand. The table tests sample plain actions over time and eases by fraction. The
 * tests after them cover exact endings, overlapping moves, reverse and clone, and how sequences,
 * spawns, repeats and speeds divide time among their children. Most of these drive an action
 * without a director: startWithTarget first, then a step of zero that shows the start, then real
 * steps. The last group runs actions through a scene and the frame clock instead, where the node
 * has to be on stage for time to pass.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

// Drives an action by hand: start, the first step (t = 0), then steps of dt.
struct Driver {
    // Both are held by reference here, because no scene or action manager keeps them alive.
    // Members are destroyed in reverse order, so the action goes before the node it targets.
    RefPtr<Node> node{Node::create()};
    RefPtr<Action> action;

    explicit Driver(Action* a) : action(a) {}
    void start() {
        action->startWithTarget(node.get());
        action->step(0.f);
    }
    void advance(float seconds, float dt = 0.25f) {
        // The last step is cut to what is left, so 0.6 s in steps of 0.25 runs 0.25, 0.25 and 0.1.
        // The small threshold stops rounding residue in left from adding one more tiny step. Zero
        // seconds take no step at all.
        for (float left = seconds; left > 1e-6f; left -= dt) {
            action->step(std::min(dt, left));
        }
    }
};

// Time counts from the start of the action, not from the previous sample, so samples must be
// listed in rising order. A time that went back would make the driver take no step and read the
// old value again.
struct Sample {
    float time;
    std::vector<float> expected;
};

// One row of the table. The action is made first, then setup prepares the node, then the action
// starts, so a row passes only if start values are taken at the start and not at creation. The
// last sample must lie at the end of the action, since the test then expects it to be done.
// Instants need just a sample at 0.
struct TableCase {
    std::string name;
    std::function<void(Node*)> setup;
    std::function<Action*()> make;
    std::function<std::vector<float>(Node*)> read;
    std::vector<Sample> samples;
};

std::vector<float> pos(Node* n) {
    return {n->getPositionX(), n->getPositionY()};
}

// The bytes are widened to float so that colours go through the same comparison as positions and
// angles.
std::vector<float> color(Node* n) {
    return {float(n->getColor().r), float(n->getColor().g), float(n->getColor().b)};
}

}  // namespace

TEST(ActionTable, ValuesAtChosenTimes) {
    // The rows also pin down rounding and range. Half way through FadeOut, 255 * 0.5 = 127.5 must
    // read 128, so the value is rounded, not cut. TintBy takes blue from 250 to 300 at half time,
    // which must stop at 255. RotateTo does not fold its result back into 0..360: 350 to 10 ends
    // at 370, and 10 to 350 ends at -10. JumpTo adds its arc to the straight path, so half way y
    // is 20 + 20 = 40.
    const std::vector<TableCase> cases = {
        {"MoveTo",
         [](Node* n) { n->setPosition(10, 20); },
         [] { return MoveTo::create(1.f, Vec2(110, 220)); },
         pos,
         {{0.f, {10, 20}}, {0.5f, {60, 120}}, {1.f, {110, 220}}}},
        {"MoveBy",
         [](Node* n) { n->setPosition(10, 20); },
         [] { return MoveBy::create(1.f, Vec2(100, -40)); },
         pos,
         {{0.25f, {35, 10}}, {1.f, {110, -20}}}},
        {"ScaleTo",
         [](Node*) {},
         [] { return ScaleTo::create(1.f, 3.f, 0.f); },
         [](Node* n) {
             // The two axes run separately from the default scale of 1: half way, x is 1 + 2 * 0.5
             // = 2 and y is 1 - 1 * 0.5 = 0.5.
             return std::vector<float>{n->getScaleX(), n->getScaleY()};
         },
         {{0.5f, {2.f, 0.5f}}, {1.f, {3.f, 0.f}}}},
        {"ScaleBy",
         [](Node* n) { n->setScale(1.5f); },
         [] { return ScaleBy::create(1.f, 2.f); },
         [](Node* n) { return std::vector<float>{n->getScaleX()}; },
         {{0.5f, {2.25f}}, {1.f, {3.f}}}},
        // Shortest way round: 350 -> 10 goes up through 360, not down through 180.
        {"RotateTo wraps",
         [](Node* n) { n->setRotation(350); },
         [] { return RotateTo::create(1.f, 10.f); },
         [](Node* n) { return std::vector<float>{n->getRotation()}; },
         {{0.5f, {360.f}}, {1.f, {370.f}}}},
        {"RotateTo negative",
         [](Node* n) { n->setRotation(10); },
         [] { return RotateTo::create(1.f, 350.f); },
         [](Node* n) { return std::vector<float>{n->getRotation()}; },
         {{0.5f, {0.f}}, {1.f, {-10.f}}}},
        {"RotateBy",
         [](Node* n) { n->setRotation(30); },
         [] { return RotateBy::create(1.f, 90.f); },
         [](Node* n) { return std::vector<float>{n->getRotation()}; },
         {{0.5f, {75.f}}, {1.f, {120.f}}}},
        {"FadeOut",
         [](Node*) {},
         [] { return FadeOut::create(1.f); },
         [](Node* n) { return std::vector<float>{float(n->getOpacity())}; },
         {{0.f, {255}}, {0.5f, {128}}, {1.f, {0}}}},
        {"FadeIn from current",
         [](Node* n) { n->setOpacity(55); },
         [] { return FadeIn::create(1.f); },
         [](Node* n) { return std::vector<float>{float(n->getOpacity())}; },
         {{0.5f, {155}}, {1.f, {255}}}},
        {"FadeTo",
         [](Node*) {},
         [] { return FadeTo::create(1.f, 55); },
         [](Node* n) { return std::vector<float>{float(n->getOpacity())}; },
         {{0.25f, {205}}, {1.f, {55}}}},
        {"TintTo",
         [](Node*) {},
         [] { return TintTo::create(1.f, 0, 0, 255); },
         color,
         {{0.5f, {128, 128, 255}}, {1.f, {0, 0, 255}}}},
        {"TintBy clamps",
         [](Node* n) { n->setColor(Color3B(200, 50, 250)); },
         [] { return TintBy::create(1.f, -100, 0, 100); },
         color,
         {{0.5f, {150, 50, 255}}, {1.f, {100, 50, 255}}}},
        {"BezierBy",
         [](Node*) {},
         [] {
             // The first point is the end of the curve and the other two are its control points.
             // From (0, 0), the half-way point is x = (3 * 0 + 3 * 100 + 100) / 8 = 50 and y = (3
             // * 100 + 3 * 100 + 0) / 8 = 75.
             return BezierBy::create(1.f, BezierConfig{{100, 0}, {0, 100}, {100, 100}});
         },
         pos,
         {{0.5f, {50, 75}}, {1.f, {100, 0}}}},
        {"BezierTo",
         [](Node* n) { n->setPosition(10, 10); },
         [] {
             // The same curve as BezierBy, given in absolute points from a start at (10, 10), so
             // each expected value is 10 higher on both axes.
             return BezierTo::create(1.f, BezierConfig{{110, 10}, {10, 110}, {110, 110}});
         },
         pos,
         {{0.5f, {60, 85}}, {1.f, {110, 10}}}},
        {"JumpBy",
         [](Node*) {},
         [] { return JumpBy::create(1.f, Vec2(100, 0), 50.f, 2); },
         pos,
         {{0.25f, {25, 50}}, {0.5f, {50, 0}}, {0.75f, {75, 50}}, {1.f, {100, 0}}}},
        {"JumpTo",
         [](Node* n) { n->setPosition(0, 10); },
         [] { return JumpTo::create(1.f, Vec2(40, 30), 20.f, 1); },
         pos,
         {{0.5f, {20, 40}}, {1.f, {40, 30}}}},
        {"Blink",
         [](Node*) {},
         [] { return Blink::create(1.f, 2); },
         [](Node* n) { return std::vector<float>{n->isVisible() ? 1.f : 0.f}; },
         {{0.f, {0}}, {0.25f, {0}}, {0.375f, {1}}, {0.625f, {0}}, {1.f, {1}}}},
        {"Place", [](Node*) {}, [] { return Place::create(Vec2(7, 8)); }, pos, {{0.f, {7, 8}}}},
        {"Hide",
         [](Node*) {},
         [] { return Hide::create(); },
         [](Node* n) { return std::vector<float>{n->isVisible() ? 1.f : 0.f}; },
         {{0.f, {0}}}},
        {"ToggleVisibility",
         [](Node* n) { n->setVisible(false); },
         [] { return ToggleVisibility::create(); },
         [](Node* n) { return std::vector<float>{n->isVisible() ? 1.f : 0.f}; },
         {{0.f, {1}}}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        Driver d(c.make());
        ASSERT_NE(d.action.get(), nullptr);
        c.setup(d.node.get());
        d.start();
        // Tracks the time already played, because the driver advances by a difference while
        // samples hold absolute times.
        float now = 0.f;
        for (const Sample& s : c.samples) {
            // Eighth-second steps are exact in binary, so values are exact.
            d.advance(s.time - now, 0.125f);
            now = s.time;
            std::vector<float> got = c.read(d.node.get());
            // Stops the test before the loop below could index past the end of a shorter list.
            ASSERT_EQ(got.size(), s.expected.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(got[i], s.expected[i], 1e-3f) << "at t=" << s.time << " value " << i;
            }
        }
        EXPECT_TRUE(d.action->isDone());
    }
}

TEST(ActionTable, EasesAtStartMiddleEnd) {
    // mid is the share of the distance covered at half time. It may leave 0..1, as the back eases
    // overshoot: EaseBackIn first moves about 9 percent the wrong way. For the power eases it
    // comes from the rate: 0.5 squared is 0.25 for EaseIn, and the square root of 0.5 is 0.7071
    // for EaseOut.
    struct EaseCase {
        std::string name;
        std::function<ActionInterval*(ActionInterval*)> wrap;
        float mid;
    };
    const std::vector<EaseCase> cases = {
        {"EaseIn", [](ActionInterval* a) { return EaseIn::create(a, 2.f); }, 0.25f},
        {"EaseOut", [](ActionInterval* a) { return EaseOut::create(a, 2.f); }, 0.7071068f},
        {"EaseInOut", [](ActionInterval* a) { return EaseInOut::create(a, 3.f); }, 0.5f},
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, 0.2928932f},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, 0.7071068f},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, 0.5f},
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, -0.0876975f},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, 1.0876975f},
        {"EaseBounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }, 0.765625f},
        {"EaseElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a); }, 1.015625f},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> node(Node::create());
        RefPtr<ActionInterval> ease(c.wrap(MoveBy::create(2.f, Vec2(1000.f, 0.f))));
        // An ease takes over the length of the action it wraps.
        EXPECT_FLOAT_EQ(ease->getDuration(), 2.f);
        ease->startWithTarget(node.get());
        // update takes a fraction of the whole, not seconds, so 0.5 is the middle of this 2 s
        // action. Calling it directly leaves step and its clock out of the test.
        ease->update(0.f);
        EXPECT_EQ(node->getPositionX(), 0.f);  // exact at the ends
        ease->update(0.5f);
        // The long distance of 1000 keeps the division precise enough for a tolerance of 1e-5,
        // which is 0.01 points on the node.
        EXPECT_NEAR(node->getPositionX() / 1000.f, c.mid, 1e-5f);
        ease->update(1.f);
        EXPECT_EQ(node->getPositionX(), 1000.f);
    }
}

TEST(Actions, FirstStepShowsStartAndLastStepTheExactEnd) {
    Driver d(MoveBy::create(1.f, Vec2(90.f, 0.f)));
    d.start();
    EXPECT_EQ(d.node->getPositionX(), 0.f);
    EXPECT_FALSE(d.action->isDone());
    // 1/60 s steps do not add up to exactly one second; the end is still exact.
    int frames = 0;
    // The cap of 100 frames turns an action that never finishes into a failed check instead of a
    // hang.
    while (!d.action->isDone() && frames < 100) {
        d.action->step(1.f / 60.f);
        ++frames;
    }
    // Depending on rounding, sixty float steps of 1/60 may land just short of one second, so a
    // 61st frame is allowed.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);
    EXPECT_EQ(d.node->getPositionX(), 90.f);
}

TEST(Actions, ZeroDurationIntervalFinishesOnItsFirstStep) {
    Driver d(MoveTo::create(0.f, Vec2(5.f, 6.f)));
    d.start();
    // The zero-length step inside start is enough: with no duration to divide by, the action must
    // go straight to its end value.
    EXPECT_TRUE(d.action->isDone());
    EXPECT_EQ(d.node->getPosition(), Vec2(5.f, 6.f));
}

TEST(Actions, ConcurrentMovesAddUp) {
    RefPtr<Node> node(Node::create());
    RefPtr<Action> a(MoveBy::create(1.f, Vec2(100.f, 0.f)));
    RefPtr<Action> b(MoveBy::create(1.f, Vec2(0.f, 50.f)));
    a->startWithTarget(node.get());
    b->startWithTarget(node.get());
    // Both actions start before either moves the node, so both see the same start position. Each
    // must then add its own change to where the node is now. If b wrote back positions based on
    // its start alone, the x movement made by a would be lost.
    for (Action* x : {a.get(), b.get()}) {
        x->step(0.f);
    }
    for (int i = 0; i < 4; ++i) {
        a->step(0.25f);
        b->step(0.25f);
    }
    EXPECT_EQ(node->getPosition(), Vec2(100.f, 50.f));
}

TEST(Actions, ReverseAndCloneRunIndependently) {
    RefPtr<Node> node(Node::create());
    node->setPosition(10, 10);
    node->setScale(2.f);
    RefPtr<FiniteTimeAction> seq(
        Sequence::create(MoveBy::create(1.f, Vec2(30, 40)), ScaleBy::create(1.f, 4.f), nullptr));
    // Both list entries are built before the loop body runs, so reverse works on a sequence that
    // has not started yet. The forward run takes the node to (40, 50) at scale 8, and the reversed
    // one must bring it back. The 3 s step runs past the 2 s length, so both children finish
    // inside one step.
    for (Action* a : {static_cast<Action*>(seq.get()), static_cast<Action*>(seq->reverse())}) {
        a->startWithTarget(node.get());
        a->step(0.f);
        a->step(3.f);
        EXPECT_TRUE(a->isDone());
    }
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);

    // A clone does not share state with the original.
    RefPtr<Node> other(Node::create());
    // The original has already run to its end here, so the copy must begin from the settings and
    // not from the finished state. One second plays just its first child.
    RefPtr<Action> copy(seq->clone());
    copy->startWithTarget(other.get());
    copy->step(0.f);
    copy->step(1.f);
    EXPECT_EQ(other->getPosition(), Vec2(30, 40));
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));

    // A move to a fixed point does not know where it will begin, so it has no opposite. Callers
    // have to expect null from reverse.
    EXPECT_EQ(MoveTo::create(1.f, Vec2())->reverse(), nullptr);
}

TEST(Sequences, ChildFinishingMidFrameHandsOnTheRest) {
    Driver d(Sequence::create(MoveBy::create(1.f, Vec2(100, 0)), MoveBy::create(1.f, Vec2(0, 100)),
                              nullptr));
    d.start();
    // The second step crosses the boundary at 1 s: 0.25 s completes the first move and the other
    // 0.5 s must go to the second. If the rest were dropped, y would still be 0 after it.
    d.action->step(0.75f);
    d.action->step(0.75f);  // 1.5 s: the first is done and the second half way
    EXPECT_EQ(d.node->getPosition(), Vec2(100, 50));
    d.action->step(0.5f);
    EXPECT_TRUE(d.action->isDone());
    EXPECT_EQ(d.node->getPosition(), Vec2(100, 100));
}

TEST(Sequences, InstantsAtBoundariesFireOnceInOrder) {
    // The step sizes cover three ways to meet the boundary at 0.5 s: 0.1 reaches it with rounding
    // error, 0.25 hits it exactly, and 5 jumps over the whole sequence at once.
    for (float dt : {0.1f, 0.25f, 5.f}) {
        SCOPED_TRACE(dt);
        std::string log;
        // The letter is captured by value because the parameter is gone once mark returns. The log
        // is captured by reference, and it is declared before the driver so that it outlives the
        // action.
        auto mark = [&log](char c) { return CallFunc::create([&log, c] { log += c; }); };
        // Nesting on both sides and instants at the start, in the middle and the end.
        Driver d(Sequence::create(
            {mark('a'), DelayTime::create(0.5f),
             Sequence::create(mark('b'), Sequence::create(mark('c'), DelayTime::create(0.5f)),
                              nullptr),
             mark('d')}));
        d.start();
        EXPECT_EQ(log, "a");
        // One second at the smallest step needs about ten rounds, so 40 is a generous cap that
        // still ends the loop.
        for (int i = 0; i < 40 && !d.action->isDone(); ++i) {
            d.action->step(dt);
        }
        EXPECT_TRUE(d.action->isDone());
        EXPECT_EQ(log, "abcd");
    }
}

TEST(Sequences, InstantsFireWhenTheirTimeComes) {
    // The callback copies the frame counter at the moment it fires. The -1 stays if it never
    // fires.
    int at = -1;
    int frame = 0;
    Driver d(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { at = frame; }),
                              DelayTime::create(0.5f), nullptr));
    d.start();
    for (frame = 1; frame <= 4; ++frame) {
        d.action->step(0.25f);
    }
    // Two steps of 0.25 s reach the 0.5 s delay, so the call belongs to frame 2, not to the end of
    // the sequence.
    EXPECT_EQ(at, 2);
    EXPECT_TRUE(d.action->isDone());
}

TEST(Sequences, EmptyNullOrEndlessPartsAreRefused) {
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Sequence::create({DelayTime::create(1.f), nullptr}), nullptr);
    setLogSink([](const std::string&) {});
    // Makes a new endless action for each attempt. These calls compile, so the refusal has to
    // happen at run time: an endless child would give its parent no finite length, and a sequence
    // would never get past it.
    auto forever = [] { return RepeatForever::create(RotateBy::create(1.f, 90.f)); };
    EXPECT_EQ(Sequence::create(DelayTime::create(1.f), forever(), nullptr), nullptr);
    EXPECT_EQ(Spawn::create(forever(), DelayTime::create(1.f), nullptr), nullptr);
    EXPECT_EQ(Repeat::create(forever(), 2), nullptr);
    setLogSink(nullptr);
    // A lone action becomes a sequence of itself.
    Sequence* one = Sequence::create(MoveBy::create(1.f, Vec2(1, 0)));
    ASSERT_NE(one, nullptr);
    EXPECT_FLOAT_EQ(one->getDuration(), 1.f);
}

TEST(Spawns, RunTogetherAndLastAsLongAsTheLongest) {
    int calls = 0;
    Driver d(Spawn::create(MoveBy::create(1.f, Vec2(100, 0)), FadeOut::create(0.5f),
                           CallFunc::create([&] { ++calls; }), nullptr));
    // The driver stores a plain Action pointer, hence the cast. The length is the maximum of 1,
    // 0.5 and 0, not their sum.
    EXPECT_FLOAT_EQ(static_cast<FiniteTimeAction*>(d.action.get())->getDuration(), 1.f);
    d.start();
    d.advance(0.5f);
    EXPECT_EQ(d.node->getPositionX(), 50.f);
    // The shorter fade is over at this point, while the spawn still has half its time to go.
    EXPECT_EQ(d.node->getOpacity(), 0);
    d.advance(0.5f);
    EXPECT_TRUE(d.action->isDone());
    EXPECT_EQ(d.node->getPositionX(), 100.f);
    EXPECT_EQ(calls, 1);
}

TEST(Repeats, EveryPassEndsExactlyOnce) {
    int calls = 0;
    // Each pass takes 0.5 s, moves the node by 10 and makes its call at the very end, so calls
    // counts finished passes.
    auto make = [&] {
        return Repeat::create(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)),
                                               CallFunc::create([&] { ++calls; }), nullptr),
                              3);
    };
    {
        Driver d(make());
        d.start();
        // The step ends exactly on the boundary after pass two. That pass must count as finished
        // now, and the third must not have moved the node yet.
        d.action->step(1.f);  // two passes inside one step
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(d.node->getPositionX(), 20.f);
        d.action->step(0.25f);
        EXPECT_EQ(d.node->getPositionX(), 25.f);
        d.action->step(0.25f);
        EXPECT_TRUE(d.action->isDone());
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(d.node->getPositionX(), 30.f);
    }
    calls = 0;
    // With no duration, all four passes have to run inside the single zero-length step of start.
    Driver instant(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    instant.start();
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(instant.action->isDone());
}

TEST(Repeats, ForeverCarriesOvershootAndDoesNotDrift) {
    int calls = 0;
    Driver d(RepeatForever::create(
        Sequence::create(DelayTime::create(0.3f), CallFunc::create([&] { ++calls; }), nullptr)));
    d.start();
    // 0.125 s frames do not divide 0.3 s: without carrying the overshoot the
    // count would fall behind (one call per 0.375 s).
    for (int i = 0; i < 95; ++i) {  // 11.875 s
        d.action->step(0.125f);
    }
    // 11.875 / 0.3 = 39.58, so 39 passes are complete. At one call per 0.375 s there would be just
    // 31.
    EXPECT_EQ(calls, 39);
    EXPECT_FALSE(d.action->isDone());
}

TEST(Speeds, ScaleTheInnerTime) {
    // A factor of 2 makes the 1 s move finish after 0.5 s of outer time.
    Driver d(Speed::create(MoveBy::create(1.f, Vec2(100, 0)), 2.f));
    d.start();
    d.action->step(0.25f);
    EXPECT_EQ(d.node->getPositionX(), 50.f);
    d.action->step(0.25f);
    EXPECT_TRUE(d.action->isDone());
    EXPECT_EQ(d.node->getPositionX(), 100.f);
}

class ActionsOnStage : public tapband_test::EngineTest {
protected:
    // The base fixture comes first, since the scene needs its engine. One frame then passes, so
    // each test begins with a scene that is already running.
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
        step();
    }
    Scene* scene_ = nullptr;
};

TEST_F(ActionsOnStage, RunOnTheFrameClockAndEndExactly) {
    Node* n = Node::create();
    scene_->addChild(n);
    n->runAction(MoveTo::create(1.f, Vec2(60, 30)));
    step();  // the first frame shows the start
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    steps(60);
    EXPECT_EQ(n->getPosition(), Vec2(60, 30));
    // A finished action is taken off the node without any call from the test.
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsOnStage, RemoveSelfAtTheEndOfASequence) {
    Node* n = Node::create();
    scene_->addChild(n);
    bool called = false;
    n->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)),
                                  CallFunc::create([&] { called = true; }), RemoveSelf::create(),
                                  nullptr));
    // Ten frames are about 0.17 s, enough for the 0.1 s move and both instants. The node is
    // removed while its own sequence is running, so the checks afterwards ask the scene and do not
    // touch n.
    steps(10);
    EXPECT_TRUE(called);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(ActionsOnStage, NodeOffStageHoldsItsActionsUntilItEnters) {
    // Held by reference because the node has no parent until later.
    RefPtr<Node> n(Node::create());
    n->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
    // 40 frames are about 0.67 s, longer than the 0.5 s move. The node still has not moved, and
    // the action later plays in full once the node is on stage.
    steps(40);
    EXPECT_EQ(n->getPositionX(), 0.f);
    scene_->addChild(n.get());
    steps(40);
    EXPECT_EQ(n->getPositionX(), 10.f);
}
