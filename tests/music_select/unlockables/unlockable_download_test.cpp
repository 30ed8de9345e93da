// Pad-set and background archives fetched from the content server: unpacked
// through the staging folder, moved flat into the writable directory,
// unlocked, selected and stored; a background's character comes from its
// configuration. A failed download leaves the item locked, the selection as
// it was and no file behind.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "music_select/db/MusicDB.h"
#include "server/ServerSettings.h"
#include "tests/engine/platform/zip_builder.h"
#include "tests/music_select/unlockables/unlockables_fixture.h"
#include "tests/support/dev_server_process.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

namespace fs = std::filesystem;
using music_select::MusicDB;
using tapband_test::DevServerProcess;
using unlockables_test::BackgroundManager;
using unlockables_test::CharacterManager;
using unlockables_test::PanelManager;

class UnlockableDownloadTest : public unlockables_test::UnlockablesTest {
protected:
    void SetUp() override {
        UnlockablesTest::SetUp();
        // GTEST_SKIP in the base class returns only from the base's own SetUp, so the skip has to
        // be noticed here before this one goes on.
        if (IsSkipped()) {
            return;
        }
        if (!DevServerProcess::available()) {
            GTEST_SKIP() << "no devserver in this build";
        }
    }
    void TearDown() override {
        // A test that ends early can leave a job still working in the scratch directory, so the
        // jobs settle before the base takes the recorder off the managers and shuts the engine
        // down.
        thread_worker::ThreadWorkerManager::shareObject()->waitUntilSettled();
        UnlockablesTest::TearDown();
    }
    void useServer(const DevServerProcess& server) {
        // A failed ASSERT leaves only this helper, not the test that called it; the test carries
        // on and its own checks fail afterwards.
        ASSERT_TRUE(server.ready());
        std::string error;
        ASSERT_TRUE(server::ServerSettings::current().setBaseUrl(
            server::ServerSettings::BASE_CONTENT, server.contentUrl(), error))
            << error;
    }
    // Frames until the manager's download has ended and its end has run.
    template <typename Manager>
    void finish(Manager* manager) {
        auto* jobs = thread_worker::ThreadWorkerManager::shareObject();
        // Waiting for a job is not enough, because the manager handles the result during step();
        // each round therefore does both. The limit of 1000 rounds turns a download that never
        // reports its end into a failed check below instead of an endless loop.
        for (int i = 0; i < 1000 && manager->isDownloading(); ++i) {
            jobs->waitUntilAnyEnded();
            step();
        }
        ASSERT_FALSE(manager->isDownloading());
    }
    // Names in the writable directory starting with prefix.
    std::vector<std::string> writableFiles(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(w())) {
            const std::string n = e.path().filename().string();
            // rfind with position 0 can match only at the very start, so this is a prefix test:
            // "panel_5_P.plist" passes for "panel_5_", "my_panel_5_" does not.
            if (n.rfind(prefix, 0) == 0) {
                out.push_back(n);
            }
        }
        // A directory is listed in no particular order; sorting lets callers compare the result
        // with a fixed list.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Whatever a job left in temp/.
    bool stagingEmpty() const {
        const fs::path temp = fs::path(w()) / "temp";
        // A temp folder that was never created counts as empty, so the check also holds for a
        // download that failed before anything was unpacked.
        return !fs::exists(temp) || fs::is_empty(temp);
    }
    // A content tree of its own holding one archive under zips/iPhone/.
    std::string contentTree(const std::string& archive, const std::string& bytes) {
        const fs::path root = fs::path(dir_.path()) / "content";
        fs::create_directories(root / "zips" / "iPhone");
        // The stream is a temporary, closed at the end of this statement, so the archive is
        // complete on disk before a server is started on the tree.
        std::ofstream(root / "zips" / "iPhone" / archive, std::ios::binary) << bytes;
        return root.string();
    }
    static std::string zip(const std::vector<tapband_test::ZipEntrySpec>& entries) {
        const std::vector<uint8_t> b = tapband_test::buildZip(entries);
        return std::string(b.begin(), b.end());
    }
};

