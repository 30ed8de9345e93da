// The download jobs as their callers use them: queued with the dispatcher,
// outcome read in the end callback on the polling thread.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "server/ServerReply.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/loopback_http_server.h"
#include "thread_worker/DownloadJsonRequest.h"
#include "thread_worker/DownloadRequest.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

namespace fs = std::filesystem;
using tapband_test::DevServerProcess;
using tapband_test::LoopbackHttpServer;
using thread_worker::DownloadJsonRequest;
using thread_worker::DownloadRequest;
using thread_worker::ThreadJob;
using thread_worker::ThreadWorkerManager;

// Callback target whose fields carry a job's outcome back to the test. The field ended doubles as
// the stop flag of run(), so it has to be null before a job is queued.
class Owner : public engine::Ref {
public:
    int onProgress(ThreadJob*, float p) {
        progress.push_back(p);
        return 0;
    }
    int onEnd(ThreadJob* job) {
        ended = job;
        succeeded = job->isSucceed();
        // The cast is null for plain downloads, so replied is only written for JSON jobs, where it
        // tells whether the reply rule accepted the document.
        if (auto* json = dynamic_cast<DownloadJsonRequest*>(job)) {
            replied = server::acceptedReply(json) != nullptr;
        }
        return 0;
    }
    std::vector<float> progress;
    ThreadJob* ended = nullptr;
    bool succeeded = false;
    bool replied = false;
};

// Matches by prefix, so a target with a query string still finds its answer.
std::string answer(const LoopbackHttpServer::S_REQUEST& r) {
    if (r.target.rfind("/reply", 0) == 0) {
        return LoopbackHttpServer::response(200, R"({"status":true,"user_id":"9"})");
    }
    if (r.target.rfind("/refused", 0) == 0) {
        return LoopbackHttpServer::response(200, R"({"status":false})");
    }
    if (r.target.rfind("/empty", 0) == 0) {
        return LoopbackHttpServer::response(200, "");
    }
    if (r.target.rfind("/big", 0) == 0) {
        return LoopbackHttpServer::response(200, std::string(100000, 'b'));
    }
    // Reached by /status500 and any other path. The body is valid JSON with a true status, so a
    // failure here comes from the 500 alone and not from the content.
    return LoopbackHttpServer::response(500, "{\"status\":true}");
}

class DownloadJobTest : public tapband_test::EngineTest {
protected:
    void TearDown() override {
        // The workers are waited for first, so that no job is still running when the owner's
        // reference is dropped and the engine fixture is torn down.
        ThreadWorkerManager::shareObject()->waitUntilSettled();
        owner_->release();
        tapband_test::EngineTest::TearDown();
    }
    // Queues the job and polls until its end callback has run.
    void run(DownloadRequest* job, const std::string& path) {
        job->setRequestType(thread_worker::HTTP_REQUEST_GET);
        job->setUrl(path.rfind("/", 0) == 0 ? server_.url(path) : path);
        job->setProgressCallback(owner_, &Owner::onProgress);
        job->setEndCallback(owner_, &Owner::onEnd);
        ThreadWorkerManager* mgr = ThreadWorkerManager::shareObject();
        mgr->addJobRequest(job);
        // The first checkThread hands the job to a worker, and a later one runs onEnd. The second
        // test of ended matters because that poll may already have delivered the end, and then
        // there would be nothing left to wait for. If ended were still set from an earlier job,
        // the loop would not run at all.
        while (!owner_->ended) {
            mgr->checkThread(0.f);
            if (!owner_->ended) {
                mgr->waitUntilAnyEnded();
            }
        }
    }
    LoopbackHttpServer server_{answer};
    // Starts with the reference that TearDown releases; jobs given it as a callback target hold
    // their own.
    Owner* owner_ = new Owner();
};

TEST_F(DownloadJobTest, MemoryDownloadEndsOnThePollWithTheBody) {
    DownloadRequest* job = DownloadRequest::create();
    job->setTag("big");
    run(job, "/big");
    EXPECT_EQ(owner_->ended, job);
    EXPECT_TRUE(owner_->succeeded);
    EXPECT_EQ(job->getResponseData().size(), 100000u);
    EXPECT_EQ(job->getResponseCode(), 200);
    EXPECT_EQ(job->getCurlResult(), 0);
    EXPECT_FLOAT_EQ(job->getProgress(), 1.0f);
}

