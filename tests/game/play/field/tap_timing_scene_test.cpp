// Taps are judged at the instant the finger came down, not at the frame that
// handles them: taps scripted between frames, at 30 and 60 frames per second,
// land within a millisecond of where they were aimed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/play/field/GameMusicSheet.h"
#include "tests/game/play/field/playfield_fixture.h"

using namespace engine;
using game::GameMusicSheet;
using D = game::GameDefine;

namespace {

class TapTimingTest : public tapband_test::PlayfieldTest {};

TEST_F(TapTimingTest, TapsBetweenFramesAreJudgedAtTheirOwnInstant) {
    // Offsets from the note (tap music time - note time), a spread over every
    // window and the places inside a frame they fall on.
    const float offsets[] = {-0.283f, -0.1328f, -0.0499f, -0.0123f, 0.0047f,
                             0.0191f, 0.0337f,  0.0777f,  0.153f,   0.2675f};
    const int n = static_cast<int>(std::size(offsets));
    for (int fps : {30, 60}) {
        SCOPED_TRACE(fps);
        const double dt = 1.0 / fps;
        std::vector<Note> notes;
        for (int i = 0; i < n; ++i) {
            notes.push_back({2.f + 0.9f * static_cast<float>(i), i % 4});
        }
        notes.push_back({60.f, 0});
        install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY, 2, notes);
        auto* sheet = GameMusicSheet::create(0);
        ASSERT_NE(sheet, nullptr);
        sheet->setPosition(Vec2(kWidth / 2.f, kHeight / 2.f));
        scene->addChild(sheet, 0, 74);

        // The music runs on the engine clock, as the game scene's clock does
        // once locked on: music time 0 is `origin`.
        const int64_t origin = host().nextFrameMicros();
        scene->schedule(
            [&](float frameDt) {
                gs->setMusicTime(
                    static_cast<float>(static_cast<double>(clock_->nowMicros() - origin) / 1e6));
                sheet->update(frameDt);
            },
            "music");

        struct Tap {
            int64_t at;
            int pad;
            bool done = false;
        };
        std::vector<Tap> taps;
        for (int i = 0; i < n; ++i) {
            const double musicTime = notes[static_cast<size_t>(i)].time + offsets[i];
            taps.push_back({origin + static_cast<int64_t>(std::llround(musicTime * 1e6)), i % 4});
        }
        const float lastNote = notes[static_cast<size_t>(n - 1)].time;
        while (gs->getMusicTime() < lastNote + 0.5f) {
            const int64_t frameAt = host().nextFrameMicros();
            for (Tap& tap : taps) {
                if (!tap.done && tap.at <= frameAt) {
                    // Between frames, so judging at the frame would miss the aim.
                    EXPECT_GE(frameAt - tap.at, 2000) << "tap on pad " << tap.pad;
                    host().tap(sheet->convertToWorldSpace(sheet->getPadCenter(tap.pad)), 1, tap.at);
                    tap.done = true;
                }
            }
            step(dt);
        }

        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(offsets[i]);
            const game::GameStatus::S_NOTE_STATE* record = gs->getNote(i);
            ASSERT_NE(record, nullptr);
            ASSERT_TRUE(record->judged);
            EXPECT_NEAR(record->judgeTime - record->noteTime, offsets[i], 0.001f);
            const float o = offsets[i];
            const int expected = (o >= -0.15f && o <= 0.1f)  ? D::NOTE_RESULT_VERY_GOOD
                                 : (o >= -0.3f && o <= 0.2f) ? D::NOTE_RESULT_GOOD
                                                             : D::NOTE_RESULT_OK;
            EXPECT_EQ(record->result, expected);
        }
        scene->unschedule("music");
        scene->removeAllChildren();
    }
}

}  // namespace
