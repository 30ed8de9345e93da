/*
 * Writes the image and animation files that scene tests load, each group of pictures through its
 * own method. Constructing the object redirects file lookup to its temporary folder, so it has to
 * exist before the code under test asks for a picture. Tests call just the groups they need, and
 * what they leave out is missing on purpose. Sizes matter more than content, because tests work
 * out touch points from them.
 */
#pragma once
// Stand-in pictures for the result screen, the tutorial overlays and the
// curtain: plain rectangles of the packaged sizes, written to a temporary
// folder that becomes the only search path.

#include <cstdio>
#include <string>

#include "engine/platform/file_utils.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "tests/engine/render/render_fixtures.h"

namespace tapband_test {

class ResultPictures {
public:
    ResultPictures() {
        auto* fu = engine::FileUtils::getInstance();
        // Replaces the whole list of search paths, so packaged files cannot be found by accident.
        // Lookups remembered from before are dropped for the same reason. dir_ is a member and is
        // already built when this body runs.
        fu->setSearchPaths({dir_.path()});
        fu->purgeCachedEntries();
    }

    void picture(const std::string& name, int w, int h) {
        const engine::Image image =
            makePicture(w, h, [](int, int) { return engine::Color4B(200, 80, 40, 255); });
        // A fatal assertion here leaves only this function; the caller goes on, but the test is
        // marked as failed.
        ASSERT_TRUE(image.saveToFile(dir_.file(name)));
    }
    // Both ends are included: 1 to 3 writes three files. The format must take exactly one int.
    void pattern(const char* format, int from, int to, int w, int h) {
        for (int i = from; i <= to; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, format, i);
            picture(name, w, h);
        }
    }

    void resultScreen() {
        picture("result_test.png", 320, 340);
        picture("result_title.png", 300, 70);
        pattern("result_name_%d.png", 1, 2, 110, 28);
        // The empty suffix gives the plain column, so the loops write 3 times 10 files, with
        // questions numbered from 1.
        for (const char* suffix : {"", "_OK", "_NG"}) {
            for (int q = 1; q <= 10; ++q) {
                char name[64];
                std::snprintf(name, sizeof name, "result_A_column%d%s.png", q, suffix);
                picture(name, 64, 64);
            }
        }
        pattern("result_maru_%d.png", 1, 3, 72, 72);
        // Crosses are a little smaller, so that tests can tell them from circles.
        pattern("result_batu_%d.png", 1, 3, 70, 70);
        picture("result_line.png", 110, 10);
        pattern("result_%d.png", 0, 9, 34, 48);
        picture("text_get.png", 200, 40);
        picture("serif_good.png", 280, 80);
        for (const char* medal : {"rainbow", "bronze", "silver", "gold"}) {
            picture(std::string("medal_") + medal + ".png", 28, 38);
        }
        picture("round.png", 32, 32);
        picture("collar.png", 160, 24);
        for (const char* b : {"easy", "nomal", "hard", "panel1", "panel2", "panel3"}) {
            picture(std::string("btn_") + b + ".png", 110, 72);
        }
        picture("btn_home.png", 110, 110);
        picture("btn_tapmode.png", 220, 56);
        picture("btn_ensoumode.png", 220, 56);
        pattern("good_a_%d.png", 1, 2, 160, 160);
    }

    // A manga whose first section lasts framesFirst frames at 10 fps.
    void manga(int number, int framesFirst = 5) {
        char section[32];
        // Section names run one behind the file number: number 4 writes result_sac_4.sam with the
        // sections score_3 and score_3_repeat.
        std::snprintf(section, sizeof section, "score_%d", number - 1);
        char text[1024];
        std::snprintf(
            text, sizeof text,
            "{\"format\": \"tapband-sam\", \"version\": 1, \"fps\": 10, \"width\": 100, "
            "\"height\": 100, \"sections\": [{\"name\": \"%s\", \"from\": 0, \"to\": %d}, "
            "{\"name\": \"%s_repeat\", \"from\": %d, \"to\": %d}], \"tracks\": "
            "[{\"image\": \"round.png\", \"keys\": [{\"frame\": 0}, {\"frame\": %d}]}]}",
            section, framesFirst - 1, section, framesFirst, framesFirst + 3, framesFirst + 3);
        char name[32];
        std::snprintf(name, sizeof name, "result_sac_%d.sam", number);
        writeFile(dir_.file(name), text);
        // The file is new since the last lookup, so remembered lookups are dropped again.
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

    void tutorials() {
        // The overlay tests compute inside and outside points from this size; changing it moves
        // those points.
        picture("tutorial_tap.png", 320, 400);
        picture("tutorial_play.png", 320, 400);
        picture("tutorial_play_2.png", 320, 400);
        picture("close.png", 40, 40);
    }

    void curtain() {
        picture("kiro_timemachine.png", 240, 240);
        pattern("loading_C_%d.png", 1, 4, 120, 120);
        for (const char* m : {"tutorial_tap", "tutorial_play", "timing"}) {
            picture(std::string(m) + "_mess.png", 260, 48);
        }
    }

    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
};

}  // namespace tapband_test
