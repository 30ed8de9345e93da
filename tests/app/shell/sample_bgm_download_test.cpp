// A song's sample BGM is fetched from the content server by the job system's
// download that the application hands the sound manager, and plays once it
// has arrived; a failed fetch leaves no file and plays nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/shell/SampleBgmDownload.h"
#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/platform/file_utils.h"
#include "server/ServerSettings.h"
#include "tests/engine/platform/test_files.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/engine_fixture.h"
#include "thread_worker/ThreadWorkerManager.h"
#include "util/SoundManager.h"

namespace {

using tapband_test::DevServerProcess;
using util::SoundManager;

// Plays a sample BGM by URL against a local devserver and follows it from the download job to the
// audio backend. The fixture installs a virtual backend, a scratch writable directory and the
// shell's download hook. Each test then sets the content server, asks SoundManager for the sample
// and runs frames until the download is over. The server address must be set before the sample is
// requested. bytesOf lets the fetched file be compared with the one the server holds.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SampleBgmDownloadTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!DevServerProcess::available()) {
            // The skip returns from SetUp here, leaving backend_ null; the test body does not run,
            // but TearDown still does.
            GTEST_SKIP() << "no devserver in this build";
        }
        auto backend = std::make_unique<engine::VirtualAudioBackend>();
        // The raw pointer is taken before ownership moves to the audio engine; afterwards backend_
        // only observes.
        backend_ = backend.get();
        engine::SimpleAudioEngine::getInstance()->setBackend(std::move(backend));
        engine::FileUtils::getInstance()->setWritablePath(dir_.path() + "/");
        installSampleBgmDownload();
    }
    void TearDown() override {
        // Jobs are settled while the engine still stands, because the base TearDown comes next.
        thread_worker::ThreadWorkerManager::shareObject()->waitUntilSettled();
        EngineTest::TearDown();
    }
    // Frames until the download has ended and its completion has run.
    void finishDownload() {
        auto* jobs = thread_worker::ThreadWorkerManager::shareObject();
        // Waiting for a job to end is not enough: its completion runs in a frame, so each wait is
        // followed by a step. Without the step the flag would stay set and the loop would not
        // finish.
        while (SoundManager::getInstance()->isSampleDownloading()) {
            jobs->waitUntilAnyEnded();
            step();
        }
    }

    // Samples come from the game's own servers only.
    static void useContentServer(const DevServerProcess& server) {
        std::string error;
        // A failed assertion here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(server::ServerSettings::current().setBaseUrl(
            server::ServerSettings::BASE_CONTENT, server.contentUrl(), error))
            << error;
    }

    tapband_test::ScratchDir dir_;
    engine::VirtualAudioBackend* backend_ = nullptr;
};

TEST_F(SampleBgmDownloadTest, ArrivesFromTheContentServerAndPlays) {
    DevServerProcess server;
    ASSERT_TRUE(server.ready());
    useContentServer(server);
    SoundManager* sound = SoundManager::getInstance();
    sound->playSampleServerBgm(server.contentUrl() + "musics/16_sample.mp3", true);
    // Checked before any frame is run, while the completion cannot have been delivered yet.
    EXPECT_TRUE(sound->isSampleDownloading());
    finishDownload();
    EXPECT_TRUE(sound->isSamplePlaying());
    EXPECT_EQ(backend_->currentMusic(), sound->getSamplePath());
    EXPECT_EQ(bytesOf(sound->getSamplePath()),
              bytesOf(std::string(TAPBAND_SERVER_CONTENT_DIR) + "/musics/16_sample.mp3"));
}

TEST_F(SampleBgmDownloadTest, AFailedFetchPlaysNothingAndLeavesNoFile) {
    // The server answers this one path with 404, so the request itself still makes the full trip.
    DevServerProcess server({"--mode", "/musics/16_sample.mp3=404"});
    ASSERT_TRUE(server.ready());
    useContentServer(server);
    SoundManager* sound = SoundManager::getInstance();
    sound->playSampleServerBgm(server.contentUrl() + "musics/16_sample.mp3", true);
    finishDownload();
    EXPECT_FALSE(sound->isSamplePlaying());
    EXPECT_FALSE(std::filesystem::exists(sound->getSamplePath()));
}

}  // namespace