TEST_F(DownloadJobTest, JsonJobSucceedsOnlyOnOneDocumentAndTheReplyRuleReadsIt) {
    struct Case {
        const char* path;
        bool succeeded;
        bool replied;
    };
    // The two flags differ for /refused: its body parses, so the job succeeds, but its status is
    // false, so acceptedReply gives null. An empty 200 already fails as a job.
    for (const Case c : std::vector<Case>{{"/reply", true, true},
                                          {"/refused", true, false},
                                          {"/empty", false, false},
                                          {"/status500", false, false}}) {
        SCOPED_TRACE(c.path);
        // Without this reset the second case would leave run() at once and check the first case's
        // results.
        owner_->ended = nullptr;
        DownloadJsonRequest* job = DownloadJsonRequest::create();
        job->setOutPath("/nowhere/at/all");  // JSON always goes to memory
        run(job, c.path);
        EXPECT_EQ(owner_->succeeded, c.succeeded);
        EXPECT_EQ(owner_->replied, c.replied);
    }
}

TEST_F(DownloadJobTest, FailureIsLoggedWithoutTheQueryString) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it is taken out again before the checks;
    // a failing ASSERT_EQ returns early and would otherwise leave it installed.
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    DownloadRequest* job = DownloadRequest::create();
    job->setTag("logAccess");
    run(job, "/status500?user_id=4711&udid=device-secret");
    engine::setLogSink(nullptr);
    EXPECT_FALSE(owner_->succeeded);
    // One failed job writes exactly one line, so the checks on lines[0] cover all that was logged.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("logAccess"), std::string::npos);
    EXPECT_NE(lines[0].find("/status500"), std::string::npos);
    EXPECT_EQ(lines[0].find('?'), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("4711"), std::string::npos) << lines[0];
}

TEST_F(DownloadJobTest, NewJobsTrustTheProcessWideCertificateFile) {
    DownloadRequest::setDefaultCaFile("/etc/tapband-test-ca.pem");
    DownloadRequest* job = DownloadRequest::create();
    // The default is put back right after create(). The job still has the old path, which shows
    // that the value is taken at creation and not looked up when the transfer starts.
    DownloadRequest::setDefaultCaFile("");
    EXPECT_EQ(job->getCaFile(), "/etc/tapband-test-ca.pem");
    EXPECT_EQ(DownloadRequest::create()->getCaFile(), "");
    EXPECT_EQ(job->timeout, 120);
    EXPECT_EQ(job->connectTimeout, 5);
    EXPECT_EQ(job->lowSpeedLimit, 1);
    EXPECT_EQ(job->lowSpeedTime, 10);
    EXPECT_EQ(job->getRequestType(), thread_worker::HTTP_REQUEST_DEFAULT);
}

}  // namespace

