// The game's reports reach the web API: a registered device's result and
// play log arrive at the devserver; without a user id nothing is sent.

#include "app/shell/WebApiGameServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/shell/GameApp.h"
#include "server/CreateURL.h"
#include "server/ServerReply.h"
#include "server/ServerSettings.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/engine_fixture.h"
#include "thread_worker/DownloadJsonRequest.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

using tapband_test::DevServerProcess;
using thread_worker::ThreadWorkerManager;

// Sends game reports through WebApiGameServer to a local devserver and checks them at both ends:
// the counters of the sender and the row counts the server reports. Reports travel as queued jobs,
// so drain() must run before accepted calls or rows are counted. Registration and the statistics
// query bypass the queue by executing their request directly. The user id is kept in the CreateURL
// singleton, and setting it is what turns a dropped report into a sent one.
class WebApiGameServerTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        tapband_test::EngineTest::SetUp();
        if (!DevServerProcess::available()) {
            GTEST_SKIP() << "this build has no devserver";
        }
    }
    // Runs every queued job to its end callback.
    static void drain() {
        ThreadWorkerManager* mgr = ThreadWorkerManager::shareObject();
        for (int frame = 0; frame < 1000; ++frame) {
            // The job manager is pumped on both sides of the wait: first to start what is queued,
            // then to deliver what has ended.
            mgr->checkThread(0.f);
            mgr->waitUntilSettled();
            mgr->checkThread(0.f);
            if (mgr->getPendingCount() == 0) {
                // An empty queue can still leave a job running or a callback undelivered, hence
                // one more wait and check before returning.
                mgr->waitUntilSettled();
                mgr->checkThread(0.f);
                return;
            }
        }
    }
    static picojson::object stats(const DevServerProcess& dev) {
        engine::RefPtr<thread_worker::DownloadJsonRequest> job(
            thread_worker::DownloadJsonRequest::create());
        job->setUrl(dev.contentUrl() + "_control/stats");
        // Executed on the calling thread, so the reply is there on the next line and the pending
        // count is not touched.
        job->setSucceed(job->ThreadExecute());
        const picojson::object* reply = server::acceptedReply(job.get());
        // The reply is copied into the result while the job that produced it is still held.
        return reply ? *reply : picojson::object{};
    }
    static int count(const picojson::object& stats, const char* table) {
        // Starts at -1, which no row count can be, so a missing table is not mistaken for an empty
        // one.
        int n = -1;
        server::readInt(stats, table, n);
        return n;
    }
};

TEST_F(WebApiGameServerTest, ResultAndPlayLogArriveOnceTheDeviceIsRegistered) {
    DevServerProcess dev;
    ASSERT_TRUE(dev.ready());
    std::string error;
    ASSERT_TRUE(server::ServerSettings::current().setBaseUrl(server::ServerSettings::BASE_API,
                                                             dev.apiUrl(), error));
    WebApiGameServer web;
    const GameServerCall result{
        GameServerCall::API_GAME_RESULT,
        "save to server Game Result",
        {{"content_id", "16"}, {"level", "1"}, {"status", "2"}, {"score", "87"}, {"type", "2"}}};
    web.send(result);  // no user id yet: not even built
    // Both counters are checked: the sender took nothing on and the job manager received nothing.
    EXPECT_EQ(web.queuedCount(), 0);
    EXPECT_EQ(ThreadWorkerManager::shareObject()->getPendingCount(), 0u);

    // Registration, as the start-up chain does it.
    std::string url;
    const std::map<std::string, std::string> udid{{"udid", "device-7"}};
    ASSERT_TRUE(
        util::CreateURL::getInstance()->createURL(url, util::CreateURL::API_USERS_ADD, &udid));
    engine::RefPtr<thread_worker::DownloadJsonRequest> add(
        thread_worker::DownloadJsonRequest::create());
    add->setUrl(url);
    add->setSucceed(add->ThreadExecute());
    std::string userId;
    ASSERT_NE(server::acceptedReply(add.get()), nullptr);
    ASSERT_TRUE(server::readString(*server::acceptedReply(add.get()), "user_id", userId));
    // From here on the same result that was dropped above can be built into a request.
    util::CreateURL::getInstance()->setUserID(userId.c_str(), "device-7");

    web.send(result);
    web.send({GameServerCall::API_LOG_PLAY,
              "save to server Game Result playlog",
              {{"content_id", "16"},
               {"is_start", "1"},
               {"type", "2"},
               {"extra_val_01", "1"},
               {"extra_val_02", "21"}}});
    // A play log of a song outside the catalogue lacks extra_val_02: dropped.
    web.send({GameServerCall::API_LOG_PLAY,
              "save to server Play Log",
              {{"content_id", "9"}, {"is_start", "1"}, {"type", "1"}, {"extra_val_01", "1"}}});
    // Three calls were made since registration, but only the result and the complete play log are
    // queued.
    EXPECT_EQ(web.queuedCount(), 2);
    drain();
    EXPECT_EQ(web.acceptedCount(), 2);
    const picojson::object s = stats(dev);
    // A single row also shows that the result sent before registration was not kept and delivered
    // later.
    EXPECT_EQ(count(s, "results"), 1);
    EXPECT_EQ(count(s, "play_log"), 1);
    // Its log never holds the ids in clear.
    EXPECT_EQ(dev.requestLog().find("device-7"), std::string::npos);
}

TEST_F(WebApiGameServerTest, TheApplicationInstallsIt) {
    GameApp app;
    // Constructing GameApp is enough to install the server; the cast yields null both for an empty
    // slot and for another server type.
    EXPECT_NE(dynamic_cast<WebApiGameServer*>(GameServices::current().server.get()), nullptr);
}

}  // namespace
