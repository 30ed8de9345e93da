// The song list as the catalogue fetches it: register with the web API,
// build the list's URL, download and parse it on the job.

#include "music_select/catalogue/DownloadMusicListRequest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/base/ref.h"
#include "server/CreateURL.h"
#include "server/ServerReply.h"
#include "server/ServerSettings.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/engine_fixture.h"

namespace {

using tapband_test::DevServerProcess;
using util::CreateURL;

// registerWith has to come before fetchList, because the list's URL cannot be built without a user
// id. Both run their job directly on the test's thread instead of queueing it.
class DownloadMusicListTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        tapband_test::EngineTest::SetUp();
        // Skipping in SetUp keeps the test body from running, so the tests can start a server
        // without asking again.
        if (!DevServerProcess::available()) {
            GTEST_SKIP() << "this build has no devserver";
        }
    }
    // Points the API at the server and registers a device.
    void registerWith(const DevServerProcess& dev) {
        std::string error;
        // The base address is set first because the URLs built below depend on it. A failed ASSERT
        // here ends this helper but not the calling test.
        ASSERT_TRUE(server::ServerSettings::current().setBaseUrl(server::ServerSettings::BASE_API,
                                                                 dev.apiUrl(), error))
            << error;
        std::string url;
        const std::map<std::string, std::string> udid{{"udid", "device-1"}};
        ASSERT_TRUE(CreateURL::getInstance()->createURL(url, CreateURL::API_USERS_ADD, &udid));
        engine::RefPtr<thread_worker::DownloadJsonRequest> add(
            thread_worker::DownloadJsonRequest::create());
        add->setUrl(url);
        // No dispatcher handles this job, so its result is stored by hand before acceptedReply
        // looks at the job.
        add->setSucceed(add->ThreadExecute());
        const picojson::object* reply = server::acceptedReply(add.get());
        ASSERT_NE(reply, nullptr);
        std::string userId;
        ASSERT_TRUE(server::readString(*reply, "user_id", userId));
        // The user id from the reply is stored with the same device id that was registered.
        CreateURL::getInstance()->setUserID(userId.c_str(), "device-1");
    }
    // False means either that no URL could be built or that the job failed. The job's own URL
    // tells the two apart: it stays empty in the first case.
    bool fetchList(music_select::DownloadMusicListRequest* job) {
        std::string url;
        const std::map<std::string, std::string> screen{{"screen_size_w", "768"},
                                                        {"screen_size_h", "1024"}};
        if (!CreateURL::getInstance()->createURL(url, CreateURL::API_MUSICS_LIST, &screen)) {
            return false;
        }
        job->setUrl(url);
        job->setTag("shoplist");
        return job->ThreadExecute();
    }
};

TEST_F(DownloadMusicListTest, RegisteredDeviceGetsTheParsedCatalogue) {
    DevServerProcess dev;
    ASSERT_TRUE(dev.ready());
    registerWith(dev);
    engine::RefPtr<music_select::DownloadMusicListRequest> job(
        music_select::DownloadMusicListRequest::create());
    ASSERT_TRUE(fetchList(job.get())) << job->getParser()->getError();
    EXPECT_FALSE(job->getParser()->musics.empty());
    EXPECT_FALSE(job->getParser()->genres.empty());
}

TEST_F(DownloadMusicListTest, ABadOrMissingListFailsWithNoRecords) {
    for (const char* mode : {"empty", "500", "cut", "redirect-to:file:///etc/passwd"}) {
        SCOPED_TRACE(mode);
        // The mode is tied to the list's path, so registration still works and the failure comes
        // from the list. A fresh server per mode keeps one case from affecting the next. The
        // redirect to a file URL has to fail instead of reading a local file.
        DevServerProcess dev({"--mode", std::string("/api/musics/list=") + mode});
        ASSERT_TRUE(dev.ready());
        registerWith(dev);
        engine::RefPtr<music_select::DownloadMusicListRequest> job(
            music_select::DownloadMusicListRequest::create());
        EXPECT_FALSE(fetchList(job.get()));
        // Even the list that was cut short must leave no songs behind.
        EXPECT_TRUE(job->getParser()->musics.empty());
    }
    // A JSON document that is no song list: the parser refuses it.
    DevServerProcess dev({"--mode", "/api/musics/list=redirect-to:/musics/music16_score.json"});
    ASSERT_TRUE(dev.ready());
    registerWith(dev);
    engine::RefPtr<music_select::DownloadMusicListRequest> job(
        music_select::DownloadMusicListRequest::create());
    EXPECT_FALSE(fetchList(job.get()));
    EXPECT_TRUE(job->getParser()->musics.empty());
}

// Without registerWith there is no user id, so createURL refuses and fetchList returns before the
// job runs. The empty URL shows that the failure came that early and not from the network.
TEST_F(DownloadMusicListTest, NoUserIdNoRequest) {
    engine::RefPtr<music_select::DownloadMusicListRequest> job(
        music_select::DownloadMusicListRequest::create());
    EXPECT_FALSE(fetchList(job.get()));
    EXPECT_TRUE(job->getUrl().empty());
}

}  // namespace
