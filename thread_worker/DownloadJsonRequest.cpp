/*
 * Runs the inherited transfer into memory and then parses the body on the same worker thread, so
 * false means that either step failed.
 */
#include "thread_worker/DownloadJsonRequest.h"

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/platform/json.h"

namespace thread_worker {

DownloadJsonRequest* DownloadJsonRequest::create() {
    auto* job = new DownloadJsonRequest();
    return engine::finishCreate(job, job->init());
}

bool DownloadJsonRequest::ThreadExecute() {
    // The parser reads the in-memory body, so a path set by the caller is dropped.
    setOutPath("");
    json_ = picojson::value();
    jsonError_.clear();
    if (!DownloadRequest::ThreadExecute()) {
        return false;
    }
    if (!engine::parseJson(getResponseData(), json_, jsonError_)) {
        engine::log("download \"%s\" %s: not JSON: %s", getTag().c_str(),
                    urlForLog(getUrl()).c_str(), jsonError_.c_str());
        return false;
    }
    return true;
}

}  // namespace thread_worker