TEST_F(UnlockableDownloadTest, APadSetArrivesUnlockedSelectedAndStored) {
    DevServerProcess server;
    useServer(server);
    PanelManager* panels = PanelManager::getInstance();
    panels->loadSetting();
    // Listening starts after loadSetting, so the notifications of the initial selection do not end
    // up in the expected list.
    recorder_->listen();
    ASSERT_FALSE(panels->isResourceExist(5));

    ASSERT_TRUE(panels->download(5));
    finish(panels);
    // The order matters: the new selection is announced (P0) before the end of the download (P1),
    // so whoever reacts to P1 already finds the set selected.
    EXPECT_EQ(recorder_->seen, (std::vector<std::string>{"P0", "P1"}));
    // Every sheet of the set lies flat in the writable directory; neither
    // the archive nor anything staged is left.
    const std::vector<std::string> files = writableFiles("panel_5_");
    EXPECT_NE(std::find(files.begin(), files.end(), "panel_5_P.plist"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "panel_5_OK.plist"), files.end());
    EXPECT_FALSE(inWritable("Panel5.zip"));
    EXPECT_TRUE(stagingEmpty());
    // The server's name for the archive, P5.zip, differs from the local one, Panel5.zip, which is
    // why the two checks look for different names.
    EXPECT_NE(server.requestLog().find("/zips/iPhone/P5.zip"), std::string::npos);

    ASSERT_NE(panels->getPanel(5), nullptr);
    EXPECT_TRUE(panels->getPanel(5)->unlocked);
    EXPECT_TRUE(panels->isResourceExist(5));
    EXPECT_EQ(panels->getSelectedID(), 5);
    EXPECT_EQ(storedSetting(PanelManager::SETTING_KEY), 5);
    std::vector<int> saved;
    ASSERT_TRUE(MusicDB::getInstance()->getSavedPanels(saved));
    EXPECT_NE(std::find(saved.begin(), saved.end(), 5), saved.end());

    // The next start has it won and selected.
    PanelManager::reset();
    // The fresh manager knows nothing of the download, so a selection of 5 here can come only from
    // what was stored, together with the pictures still in the writable directory.
    PanelManager::getInstance()->loadSetting();
    EXPECT_EQ(PanelManager::getInstance()->getSelectedID(), 5);
}

TEST_F(UnlockableDownloadTest, ABackgroundBringsTheCharacterItsConfigurationNames) {
    DevServerProcess server;
    useServer(server);
    BackgroundManager* backgrounds = BackgroundManager::getInstance();
    backgrounds->loadSetting();
    // Character 5 must be unlocked beforehand; a locked one would be replaced by a fall-back and
    // the selection check on 5 below would fail.
    unlockCharacter(5);
    recorder_->listen();

    ASSERT_TRUE(backgrounds->download(5));
    finish(backgrounds);
    EXPECT_EQ(recorder_->seen, (std::vector<std::string>{"B0", "C0", "B1"}));
    EXPECT_EQ(writableFiles("BG"),
              (std::vector<std::string>{"BGB_5.png", "BGF_5.png", "BG_Config_5.json"}));
    EXPECT_TRUE(stagingEmpty());
    EXPECT_NE(server.requestLog().find("/zips/iPhone/BG5.zip"), std::string::npos);

    const music_select::S_BACKGROUND* bg = backgrounds->getBackground(5);
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->unlocked);
    EXPECT_EQ(bg->character, 5);
    EXPECT_EQ(backgrounds->getSelectedID(), 5);
    EXPECT_EQ(backgrounds->getFarFilename(), "BGB_5.png");
    EXPECT_EQ(backgrounds->getNearFilename(), "BGF_5.png");
    EXPECT_EQ(CharacterManager::getInstance()->getSelectedID(), 5);
    std::vector<MusicDB::S_BG> saved;
    ASSERT_TRUE(MusicDB::getInstance()->getSavedBackgrounds(saved));
    EXPECT_TRUE(std::any_of(saved.begin(), saved.end(),
                            [](const MusicDB::S_BG& b) { return b.id == 5 && b.character == 5; }));
}

