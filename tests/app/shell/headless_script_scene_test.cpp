// Scripts run on the headless host: waits follow the running scene and its
// named nodes, failures name the line and what was running, and input
// arrives frame by frame as the commands say.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/HeadlessScript.h"
#include "engine/director/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "tests/support/scene_script.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Scene;
using engine::Vec2;

// Runs scripts inside the test process, against scenes built by hand on the headless host, and
// counts frames to see when each command acted. A test puts a named scene on the Director, steps
// once so that it is running, and passes script text to the fixture's run, which returns the exit
// code and the captured stderr. Changes in the middle of a script come from a frame hook on the
// host, since the test itself is blocked while the script runs. InputLog is a layer that turns
// touches and keys into text stamped with the host's frame count, so order and timing can be
// compared in one list.
Scene* namedScene(const char* name) {
    Scene* s = Scene::create();
    s->setName(name);
    return s;
}

Node* namedNode(const char* name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

// Every touch and key as "what@frame(x,y)".
class InputLog : public engine::Layer {
public:
    // The host is set before input is switched on, because each callback reads the frame count
    // through it. The layer is autoreleased, so the scene it is added to keeps it alive.
    static InputLog* create(engine::HeadlessHost* host) {
        auto* l = new InputLog();
        l->init();
        l->host_ = host;
        l->setTouchMode(engine::TouchMode::ONE_BY_ONE);
        l->setTouchEnabled(true);
        l->setKeypadEnabled(true);
        l->autorelease();
        return l;
    }
    bool onTouchBegan(engine::Touch* t, engine::Event*) override {
        note("down", t);
        // Claims the touch, so that its moves and its end are reported to this layer too.
        return true;
    }
    void onTouchMoved(engine::Touch* t, engine::Event*) override { note("move", t); }
    void onTouchEnded(engine::Touch* t, engine::Event*) override { note("up", t); }
    void keyBackClicked() override { events.push_back("back@" + frame()); }
    void keyMenuClicked() override { events.push_back("menu@" + frame()); }

    std::vector<std::string> events;

private:
    // Read at the moment of the event, so two events that share a number had no frame counted
    // between them.
    std::string frame() const { return std::to_string(host_->frameCount()); }
    // Adding 0.5 and cutting off rounds to the nearest whole point for coordinates from zero up.
    // The trip through the view may give 19.9999, which becomes 20.4999 and then 20.
    void note(const char* what, engine::Touch* t) {
        const Vec2 p = t->getLocation();
        events.push_back(std::string(what) + "@" + frame() + "(" +
                         std::to_string(static_cast<int>(p.x + 0.5f)) + "," +
                         std::to_string(static_cast<int>(p.y + 0.5f)) + ")");
    }
    // Borrowed from the fixture, not owned. It must be set before the first event arrives.
    engine::HeadlessHost* host_ = nullptr;
};

// Each call to run parses into a new HeadlessScript, so no commands carry over, while the host,
// the Director and the frame count go on from one call to the next.
class HeadlessScriptRunTest : public tapband_test::SceneTest {
protected:
    // Runs a script; the exit code, with what it printed in err.
    int run(const std::string& text, std::string* err = nullptr) {
        HeadlessScript script;
        std::string error;
        EXPECT_TRUE(script.parse(text, &error)) << error;
        // The capture covers the run alone and is closed before the return, so what it holds is
        // what the commands printed.
        testing::internal::CaptureStderr();
        const int rc = script.run(host());
        const std::string printed = testing::internal::GetCapturedStderr();
        if (err) {
            *err = printed;
        }
        return rc;
    }
};

// Builds a tree in which the order of adding differs from the z order, with one hidden parent, one
// hidden named node and one visible parent without a name.
TEST_F(HeadlessScriptRunTest, DialogsAreTheVisibleNamedNodesInTreeOrder) {
    Scene* scene = namedScene("First");
    Director::getInstance()->runWithScene(scene);
    step();
    Node* hiddenParent = Node::create();  // unnamed: not listed, but hides its children
    hiddenParent->addChild(namedNode("UnderHidden"));
    hiddenParent->setVisible(false);
    Node* plainParent = Node::create();
    plainParent->addChild(namedNode("Inner"));
    Node* hiddenSelf = namedNode("HiddenSelf");
    hiddenSelf->setVisible(false);
    // Added first but with the highest z, so it has to come out last.
    scene->addChild(namedNode("Top"), 5);
    scene->addChild(plainParent, 1);
    scene->addChild(hiddenParent, 2);
    scene->addChild(hiddenSelf, 3);
    Node* outer = namedNode("Outer");
    outer->addChild(namedNode("Nested"));
    scene->addChild(outer, 4);

    // By z: 1 gives Inner through its unnamed parent, 2 and 3 are hidden, 4 gives Outer and then
    // its child Nested, 5 gives Top. No frame has run since the nodes were added, so the order
    // must not depend on one.
    EXPECT_EQ(HeadlessScript::visibleDialogs(),
              (std::vector<std::string>{"Inner", "Outer", "Nested", "Top"}));
    // The last line shows that the scene's own name does not count as a dialog.
    EXPECT_EQ(run("expect-scene First\nexpect-dialog Nested\nexpect-no-dialog UnderHidden\n"
                  "expect-no-dialog HiddenSelf\nexpect-no-dialog First\n"),
              0);
}

TEST_F(HeadlessScriptRunTest, WaitsFollowTheGameFrameByFrame) {
    Director::getInstance()->runWithScene(namedScene("First"));
    step();
    const long start = host().frameCount();
    Node* popup = namedNode("Popup");
    // The popup belongs to no scene until the hook adds it frames later, so the test holds its own
    // reference until the end.
    popup->retain();
    // The hook gets the number of the frame being run, one less than the count after it. It refers
    // to popup and start in this test, so it has to be taken off before they go.
    host().setFrameHook([&](long frame) {
        if (frame == start + 5) {
            Scene* second = namedScene("Second");
            second->addChild(popup);
            Director::getInstance()->replaceScene(second);
        } else if (frame == start + 12) {
            popup->setVisible(false);
        }
    });
    std::string err;
    // The limit of 0 on the third line still succeeds, because the popup is already there when the
    // wait first looks. The popup is hidden in frame start + 12, so the next look comes at a count
    // of start + 13, and the last command adds 3.
    EXPECT_EQ(run("wait-scene Second 20\n"
                  "log reached\n"
                  "wait-dialog Popup 0\n"
                  "wait-no-dialog Popup 20\n"
                  "frames 3\n",
                  &err),
              0)
        << err;
    // A wait looks before each frame, so it ends on the frame that made the change.
    EXPECT_EQ(host().frameCount(), start + 13 + 3);
    // The whole of stderr is compared, so waits that are met print nothing.
    EXPECT_EQ(err, "tapband: log (line 2): reached\n");
    // The hook goes first because it still uses the popup, whose reference is given back next.
    host().setFrameHook(nullptr);
    popup->release();
}

TEST_F(HeadlessScriptRunTest, AFailedCheckStopsTheScriptAndSaysWhatWasRunning) {
    Scene* scene = namedScene("Second");
    Director::getInstance()->runWithScene(scene);
    step();
    scene->addChild(namedNode("Popup"));
    struct Case {
        const char* script;
        const char* message;
        long frames;  // how many frames ran before the failure
    };
    // The first case runs 2 frames and then all 7 of the wait, 9 in total, and never starts the
    // 50. Failures about dialogs also list the visible ones, while those about scenes give just
    // the running scene. A failed expect costs no frame.
    const std::vector<Case> cases = {
        {"frames 2\nwait-scene MusicSelectScene 7\nframes 50\n",
         "tapband: script line 2: wait-scene MusicSelectScene: not reached in 7 frames (running: "
         "Second)\n",
         9},
        {"wait-dialog Other 3\n",
         "tapband: script line 1: wait-dialog Other: not shown in 3 frames (running: Second; "
         "dialogs: Popup)\n",
         3},
        {"\nwait-no-dialog Popup 4\n",
         "tapband: script line 2: wait-no-dialog Popup: still shown after 4 frames (running: "
         "Second; dialogs: Popup)\n",
         4},
        {"expect-scene TitleScene\nframes 5\n",
         "tapband: script line 1: expect-scene TitleScene: running: Second\n", 0},
        {"expect-dialog Other\n",
         "tapband: script line 1: expect-dialog Other: not shown (running: Second; dialogs: "
         "Popup)\n",
         0},
        {"# c\nexpect-no-dialog Popup\n",
         "tapband: script line 2: expect-no-dialog Popup: shown (running: Second; dialogs: "
         "Popup)\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The cases share one host and one scene, so frames are counted from here for each. No
        // script in the table changes the scene.
        const long before = host().frameCount();
        std::string err;
        EXPECT_EQ(run(c.script, &err), HeadlessScript::EXIT_SCRIPT_FAILED);
        // An exact match, so nothing after the failing line may have printed anything.
        EXPECT_EQ(err, c.message);
        EXPECT_EQ(host().frameCount() - before, c.frames);
    }
}

// A run that skips only actions returns -1, which is distinct from both success and a script
// failure. A skipped check turns it into a failure, since its question was never answered.
TEST_F(HeadlessScriptRunTest, WhenTheGameEndsTheRestIsSkippedUnlessItChecksSomething) {
    Director::getInstance()->runWithScene(namedScene("First"));
    step();
    const long start = host().frameCount();
    host().setFrameHook([start](long frame) {
        // This is the third frame of the ten, so the count stops at start + 3 and the other seven
        // are not run.
        if (frame == start + 2) {
            Director::getInstance()->end();
        }
    });
    std::string err;
    EXPECT_EQ(run("frames 10\nlog never\ntap 1 1\n", &err), -1);
    EXPECT_EQ(err, "tapband: script line 2: the game ended; the rest is skipped\n");
    EXPECT_EQ(host().frameCount(), start + 3);

    // The Director has already ended from the run above. The frames line passes without a message,
    // and the expect-scene after it fails although First was the last scene running.
    EXPECT_EQ(run("frames 1\nexpect-scene First\n", &err), HeadlessScript::EXIT_SCRIPT_FAILED);
    EXPECT_EQ(err,
              "tapband: script line 2: expect-scene First: the game ended before this line "
              "(last running: First)\n");
    host().setFrameHook(nullptr);
}

TEST_F(HeadlessScriptRunTest, InputArrivesFrameByFrameInDesignPoints) {
    // A window twice the design size: points go through the view both ways.
    useView(768.f, 1366.f, 384.f, 683.f, engine::ResolutionPolicy::SHOW_ALL);
    Scene* scene = namedScene("First");
    Director::getInstance()->runWithScene(scene);
    step();
    // The layer joins the running scene and gets one frame before the script starts, so it is in
    // place for the first touch.
    InputLog* input = InputLog::create(&host());
    scene->addChild(input);
    step();
    const long f = host().frameCount();
    // Builds an expected entry from a frame counted from f. With f at 3, at("move", 2, "(10,20)")
    // gives "move@5(10,20)".
    auto at = [f](const char* what, long frame, const char* point = "") {
        return std::string(what) + "@" + std::to_string(f + frame) + point;
    };
    const int64_t clockBefore = host().clock().nowMicros();
    ASSERT_EQ(run("tap 10 20\n"
                  "drag 0 0 30 60 3\n"
                  "hold 5 6 4\n"
                  "key back\n"
                  "key menu\n"),
              0);
    // The drag covers a third of its way per frame: (10,20), (20,40), (30,60). Its up shares frame
    // 4 with the last move, and one more frame runs before the next command. The hold goes down at
    // 5 and up 4 frames later at 9, and each key takes one frame.
    EXPECT_EQ(input->events, (std::vector<std::string>{
                                 at("down", 0, "(10,20)"),
                                 at("up", 0, "(10,20)"),
                                 // tap ran one frame; the drag moves once per frame
                                 at("down", 1, "(0,0)"),
                                 at("move", 2, "(10,20)"),
                                 at("move", 3, "(20,40)"),
                                 at("move", 4, "(30,60)"),
                                 at("up", 4, "(30,60)"),
                                 at("down", 5, "(5,6)"),
                                 at("up", 9, "(5,6)"),
                                 at("back", 10),
                                 at("menu", 11),
                             }));
    // The frames add up as 1 for the tap, 3 + 1 for the drag, 4 + 1 for the hold and 1 for each
    // key, 12 in all.
    EXPECT_EQ(host().frameCount(), f + 12);

    // The clock jumps by the time away, then one frame runs.
    const int64_t beforeBackground = host().clock().nowMicros();
    EXPECT_GT(beforeBackground, clockBefore);
    ASSERT_EQ(run("background 301.5\n"), 0);
    // In microseconds: 301.5 seconds are 301,500,000, and a single frame of a sixtieth of a second
    // adds 16,667. The time away is therefore not played out frame by frame.
    EXPECT_EQ(host().clock().nowMicros() - beforeBackground, 301'500'000 + 16'667);
}

}  // namespace
