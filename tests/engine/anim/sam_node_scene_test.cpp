/*
 * Plays small animations through SamNode inside a running scene and checks the sprites it poses
 * and the callbacks it sends. The fixture registers pictures and an animation text in the shared
 * caches, so that nodes can be created by name. Frame steps then move the node's clock, which sets
 * the tracks and reports section ends to one shared recorder. The tests cover poses, looping,
 * pausing, leaving the stage, acting on the node from its own callback, and failures.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/anim/sam_cache.h"
#include "engine/anim/sam_node.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

// 10 fps; "once" is frames 0..3 (0.4 s), "again" frames 4..5 (0.2 s a pass).
const char* kAnim = R"({"format":"tapband-sam","version":1,"fps":10,"width":200,"height":100,
  "sections":[{"name":"once","from":0,"to":3},{"name":"again","from":4,"to":5}],
  "tracks":[
    {"image":"sam_node_a.png","keys":[{"frame":0,"x":0,"y":10,"alpha":0},
                                      {"frame":4,"x":40,"y":10,"alpha":200,"rot":90}]},
    {"image":"sam_node_framed.png","z":-1,"keys":[{"frame":2},{"frame":5,"sx":2}]}]})";

// Notes each section end and then runs an optional reaction. The entry is stored first, so it is
// kept even when the reaction starts another section or removes the node.
struct Recorder : SamListener {
    std::vector<std::pair<int, std::string>> ends;
    std::function<void(const std::string&)> then;
    void OnAnimSectionEnd(int id, const std::string& name) override {
        ends.emplace_back(id, name);
        if (then) {
            then(name);
        }
    }
};

// Puts an opaque white 4 x 4 picture into the texture cache under the given key, so a track can
// find it by name without a file on disk. EXPECT is used because ASSERT cannot return from a
// function that has a result.
Texture2D* makeTexture(const std::string& key) {
    std::vector<uint8_t> rgba(4 * 4 * 4, 255);
    Image image;
    EXPECT_TRUE(image.initWithRawData(rgba.data(), 4, 4));
    return TextureCache::getInstance()->addImage(image, key);
}

class SamNodeTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        makeTexture("sam_node_a.png");
        Texture2D* sheet = makeTexture("sam_node_sheet.png");
        // This name exists as a sprite frame, a 2 x 2 part of the sheet, and not as a texture. It
        // makes the second track go through the frame cache.
        SpriteFrameCache::getInstance()->addSpriteFrame(
            SpriteFrame::createWithTexture(sheet, Rect(0, 0, 2, 2)), "sam_node_framed.png");
        ASSERT_TRUE(SamCache::getInstance()->addFromString("test.sam", kAnim));
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
        step();
    }
    // The scene keeps the node alive, and the returned pointer is valid while the node stays
    // there. All nodes made here report to the same recorder and are told apart by id.
    SamNode* addNode(int id = 7) {
        SamNode* n = SamNode::create("test.sam", id, &listener_);
        EXPECT_NE(n, nullptr);
        scene_->addChild(n);
        return n;
    }
    Scene* scene_ = nullptr;
    Recorder listener_;
};

}  // namespace

TEST_F(SamNodeTest, PosesTracksFromTheFrameClock) {
    SamNode* n = addNode();
    EXPECT_EQ(n->getContentSize(), Size(200, 100));
    ASSERT_EQ(n->getTrackCount(), 2u);
    Sprite* a = n->getTrackSprite(1);  // z 0 draws after the z -1 track
    Sprite* framed = n->getTrackSprite(0);
    // Getting the sheet's texture shows that the picture was found as a sprite frame.
    EXPECT_EQ(framed->getTexture(),
              TextureCache::getInstance()->textureForKey("sam_node_sheet.png"));
    EXPECT_FALSE(a->isVisible());  // nothing shows before a section plays

    ASSERT_TRUE(n->playSection("once", false));
    EXPECT_TRUE(a->isVisible());
    // The first key of this track is at frame 2, so it stays hidden at frame 0, while the other
    // track is already shown with alpha 0.
    EXPECT_FALSE(framed->isVisible());
    steps(12, 1.0 / 60.0);  // 0.2 s: frame 2
    EXPECT_EQ(n->getCurrentFrame(), 2);
    // Frame 2 is half way between the keys at 0 and 4, so x is 20, alpha 100 and rotation 45.
    EXPECT_FLOAT_EQ(a->getPositionX(), 20.f);
    EXPECT_EQ(a->getOpacity(), 100);
    EXPECT_FLOAT_EQ(a->getRotation(), 45.f);
    EXPECT_TRUE(framed->isVisible());
    // Opacity cascades: fading the node fades its tracks.
    n->setOpacity(128);
    // 100 * 128 / 255 is about 50.2, shown as 50. The sprite's own opacity stays 100.
    EXPECT_EQ(a->getDisplayedOpacity(), 50);
}

TEST_F(SamNodeTest, SectionEndsReachTheListenerOncePerPass) {
    SamNode* n = addNode(7);
    n->playSection("once", false);
    steps(30, 1.0 / 60.0);
    // Comparing the whole list checks the id, the name and that no second end arrived in the 0.1 s
    // after the section finished.
    EXPECT_EQ(listener_.ends, (std::vector<std::pair<int, std::string>>{{7, "once"}}));
    EXPECT_FALSE(n->isPlaying());
    EXPECT_EQ(n->getCurrentFrame(), 3);  // holds the last frame

    listener_.ends.clear();
    n->playSection("again", true);
    steps(60, 1.0 / 60.0);  // 1 s: five passes of 0.2 s
    EXPECT_EQ(listener_.ends.size(), 5u);
    EXPECT_TRUE(n->isPlaying());
}

TEST_F(SamNodeTest, PauseSpeedAndNodePauseControlTime) {
    SamNode* n = addNode();
    n->playSection("again", true);
    n->pause();
    EXPECT_FALSE(n->isPlaying());
    // One second would give five passes if the pause did not hold.
    steps(60);
    EXPECT_TRUE(listener_.ends.empty());
    n->resume();
    n->setSpeedFactor(2.f);
    steps(30);  // 0.5 s at double speed: five passes
    EXPECT_EQ(listener_.ends.size(), 5u);
    // Pausing the node's schedules (as a leaving scene does) stops its clock too.
    n->pauseSchedulerAndActions();
    steps(60);
    EXPECT_EQ(listener_.ends.size(), 5u);
    n->resumeSchedulerAndActions();
    // Off stage nothing runs; put back after a cleanup, it plays on.
    RefPtr<SamNode> keep(n);
    // The extra reference in keep is needed here, because removal drops the one held by the scene.
    n->removeFromParent();
    steps(60);
    EXPECT_EQ(listener_.ends.size(), 5u);
    scene_->addChild(n);
    // The half pass keeps the check away from a boundary, where rounding could change the count.
    steps(9);  // 0.15 s at double speed: one pass and a half
    EXPECT_EQ(listener_.ends.size(), 6u);
}

TEST_F(SamNodeTest, ListenerMayChainOrRemoveFromTheCallback) {
    SamNode* n = addNode();
    // Starts the next section while the node is still reporting the end of the last one. The new
    // section must survive the return from the callback.
    listener_.then = [n](const std::string& name) {
        if (name == "once") {
            n->playSection("again", true);
        }
    };
    n->playSection("once", false);
    steps(30);
    EXPECT_EQ(n->getCurrentSectionName(), "again");
    EXPECT_TRUE(n->isPlaying());

    // Replaces the reaction while "again" is looping, so the next pass end removes the node in the
    // middle of its own update. Afterwards only the scene is asked, as n may be gone.
    listener_.then = [n](const std::string&) { n->removeFromParent(); };
    steps(30);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(SamNodeTest, MissingPicturesLeaveBlankTracksButTheTimelineRuns) {
    ASSERT_TRUE(SamCache::getInstance()->addFromString(
        "blank.sam", R"({"format":"tapband-sam","version":1,"fps":10,"width":10,"height":10,
        "sections":[{"name":"s","from":0,"to":1}],
        "tracks":[{"image":"sam_node_nowhere.png","keys":[{"frame":0},{"frame":1}]}]})"));
    std::string logged;
    setLogSink([&](const std::string& line) { logged += line; });
    SamNode* n = SamNode::create("blank.sam", 1, &listener_);
    // Reset before the ASSERT below, which may leave the test early and would otherwise leave the
    // sink pointing at the local string.
    setLogSink(nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_NE(logged.find("sam_node_nowhere.png"), std::string::npos);
    scene_->addChild(n);
    n->playSection("s");
    // 20 frames are about 0.33 s, enough for one pass of the 0.2 s section and too short for a
    // second.
    steps(20);
    EXPECT_EQ(listener_.ends.size(), 1u);
}

TEST_F(SamNodeTest, UnknownFilesAndSectionsFail) {
    setLogSink([](const std::string&) {});
    EXPECT_EQ(SamNode::create("no_such_file.sam", 1, &listener_), nullptr);
    SamNode* n = addNode();
    EXPECT_FALSE(n->hasSection("nope"));
    EXPECT_TRUE(n->hasSection("once"));
    EXPECT_FALSE(n->playSection("nope"));
    setLogSink(nullptr);
    EXPECT_FALSE(n->isPlaying());
}
