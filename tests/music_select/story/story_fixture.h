/*
 * Gives story tests a scratch directory of packaged content and a medal catalogue whose counts the
 * test decides. SetUp attaches the content first and installs the fake catalogue only after that
 * succeeded, so medals_ stays null in a skipped test. The fixture keeps its own pointer to the
 * installed FakeMedals, which lets setMedals change what the story reads without installing
 * anything again.
 */
#pragma once
// The story against the built package's pictures, a scratch writable
// directory with its own settings file, and medal counts the test sets.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/services/GameServices.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "music_select/story/EventManager.h"
#include "tests/engine/platform/test_files.h"
#include "tests/support/packaged_content.h"
#include "tests/support/scene_script.h"

namespace story_test {

// Medal counts by kind (0 rainbow, 1 bronze, 2 silver, 3 gold).
struct FakeMedals : GameCatalogue {
    int counts[4] = {0, 0, 0, 0};
    int getMedalNum(int medalType) override {
        // A kind outside 0 to 3 counts as zero: asking for 4 or -1 gives 0 instead of reading
        // beyond the array.
        return medalType >= 0 && medalType < 4 ? counts[medalType] : 0;
    }
    void calcGameResult() override {}
};

class StoryTest : public tapband_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (!tapband_test::usePackagedContent(w(), {"musics", "images", "SE"})) {
            GTEST_SKIP() << "no generated content in " << TAPBAND_PACKAGE_DIR;
        }
        medals_ = std::make_shared<FakeMedals>();
        GameServices::current().catalogue = medals_;
    }

    std::string w() const { return dir_.path() + "/"; }
    void writeFile(const std::string& name) {
        std::ofstream(w() + name, std::ios::binary) << "stub";
        // A name looked up before it was written may be remembered as missing, so the remembered
        // lookups are dropped after each write.
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    void setMedals(int rainbow, int bronze, int silver, int gold) {
        medals_->counts[0] = rainbow;
        medals_->counts[1] = bronze;
        medals_->counts[2] = silver;
        medals_->counts[3] = gold;
    }
    static music_select::EventManager* story() { return music_select::EventManager::getInstance(); }
    static bool flag(const char* key) {
        return engine::UserDefault::getInstance()->getBoolForKey(key, false);
    }

    tapband_test::ScratchDir dir_;
    std::shared_ptr<FakeMedals> medals_;
};

}  // namespace story_test
