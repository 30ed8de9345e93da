// The notice and app-link downloads against the local server, as the
// start-up chain runs them: the reply, then every picture, then one
// notification 0; the button then shows the link's picture.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "music_select/information/AppLinkButtonLayer.h"
#include "music_select/information/AppLinkManager.h"
#include "music_select/information/InformationManager.h"
#include "server/CreateURL.h"
#include "server/ServerSettings.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/engine_fixture.h"
#include "thread_worker/HttpTransfer.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

using music_select::AppLinkManager;
using music_select::InformationManager;
using tapband_test::DevServerProcess;

// The counters let a test wait for the end of a download by number. The information counter leaves
// out other kinds of notification, such as badge changes, while the app-link counter takes
// whatever its manager sends.
class Ends : public engine::Ref {
public:
    int onInformation(InformationManager*, InformationManager::NOTIFICATION_TYPE type) {
        if (type == InformationManager::NOTIFICATION_DOWNLOADED) {
            ++information;
        }
        return 0;
    }
    int onAppLink(AppLinkManager*, AppLinkManager::NOTIFICATION_TYPE) {
        ++appLink;
        return 0;
    }
    int information = 0;
    int appLink = 0;
};

// An empty file counts as missing, so a picture that was created on disk but never filled does not
// pass.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

class InformationDownloadTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!DevServerProcess::available()) {
            // The skip leaves the test body out, but TearDown still runs, which is why the base
            // SetUp has to come before it.
            GTEST_SKIP() << "no devserver in this build";
        }
    }
    void TearDown() override {
        // The workers settle first, so that no job is still running while the base class takes its
        // part down.
        thread_worker::ThreadWorkerManager::shareObject()->waitUntilSettled();
        EngineTest::TearDown();
    }
    // Each round waits for a worker job to end and then steps one frame. The condition is tested
    // before the wait, so one that already holds returns without a frame. It must be one that
    // ended jobs bring about, as nothing else ends the loop.
    void runUntil(const std::function<bool()>& done) {
        auto* jobs = thread_worker::ThreadWorkerManager::shareObject();
        while (!done()) {
            jobs->waitUntilAnyEnded();
            step();
        }
    }
};

TEST_F(InformationDownloadTest, NoticesAndTheAppLinkArriveWithTheirPictures) {
    DevServerProcess server;
    ASSERT_TRUE(server.ready());
    std::string error;
    auto& servers = server::ServerSettings::current();
    ASSERT_TRUE(servers.setBaseUrl(server::ServerSettings::BASE_API, server.apiUrl(), error));
    ASSERT_TRUE(
        servers.setBaseUrl(server::ServerSettings::BASE_INFORMATION, server.infoUrl(), error));
    ASSERT_TRUE(
        servers.setBaseUrl(server::ServerSettings::BASE_CONTENT, server.contentUrl(), error));
    // A user the server knows (the registration itself is tested elsewhere).
    thread_worker::S_HTTP_REQUEST add;
    add.url = server.apiUrl() + "users/add/?platform=1&application=116&udid=info-test";
    thread_worker::S_HTTP_RESULT added;
    ASSERT_TRUE(thread_worker::httpTransfer(add, added));
    // The marker is 11 characters long, so the id starts at at + 11 and runs to the next quote.
    // With the marker at 0 and the id 42, the quote is at 13 and the length is 13 - 11 - 0 = 2.
    size_t at = added.body.find("\"user_id\":\"");
    ASSERT_NE(at, std::string::npos) << added.body;
    std::string userId = added.body.substr(at + 11, added.body.find('"', at + 11) - at - 11);
    // The same udid as in the registration above, set before the first download is asked for.
    util::CreateURL::getInstance()->setUserID(userId.c_str(), "info-test");

    Ends ends;
    InformationManager* info = InformationManager::getInstance();
    AppLinkManager* links = AppLinkManager::getInstance();
    info->addObserver(&ends, static_cast<InformationManager::Callback>(&Ends::onInformation));
    links->addObserver(&ends, static_cast<AppLinkManager::Callback>(&Ends::onAppLink));

    info->downloadList();
    info->downloadList();  // a second ask while one runs only repeats the end
    // The repeated end arrives inside the second call, before a frame has run. The running
    // download then brings the count to 2, which is what the wait below looks for.
    EXPECT_EQ(ends.information, 1);
    runUntil([&] { return ends.information == 2; });
    EXPECT_FALSE(info->isDownloading());
    EXPECT_EQ(info->getBadge(), 1);
    EXPECT_EQ(info->getUrl(), server.infoUrl() + "notice.html");
    for (auto [a, b] : {std::pair{0, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}}) {
        EXPECT_TRUE(exists(info->getImagePath(a, b))) << a << "," << b;
    }

    links->downloadList();
    runUntil([&] { return ends.appLink == 1; });
    ASSERT_EQ(links->getList().size(), 1u);
    EXPECT_EQ(links->getList()[0]->url, server.infoUrl() + "app.html");
    EXPECT_TRUE(exists(links->getImagePath(0, 1)));
    EXPECT_TRUE(exists(links->getImagePath(0, 2)));
    // Created only after the pictures are on disk; a width above zero is the sign that it has one
    // to show.
    music_select::AppLinkButtonLayer* button = music_select::AppLinkButtonLayer::create();
    ASSERT_NE(button, nullptr);
    EXPECT_GT(button->getContentSize().width, 0.f);

    // The watcher lives on this test's stack while the managers are shared, so it has to be taken
    // off both before it goes.
    info->deleteObserver(&ends);
    links->deleteObserver(&ends);
}

}  // namespace
