/*
 * Tests the layers below the animation node without drawing anything: the parser, the evaluation
 * of one track at a frame, the timeline that turns time into frames and section ends, and the
 * cache that loads files by name. Most tests build their input with doc from a small valid
 * document and vary one piece of it. The timeline and cache groups have fixtures that collect
 * callbacks and log lines for checking. The cache is shared by the whole process, so its test
 * unloads what it loaded.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/sam_cache.h"
#include "engine/anim/sam_data.h"
#include "engine/anim/sam_timeline.h"
#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

using namespace engine;

namespace {

// A valid document; cases below replace one piece of it.
std::string doc(const std::string& sections, const std::string& tracks,
                const std::string& head = R"("format":"tapband-sam","version":1,"fps":10,)"
                                          R"("width":100,"height":50)") {
    // The pieces are joined as plain text without any check, which lets a case pass in broken
    // ones. The default head gives 10 fps and a stage of 100 x 50, and the expected times and
    // positions below depend on it.
    return "{" + head + R"(,"sections":)" + sections + R"(,"tracks":)" + tracks + "}";
}

const char* kSections = R"([{"name":"intro","from":0,"to":9},{"name":"loop","from":10,"to":11}])";
// The tracks are deliberately not in drawing order: b and c share z 2, while a has no z and must
// still come out first. Only a.png has several keys, each with a different ease, so it serves the
// interpolation test, and c.png has a single key away from frame 0.
const char* kTracks = R"([{"image":"b.png","z":2,"keys":[{"frame":0}]},)"
                      R"({"image":"a.png","keys":[{"frame":0,"x":0,"alpha":0,"ease":"in"},)"
                      R"({"frame":10,"x":100,"alpha":200,"ease":"step"},{"frame":20,"x":50}]},)"
                      R"({"image":"c.png","z":2,"keys":[{"frame":3}]}])";

// Reserves the full length up front, because the nesting cases build texts of several megabytes.
std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

}  // namespace

TEST(SamParser, ReadsAValidFile) {
    std::string error;
    auto anim = parseSamAnimation(doc(kSections, kTracks), &error);
    ASSERT_NE(anim, nullptr) << error;
    EXPECT_EQ(anim->fps, 10.f);
    EXPECT_EQ(anim->width, 100.f);
    ASSERT_EQ(anim->sections.size(), 2u);
    ASSERT_NE(anim->findSection("loop"), nullptr);
    // Frames 10 and 11 both count, so the result is 11 - 10 + 1 = 2.
    EXPECT_EQ(anim->findSection("loop")->frameCount(), 2);
    EXPECT_EQ(anim->findSection("missing"), nullptr);
    // Drawing order: by z, then file order.
    ASSERT_EQ(anim->tracks.size(), 3u);
    EXPECT_EQ(anim->tracks[0].image, "a.png");
    EXPECT_EQ(anim->tracks[1].image, "b.png");
    EXPECT_EQ(anim->tracks[2].image, "c.png");
    // Defaults: stage centre, unit scale, no rotation, opaque.
    const SamKey& k = anim->tracks[1].keys[0];
    // The key names only its frame, so the centre comes from the stage: 100 / 2 and 50 / 2.
    EXPECT_EQ(k.x, 50.f);
    EXPECT_EQ(k.y, 25.f);
    EXPECT_EQ(k.sx, 1.f);
    EXPECT_EQ(k.rot, 0.f);
    EXPECT_EQ(k.alpha, 255.f);
    EXPECT_EQ(k.ease, SamEase::Linear);
}

TEST(SamParser, RejectsInvalidFilesWithAReason) {
    // Opens and closes 2000 arrays correctly, so the text is well formed and has to be refused for
    // its depth.
    const std::string deep = std::string(2000, '[') + std::string(2000, ']');
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"empty", ""},
        {"not json", "{format"},
        {"trailing data", doc(kSections, kTracks) + "{}"},
        {"deep nesting", deep},
        // Objects nest as deeply as arrays; half a million levels used to
        // overflow the stack.
        {"deep object nesting", repeat("{\"a\":", 500000) + "1" + std::string(500000, '}')},
        {"deep mixed nesting", repeat("[{\"a\":", 100000) + "1" + repeat("}]", 100000)},
        {"array root", "[]"},
        {"wrong format",
         doc("[]", "[]", R"("format":"other","version":1,"fps":10,"width":1,"height":1)")},
        {"wrong version",
         doc("[]", "[]", R"("format":"tapband-sam","version":2,"fps":10,"width":1,"height":1)")},
        {"zero fps",
         doc("[]", "[]", R"("format":"tapband-sam","version":1,"fps":0,"width":1,"height":1)")},
        {"overflowing number",
         doc("[]", "[]", R"("format":"tapband-sam","version":1,"fps":1e999,"width":1,"height":1)")},
        {"missing height",
         doc("[]", "[]", R"("format":"tapband-sam","version":1,"fps":1,"width":1)")},
        {"unknown top field",
         "{" + std::string(R"("format":"tapband-sam","version":1,"fps":1,"width":1,"height":1,)") +
             R"("sections":[],"tracks":[],"extra":1})"},
        {"section from after to", doc(R"([{"name":"s","from":5,"to":4}])", "[]")},
        {"duplicate section",
         doc(R"([{"name":"s","from":0,"to":1},{"name":"s","from":2,"to":3}])", "[]")},
        {"fractional frame", doc(R"([{"name":"s","from":0.5,"to":4}])", "[]")},
        {"frame beyond limit", doc(R"([{"name":"s","from":0,"to":1000001}])", "[]")},
        {"negative frame", doc("[]", R"([{"image":"a.png","keys":[{"frame":-1}]}])")},
        {"no keys", doc("[]", R"([{"image":"a.png","keys":[]}])")},
        {"keys out of order", doc("[]", R"([{"image":"a.png","keys":[{"frame":3},{"frame":3}]}])")},
        {"unknown ease", doc("[]", R"([{"image":"a.png","keys":[{"frame":0,"ease":"wobble"}]}])")},
        {"alpha out of range",
         doc("[]", R"([{"image":"a.png","keys":[{"frame":0,"alpha":300}]}])")},
        {"string where number", doc("[]", R"([{"image":"a.png","keys":[{"frame":"0"}]}])")},
        {"unknown key field", doc("[]", R"([{"image":"a.png","keys":[{"frame":0,"skew":1}]}])")},
        {"climbing picture path", doc("[]", R"([{"image":"../x.png","keys":[{"frame":0}]}])")},
        {"absolute picture path", doc("[]", R"([{"image":"/etc/x.png","keys":[{"frame":0}]}])")},
        {"empty picture name", doc("[]", R"([{"image":"","keys":[{"frame":0}]}])")},
    };
    for (const auto& [name, text] : bad) {
        SCOPED_TRACE(name);
        // A new string for each case, so a message left from the one before cannot satisfy the
        // check below.
        std::string error;
        EXPECT_EQ(parseSamAnimation(text, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

TEST(SamParser, EnforcesTheTrackAndKeyLimits) {
    std::string tracks = "[";
    // The <= builds one track more than the limit allows. Each track is valid by itself.
    for (size_t i = 0; i <= SamLimits::kMaxTracks; ++i) {
        tracks += std::string(i ? "," : "") + R"({"image":"a.png","keys":[{"frame":0}]})";
    }
    tracks += "]";
    EXPECT_EQ(parseSamAnimation(doc("[]", tracks)), nullptr);

    std::string keys;
    for (size_t i = 0; i <= SamLimits::kMaxKeys; ++i) {
        // Frames count up from 0, so the keys are in the required order. Again there is one more
        // than the limit.
        keys += (i ? "," : "") + std::string(R"({"frame":)") + std::to_string(i) + "}";
    }
    EXPECT_EQ(parseSamAnimation(doc("[]", R"([{"image":"a.png","keys":[)" + keys + "]}]")),
              nullptr);
}

TEST(SamTrackEvaluation, InterpolatesWithTheEarlierKeysEase) {
    auto anim = parseSamAnimation(doc(kSections, kTracks));
    ASSERT_NE(anim, nullptr);
    // Sorted to the front because it has the lowest z.
    const SamTrack& t = anim->tracks[0];  // a.png: 0 -> 10 "in", 10 -> 20 "step"
    struct Case {
        float frame;
        bool visible;
        float x;
        float alpha;
    };
    // With "in", frame 5 gives 0.5 squared = 0.25, so x is 25 and alpha 50. With "step", frame 15
    // still shows the values of the key at 10. Frame 20 is the last key, whose alpha falls back to
    // 255, and past it the track is hidden.
    const std::vector<Case> cases = {
        {0, true, 0, 0},      {5, true, 25, 50},   {10, true, 100, 200},
        {15, true, 100, 200}, {20, true, 50, 255}, {21, false, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        SamTrackState s = evaluateSamTrack(t, c.frame);
        EXPECT_EQ(s.visible, c.visible);
        // A hidden track promises nothing about its other values, so the numbers in the last row
        // are not compared.
        if (c.visible) {
            EXPECT_FLOAT_EQ(s.x, c.x);
            EXPECT_FLOAT_EQ(s.alpha, c.alpha);
        }
    }
    // A single-key track shows only on its frame.
    const SamTrack& single = anim->tracks[2];
    EXPECT_FALSE(evaluateSamTrack(single, 2).visible);
    EXPECT_TRUE(evaluateSamTrack(single, 3).visible);
    EXPECT_FALSE(evaluateSamTrack(single, 4).visible);
}

TEST(SamTrackEvaluation, EasesAtTheEndsAndMiddle) {
    // Step is left out here and checked just short of the end instead, where it must still return
    // 0.
    for (SamEase e : {SamEase::Linear, SamEase::In, SamEase::Out, SamEase::InOut}) {
        EXPECT_EQ(samEase(e, 0.f), 0.f);
        EXPECT_EQ(samEase(e, 1.f), 1.f);
    }
    // In squares the time, Out mirrors that as 1 - 0.5 * 0.5 = 0.75, and InOut is 2 * 0.25 * 0.25
    // = 0.125 in its first half.
    EXPECT_FLOAT_EQ(samEase(SamEase::In, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(samEase(SamEase::Out, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(samEase(SamEase::InOut, 0.25f), 0.125f);
    EXPECT_EQ(samEase(SamEase::Step, 0.99f), 0.f);
}

// Gives each test a new timeline over the valid document and gathers the reported section ends in
// order.
class SamTimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::shared_ptr<const SamAnimation> anim = parseSamAnimation(doc(kSections, kTracks));
        ASSERT_NE(anim, nullptr);
        timeline_ = std::make_unique<SamTimeline>(anim);
    }
    // Several small steps can be asked for in one call, since a sum of steps and one long step may
    // cross different boundaries.
    void advance(float dt, int times = 1) {
        for (int i = 0; i < times; ++i) {
            timeline_->advance(dt, [this](const std::string& s) { ends_.push_back(s); });
        }
    }
    std::unique_ptr<SamTimeline> timeline_;
    std::vector<std::string> ends_;
};

TEST_F(SamTimelineTest, PlainSectionEndsOnceAfterItsLastFrameAndHolds) {
    // An unknown name is refused and leaves the timeline stopped.
    EXPECT_FALSE(timeline_->play("nope", false));
    EXPECT_FALSE(timeline_->isPlaying());
    ASSERT_TRUE(timeline_->play("intro", false));  // frames 0..9 at 10 fps
    EXPECT_EQ(timeline_->currentFrame(), 0);
    advance(0.05f);
    EXPECT_EQ(timeline_->currentFrame(), 0);
    advance(0.05f);
    EXPECT_EQ(timeline_->currentFrame(), 1);
    // 0.1 s has already passed, and 17 steps of 0.05 s bring it to 0.95 s, which is position 9.5
    // and so still frame 9.
    advance(0.05f, 17);  // 0.95 s: the last frame shows, no end yet
    EXPECT_EQ(timeline_->currentFrame(), 9);
    EXPECT_TRUE(ends_.empty());
    // The end is due on this step, even though 0.05 has no exact binary form and twenty of them
    // need not add up to exactly 1.
    advance(0.05f);  // 1.0 s: frame 9 has had its period
    EXPECT_EQ(ends_, std::vector<std::string>{"intro"});
    EXPECT_FALSE(timeline_->isPlaying());
    // Three more seconds must neither report the end again nor move the frame.
    advance(1.f, 3);
    EXPECT_EQ(ends_.size(), 1u);
    EXPECT_EQ(timeline_->currentFrame(), 9);
}

TEST_F(SamTimelineTest, LoopEndsAtEveryWrapPauseAndSpeed) {
    ASSERT_TRUE(timeline_->play("loop", true));  // frames 10, 11: 0.2 s a pass
    advance(0.1f);
    EXPECT_EQ(timeline_->currentFrame(), 11);
    advance(0.1f);
    EXPECT_EQ(ends_.size(), 1u);
    // The wrap goes back to the section's first frame, 10, not to frame 0 of the file.
    EXPECT_EQ(timeline_->currentFrame(), 10);
    timeline_->pause();
    // Without the pause, 5 s would bring 25 more wraps.
    advance(5.f);
    EXPECT_EQ(ends_.size(), 1u);
    timeline_->resume();
    timeline_->setSpeedFactor(4.f);
    // At factor 4 this single step crosses two boundaries, and each one must be reported
    // separately.
    advance(0.1f);  // 0.4 s of animation: two more wraps
    EXPECT_EQ(ends_.size(), 3u);
    EXPECT_TRUE(timeline_->isPlaying());
}

TEST_F(SamTimelineTest, SectionStartedFromTheEndCallbackStartsFresh) {
    ASSERT_TRUE(timeline_->play("intro", false));
    int ends = 0;
    // The callback calls play while advance is still running, so advance must not go on with the
    // old section afterwards. If the 2 s left of this step were passed on, "loop" would wrap ten
    // times and ends would reach 11.
    timeline_->advance(3.f, [&](const std::string& s) {
        ++ends;
        if (s == "intro") {
            timeline_->play("loop", true);
        }
    });
    // The rest of the long step is dropped: "loop" shows its first frame.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(timeline_->currentSection(), "loop");
    EXPECT_EQ(timeline_->currentFrame(), 10);
    EXPECT_TRUE(timeline_->isPlaying());
}

class SamCacheTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps test runs at the same time apart. The search path
    // points to that folder alone, and remembered lookups are dropped so that earlier results do
    // not count.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("sam_cache_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        FileUtils::getInstance()->setSearchPaths({dir_.string()});
        FileUtils::getInstance()->purgeCachedEntries();
        setLogSink([this](const std::string& line) { log_ += line + "\n"; });
    }
    // The sink captures this fixture, so it is reset before the fixture goes away.
    void TearDown() override {
        setLogSink(nullptr);
        std::filesystem::remove_all(dir_);
    }
    // The temporary stream is closed at the end of its statement, so the file is complete before
    // anything reads it. The purge makes the next lookup see it even if the name was missing
    // before.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        FileUtils::getInstance()->purgeCachedEntries();
    }
    std::filesystem::path dir_;
    std::string log_;
};

TEST_F(SamCacheTest, LoadsOnceAndSharesUntilUnloaded) {
    write("a.sam", doc(kSections, kTracks));
    SamCache* cache = SamCache::getInstance();
    // get only looks in the cache and does not load, so the file on disk makes no difference yet.
    EXPECT_EQ(cache->get("a.sam"), nullptr);
    ASSERT_TRUE(cache->load("a.sam"));
    auto first = cache->get("a.sam");
    ASSERT_NE(first, nullptr);
    // Parsed once: a changed file is not read again while cached.
    write("a.sam", "garbage");
    // Loading again succeeds without parsing: the file now holds garbage, which would fail if it
    // were read.
    EXPECT_TRUE(cache->load("a.sam"));
    EXPECT_EQ(cache->get("a.sam"), first);
    cache->unload("a.sam");
    EXPECT_FALSE(cache->isLoaded("a.sam"));
    EXPECT_EQ(first->sections.size(), 2u);  // holders keep their copy
}

TEST_F(SamCacheTest, MissingOrInvalidFilesFailWithALogLine) {
    SamCache* cache = SamCache::getInstance();
    EXPECT_FALSE(cache->load("missing.sam"));
    // Well-formed JSON whose section ends before it starts, so the failure comes from the parser's
    // own rules and not from a missing file.
    write("bad.sam", doc(R"([{"name":"s","from":5,"to":4}])", "[]"));
    EXPECT_FALSE(cache->load("bad.sam"));
    EXPECT_FALSE(cache->isLoaded("bad.sam"));
    // Each failure must name its file in the log, since load itself returns just false.
    EXPECT_NE(log_.find("missing.sam"), std::string::npos);
    EXPECT_NE(log_.find("bad.sam"), std::string::npos);
}
