/*
 * Turns each game report into a GET job and counts what was queued and what was accepted. send
 * builds the URL from the call's parameters, and the job later ends in the receiver, which holds
 * both counters. The server owns one reference to the receiver and each job takes its own.
 */
#include "app/shell/WebApiGameServer.h"

#include <map>
#include <string>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "server/CreateURL.h"
#include "server/ServerReply.h"
#include "thread_worker/DownloadJsonRequest.h"
#include "thread_worker/ThreadWorkerManager.h"

// The end callbacks' target: a reference-counted object the jobs retain, so
// it outlives a server entry replaced while its jobs run.
class WebApiGameServer::Receiver : public engine::Ref {
public:
    Receiver() = default;
    int onEnd(thread_worker::ThreadJob* job) {
        // The cast holds because send, the only place that installs this callback, creates
        // DownloadJsonRequest jobs.
        auto* json = static_cast<thread_worker::DownloadJsonRequest*>(job);
        if (server::acceptedReply(json)) {
            ++accepted;
        }
        return 0;
    }
    int queued = 0;
    int accepted = 0;
};

namespace {

int apiType(GameServerCall::API api) {
    switch (api) {
        case GameServerCall::API_GAME_RESULT:
            return util::CreateURL::API_GAME_RESULT;
        case GameServerCall::API_LOG_PLAY:
            return util::CreateURL::API_LOG_PLAY;
        case GameServerCall::API_HANDLER:
            return util::CreateURL::API_HANDLER;
    }
    return -1;
}

}  // namespace

WebApiGameServer::WebApiGameServer() : receiver_(new Receiver()) {}

WebApiGameServer::~WebApiGameServer() {
    // Gives up only the server's own reference; jobs still running keep the receiver alive for
    // their callbacks.
    receiver_->release();
}

void WebApiGameServer::send(const GameServerCall& call) {
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : call.params) {
        // emplace keeps the first value of a repeated name: id=1 followed by id=2 sends 1.
        values.emplace(name, value);
    }
    std::string url;
    if (!util::CreateURL::getInstance()->createURL(url, apiType(call.api), &values)) {
        return;  // nothing to send it to, or not everything it needs
    }
    thread_worker::DownloadJsonRequest* job = thread_worker::DownloadJsonRequest::create();
    job->setRequestType(thread_worker::HTTP_REQUEST_GET);
    job->setUrl(url);
    job->setTag(call.tag);
    job->setEndCallback(receiver_, &Receiver::onEnd);
    thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(job);
    // Calls dropped above for want of a URL are not counted.
    ++receiver_->queued;
}

int WebApiGameServer::queuedCount() const {
    return receiver_->queued;
}
int WebApiGameServer::acceptedCount() const {
    return receiver_->accepted;
}