namespace {

// The transfer cases against the local server, each as its own answer to
// one path.
const std::vector<std::string> MODES = {
    "--mode", "/musics/music103_score.json=204",
    "--mode", "/musics/music297_score.json=304",
    "--mode", "/musics/music302_score.json=redirect:3",
    "--mode", "/musics/music401_score.json=loop",
    "--mode", "/zips/iPadRetina/BG0.zip=cut",
    "--mode", "/zips/iPadRetina/BG1.zip=chunked",
    "--mode", "/musics/music16_score.json=empty",
    "--mode", "/zips/iPadRetina/BG2.zip=stall",
    "--mode", "/musics/music104_score.json=redirect-to:file:///etc/passwd",
};

// Reads in binary mode so that zip files compare byte for byte. A file that cannot be opened gives
// an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads the expected bytes straight from the content folder, without going through HTTP.
std::string served(const std::string& rel) {
    return slurp(fs::path(TAPBAND_SERVER_CONTENT_DIR) / rel);
}

// Runs the same jobs against a separate server process, with a folder of its own for the output
// files. The tests are skipped where that server was not built.
class DevServerDownloadTest : public DownloadJobTest {
protected:
    void SetUp() override {
        DownloadJobTest::SetUp();
        if (!DevServerProcess::available()) {
            GTEST_SKIP() << "this build has no devserver";
        }
        // The process id keeps test processes running at the same time out of each other's folder.
        // Removing it first clears what an earlier process with the same id may have left.
        dir_ = fs::path(::testing::TempDir()) / ("tapband_dl_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        DownloadJobTest::TearDown();
    }
    // A fresh job, run to its end callback.
    template <typename Job = DownloadRequest>
    Job* fetch(const std::string& url, const std::string& outName = "",
               const std::string& caFile = "") {
        // run() polls only while ended is null, so every fetch has to clear it. The progress list
        // is cleared too, so that it holds this job's values alone.
        owner_->ended = nullptr;
        owner_->progress.clear();
        Job* job = Job::create();
        // With no output name the body stays in memory and is read through getResponseData().
        if (!outName.empty()) {
            job->setOutPath((dir_ / outName).string());
        }
        job->setCaFile(caFile);
        job->lowSpeedTime = 1;  // the stalled answer ends in a second, not ten
        run(job, url);
        return job;
    }
    fs::path dir_;
};

TEST_F(DevServerDownloadTest, StatusesRedirectsAndBodies) {
    DevServerProcess dev(MODES);
    ASSERT_TRUE(dev.ready());
    const std::string base = dev.contentUrl();

    for (const char* path : {"musics/music103_score.json", "musics/music297_score.json"}) {
        SCOPED_TRACE(path);
        DownloadRequest* job = fetch(base + path, "status.json");
        EXPECT_FALSE(owner_->succeeded);
        // Curl reports no error for 204 and 304. It is the job that turns any status but 200 into
        // a failure, and it leaves no file behind.
        EXPECT_EQ(job->getCurlResult(), 0);
        EXPECT_FALSE(fs::exists(dir_ / "status.json"));
    }

    DownloadRequest* chain = fetch(base + "musics/music302_score.json", "chain.json");
    EXPECT_TRUE(owner_->succeeded);
    // Three redirects are followed before the real file arrives, and the comparison below shows
    // that nothing from the redirect answers got into it.
    EXPECT_EQ(chain->getRedirectCount(), 3);
    EXPECT_EQ(slurp(dir_ / "chain.json"), served("musics/music302_score.json"));

    DownloadRequest* loop = fetch(base + "musics/music401_score.json");
    EXPECT_FALSE(owner_->succeeded);
    EXPECT_EQ(loop->getCurlResult(), 47);  // too many redirects
    EXPECT_EQ(loop->getRedirectCount(), thread_worker::MAX_REDIRECTS);

    DownloadRequest* cut = fetch(base + "zips/iPadRetina/BG0.zip", "cut.zip");
    EXPECT_FALSE(owner_->succeeded);
    // Only a nonzero result is asked for here; the exact code for a cut body is checked in the
    // transfer tests.
    EXPECT_NE(cut->getCurlResult(), 0);
    EXPECT_FALSE(fs::exists(dir_ / "cut.zip"));

    // With lowSpeedLimit at its default of 1 byte per second and lowSpeedTime set to 1 by fetch(),
    // a silent connection is given up after about a second.
    DownloadRequest* stalled = fetch(base + "zips/iPadRetina/BG2.zip", "stall.zip");
    EXPECT_FALSE(owner_->succeeded);
    EXPECT_EQ(stalled->getCurlResult(), 28);  // below the low-speed limit for too long
    EXPECT_FALSE(fs::exists(dir_ / "stall.zip"));

    // No length: the whole body arrives, progress keeps its last value.
    DownloadRequest* chunked = fetch(base + "zips/iPadRetina/BG1.zip", "chunked.zip");
    EXPECT_TRUE(owner_->succeeded);
    EXPECT_EQ(slurp(dir_ / "chunked.zip"), served("zips/iPadRetina/BG1.zip"));
    EXPECT_FLOAT_EQ(chunked->getProgress(), 0.f);
    // How many progress callbacks arrive depends on how often the poll finds the job running, so
    // the values are checked and not their number.
    for (float p : owner_->progress) {
        EXPECT_FLOAT_EQ(p, 0.f);
    }

    // This path is not in MODES, so it is served normally and gives the counterpart to the chunked
    // case: progress ends at 1.
    DownloadRequest* known = fetch(base + "zips/iPadRetina/1_genre.zip", "known.zip");
    EXPECT_TRUE(owner_->succeeded);
    EXPECT_FLOAT_EQ(known->getProgress(), 1.f);

    fetch<DownloadJsonRequest>(base + "musics/music16_score.json");
    EXPECT_FALSE(owner_->succeeded);  // 200 with nothing in it is no document
    fetch<DownloadJsonRequest>(base + "musics/music301_score.json");
    EXPECT_TRUE(owner_->succeeded);
}

TEST_F(DevServerDownloadTest, OnlyWebSchemesEvenThroughRedirects) {
    DevServerProcess dev(MODES);
    ASSERT_TRUE(dev.ready());
    // The first URL is refused directly. The second is an ordinary web address whose answer
    // redirects to the same local file, so the limit has to hold for redirect targets too.
    for (const std::string& url :
         {std::string("file:///etc/passwd"), dev.contentUrl() + "musics/music104_score.json"}) {
        SCOPED_TRACE(url);
        DownloadRequest* job = fetch(url);
        EXPECT_FALSE(owner_->succeeded);
        EXPECT_EQ(job->getCurlResult(), 1);  // unsupported protocol
        EXPECT_TRUE(job->getResponseData().empty());
    }
}

TEST_F(DevServerDownloadTest, NoNetworkGivesTheNetworkFailureResults) {
    std::string gone;
    {
        // The server lives only in this block. Once it is destroyed its address is still well
        // formed but nobody listens there, hence result 7, could not connect.
        DevServerProcess dev;
        ASSERT_TRUE(dev.ready());
        gone = dev.contentUrl() + "musics.json";
    }
    EXPECT_EQ(fetch(gone)->getCurlResult(), 7);
    // The .invalid domain is reserved and never resolves, so this gives result 6, could not
    // resolve host, without depending on a real name.
    EXPECT_EQ(fetch("http://tapband-no-such-host.invalid/musics.json")->getCurlResult(), 6);
}

TEST_F(DevServerDownloadTest, HttpsTrustsItsOwnCaOnlyAndNeverFallsBackToHttp) {
    // This one has to be up before tls is started, because its address goes into the redirect that
    // tls is told to answer with.
    DevServerProcess plain;
    DevServerProcess other({"--https"});
    ASSERT_TRUE(plain.ready());
    ASSERT_TRUE(other.ready());
    DevServerProcess tls({"--https", "--mode",
                          "/musics/music103_score.json=redirect-to:" + plain.contentUrl() +
                              "musics/music103_score.json"});
    ASSERT_TRUE(tls.ready());
    const std::string url = tls.contentUrl() + "musics/music301_score.json";
    ASSERT_EQ(url.rfind("https://", 0), 0u);

    DownloadRequest* ok = fetch(url, "", tls.caFile());
    EXPECT_TRUE(owner_->succeeded);
    EXPECT_EQ(ok->getResponseData(), served("musics/music301_score.json"));

    // An empty CA path and the CA of a different server must both be refused, so a certificate is
    // not accepted merely because some CA file was given.
    for (const std::string& ca : {std::string(), other.caFile()}) {
        SCOPED_TRACE(ca);
        DownloadRequest* refused = fetch(url, "", ca);
        EXPECT_FALSE(owner_->succeeded);
        EXPECT_EQ(refused->getCurlResult(), 60);  // peer certificate not trusted
    }

    // The CA is the right one here, so the TLS connection works and the failure comes from the
    // redirect to plain HTTP, although http is accepted as a starting URL elsewhere.
    DownloadRequest* down =
        fetch(tls.contentUrl() + "musics/music103_score.json", "", tls.caFile());
    EXPECT_FALSE(owner_->succeeded);
    EXPECT_EQ(down->getCurlResult(), 1);
    // The plain server's log shows that the redirect was refused before a request went out, not
    // after the answer came back.
    EXPECT_EQ(plain.requestLog().find("music103"), std::string::npos);  // never asked
}

}  // namespace
