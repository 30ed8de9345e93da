#pragma once
// The unlockables managers against the built package's pictures, a scratch
// writable directory with its own database and settings file. An item's
// pictures are "present" once its check file exists in the writable
// directory, so a test decides which items are usable by writing stubs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/CharacterManager.h"
#include "music_select/unlockables/PanelManager.h"
#include "tests/engine/platform/test_files.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/packaged_content.h"

namespace unlockables_test {

using music_select::BackgroundManager;
using music_select::CharacterManager;
using music_select::PanelManager;

// Every notification of the three managers, in order, as "P0", "B2", "C0".
class Recorder : public engine::Ref {
public:
    int onPanel(PanelManager*, PanelManager::NOTIFICATION_TYPE t) { return add('P', t); }
    int onBackground(BackgroundManager*, BackgroundManager::NOTIFICATION_TYPE t) {
        return add('B', t);
    }
    int onCharacter(CharacterManager*, CharacterManager::NOTIFICATION_TYPE t) {
        return add('C', t);
    }
    void listen() {
        PanelManager::getInstance()->addObserver(
            this, static_cast<PanelManager::Callback>(&Recorder::onPanel));
        BackgroundManager::getInstance()->addObserver(
            this, static_cast<BackgroundManager::Callback>(&Recorder::onBackground));
        CharacterManager::getInstance()->addObserver(
            this, static_cast<CharacterManager::Callback>(&Recorder::onCharacter));
    }
    std::vector<std::string> seen;

private:
    int add(char who, int type) {
        seen.push_back(std::string(1, who) + std::to_string(type));
        return 0;
    }
};

class UnlockablesTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!tapband_test::usePackagedContent(w(), {"musics", "images"})) {
            GTEST_SKIP() << "no generated content in " << TAPBAND_PACKAGE_DIR;
        }
        recorder_ = new Recorder();
    }
    void TearDown() override {
        if (recorder_) {
            PanelManager::getInstance()->deleteObserver(recorder_);
            BackgroundManager::getInstance()->deleteObserver(recorder_);
            CharacterManager::getInstance()->deleteObserver(recorder_);
            recorder_->release();
        }
        EngineTest::TearDown();
    }

    std::string w() const { return dir_.path() + "/"; }
    std::string settingsPath() const { return dir_.path() + "/settings.txt"; }
    // The stored value as a fresh process reads it from the settings file.
    int storedSetting(const char* key) {
        engine::UserDefault::getInstance()->setFilePath(settingsPath());
        return engine::UserDefault::getInstance()->getIntegerForKey(key, -1);
    }
    void writeFile(const std::string& name, const std::string& content = "stub") {
        std::ofstream(w() + name, std::ios::binary) << content;
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    bool inWritable(const std::string& name) const { return std::filesystem::exists(w() + name); }

    // A pad set or background that is won and whose pictures are there.
    void usablePanel(int id) {
        PanelManager::getInstance()->addNewID(id)->unlocked = true;
        writeFile(PanelManager::getInstance()->getCheckFilename(id));
    }
    void usableBackground(int id) {
        BackgroundManager::getInstance()->addNewID(id)->unlocked = true;
        writeFile(BackgroundManager::getInstance()->getCheckFilename(id));
    }
    void unlockCharacter(int id) { CharacterManager::getInstance()->addNewID(id)->unlocked = true; }

    tapband_test::ScratchDir dir_;
    Recorder* recorder_ = nullptr;
};

}  // namespace unlockables_test
