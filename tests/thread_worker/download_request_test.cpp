// The download jobs as their callers use them: queued with the dispatcher,
// outcome read in the end callback on the polling thread.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "server/ServerReply.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/loopback_http_server.h"
#include "thread_worker/DownloadJsonRequest.h"
#include "thread_worker/DownloadRequest.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

using tapband_test::LoopbackHttpServer;
using thread_worker::DownloadJsonRequest;
using thread_worker::DownloadRequest;
using thread_worker::ThreadJob;
using thread_worker::ThreadWorkerManager;

class Owner : public engine::Ref {
public:
    int onProgress(ThreadJob*, float p) {
        progress.push_back(p);
        return 0;
    }
    int onEnd(ThreadJob* job) {
        ended = job;
        succeeded = job->isSucceed();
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
    return LoopbackHttpServer::response(500, "{\"status\":true}");
}

class DownloadJobTest : public tapband_test::EngineTest {
protected:
    void TearDown() override {
        ThreadWorkerManager::shareObject()->waitUntilSettled();
        owner_->release();
        tapband_test::EngineTest::TearDown();
    }
    // Queues the job and polls until its end callback has run.
    void run(DownloadRequest* job, const std::string& path) {
        job->setRequestType(thread_worker::HTTP_REQUEST_GET);
        job->setUrl(server_.url(path));
        job->setProgressCallback(owner_, &Owner::onProgress);
        job->setEndCallback(owner_, &Owner::onEnd);
        ThreadWorkerManager* mgr = ThreadWorkerManager::shareObject();
        mgr->addJobRequest(job);
        while (!owner_->ended) {
            mgr->checkThread(0.f);
            if (!owner_->ended) {
                mgr->waitUntilAnyEnded();
            }
        }
    }
    LoopbackHttpServer server_{answer};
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
    for (const Case c : std::vector<Case>{{"/reply", true, true},
                                          {"/refused", true, false},
                                          {"/empty", false, false},
                                          {"/status500", false, false}}) {
        SCOPED_TRACE(c.path);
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
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    DownloadRequest* job = DownloadRequest::create();
    job->setTag("logAccess");
    run(job, "/status500?user_id=4711&udid=device-secret");
    engine::setLogSink(nullptr);
    EXPECT_FALSE(owner_->succeeded);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("logAccess"), std::string::npos);
    EXPECT_NE(lines[0].find("/status500"), std::string::npos);
    EXPECT_EQ(lines[0].find('?'), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("4711"), std::string::npos) << lines[0];
}

TEST_F(DownloadJobTest, NewJobsTrustTheProcessWideCertificateFile) {
    DownloadRequest::setDefaultCaFile("/etc/tapband-test-ca.pem");
    DownloadRequest* job = DownloadRequest::create();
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