TEST_F(UnlockableDownloadTest, ABackgroundWithoutConfigurationComesWithCharacterThree) {
    // The archive holds the far and near pictures but no BG_Config_6.json, so the character cannot
    // come from a configuration and 3 is used, both in memory and in the saved row.
    DevServerProcess server(
        {"--content", contentTree("BG6.zip", zip({{"BGB_6.png", "far"}, {"BGF_6.png", "near"}}))});
    useServer(server);
    BackgroundManager* backgrounds = BackgroundManager::getInstance();
    backgrounds->loadSetting();
    ASSERT_TRUE(backgrounds->download(6));
    finish(backgrounds);
    ASSERT_NE(backgrounds->getBackground(6), nullptr);
    EXPECT_EQ(backgrounds->getBackground(6)->character, 3);
    EXPECT_EQ(backgrounds->getSelectedID(), 6);
    std::vector<MusicDB::S_BG> saved;
    ASSERT_TRUE(MusicDB::getInstance()->getSavedBackgrounds(saved));
    EXPECT_TRUE(std::any_of(saved.begin(), saved.end(),
                            [](const MusicDB::S_BG& b) { return b.id == 6 && b.character == 3; }));
}

TEST_F(UnlockableDownloadTest, AFailedDownloadLeavesTheItemLockedAndNothingBehind) {
    struct Case {
        const char* what;
        std::vector<std::string> serverOptions;
        bool stopServer;
    };
    // These bytes begin like a zip archive and then stop making sense, so the download itself
    // succeeds and the failure has to be found while unpacking.
    const std::string damaged = contentTree("P5.zip", "PK\3\4 not an archive");
    const std::string badName = (fs::path(dir_.path()) / "bad").string();
    {
        fs::create_directories(fs::path(badName) / "zips" / "iPhone");
        // One acceptable entry sits beside musics.db, a name the program uses itself. The whole
        // archive has to be refused: the checks below expect that not even panel_5_P.plist is
        // left.
        const std::vector<uint8_t> b =
            tapband_test::buildZip({{"panel_5_P.plist", "p"}, {"musics.db", "not ours"}});
        std::ofstream(fs::path(badName) / "zips" / "iPhone" / "P5.zip", std::ios::binary)
            << std::string(b.begin(), b.end());
    }
    const Case cases[] = {
        {"missing on the server", {"--mode", "/zips/iPhone/P5.zip=404"}, false},
        {"cut off", {"--mode", "/zips/iPhone/P5.zip=cut"}, false},
        {"a damaged archive", {"--content", damaged}, false},
        {"an archive naming the program's own files", {"--content", badName}, false},
        {"the server stopped (connection refused)", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new manager with the default selected, so a result cannot leak
        // from one kind of failure into the next.
        PanelManager::reset();
        PanelManager* panels = PanelManager::getInstance();
        panels->loadSetting();
        recorder_->seen.clear();
        recorder_->listen();
        DevServerProcess server(c.serverOptions);
        useServer(server);
        if (c.stopServer) {
            // The server stops only after useServer, which needs a running one to pass its ready
            // check. The stored address stays well formed, and the connection to it is then
            // refused.
            server.stop();
        }
        // Starting succeeds in every case, even with the server stopped. The failure arrives
        // later, through finish(), as the single notification P2.
        ASSERT_TRUE(panels->download(5));
        finish(panels);
        EXPECT_EQ(recorder_->seen, (std::vector<std::string>{"P2"}));
        // Both outcomes count as locked: no entry for set 5 at all, or an entry that exists
        // without being won. Testing for null first keeps the second half from reading through a
        // null pointer.
        EXPECT_TRUE(panels->getPanel(5) == nullptr || !panels->getPanel(5)->unlocked);
        EXPECT_EQ(panels->getSelectedID(), 0);
        EXPECT_EQ(storedSetting(PanelManager::SETTING_KEY), 0);
        EXPECT_TRUE(writableFiles("panel_5_").empty());
        EXPECT_FALSE(inWritable("Panel5.zip"));
        EXPECT_TRUE(stagingEmpty());
        std::vector<int> saved;
        ASSERT_TRUE(MusicDB::getInstance()->getSavedPanels(saved));
        EXPECT_EQ(std::find(saved.begin(), saved.end(), 5), saved.end());
        // The next case resets the manager and listens again, so the recorder is taken off this
        // one first.
        panels->deleteObserver(recorder_);
    }
}

}  // namespace
