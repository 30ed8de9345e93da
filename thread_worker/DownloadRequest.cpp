/*
 * Copies the job's settings into a plain request, runs the blocking transfer on the calling thread
 * and copies the outcome into the fields the getters read. Those fields are written without a
 * lock, so they are to be read once the run is over; only progress is published during the
 * transfer. The process-wide certificate path is sampled when a job is constructed, so a later
 * change does not reach existing jobs.
 */
#include "thread_worker/DownloadRequest.h"

#include <mutex>

#include "engine/base/log.h"
#include "engine/base/ref.h"

namespace thread_worker {

namespace {

// Guards g_defaultCaFile; the getter returns a copy, so no caller keeps a reference into the
// string after unlocking.
std::mutex g_caMutex;
std::string g_defaultCaFile;

}  // namespace

DownloadRequest* DownloadRequest::create() {
    auto* job = new DownloadRequest();
    return engine::finishCreate(job, job->init());
}

DownloadRequest::DownloadRequest() : caFile_(getDefaultCaFile()) {}

DownloadRequest::~DownloadRequest() = default;

void DownloadRequest::setRequestData(const char* data, size_t size) {
    if (data && size > 0) {
        requestData_.assign(data, size);
    } else {
        requestData_.clear();
    }
}

void DownloadRequest::setDefaultCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_caMutex);
    g_defaultCaFile = path;
}

std::string DownloadRequest::getDefaultCaFile() {
    std::lock_guard<std::mutex> lock(g_caMutex);
    return g_defaultCaFile;
}

bool DownloadRequest::ThreadExecute() {
    S_HTTP_REQUEST request;
    request.post = requestType_ == HTTP_REQUEST_POST;
    request.url = url_;
    request.body = requestData_;
    request.headers = headers_;
    request.outPath = outPath_;
    request.timeout = timeout;
    request.connectTimeout = connectTimeout;
    request.lowSpeedLimit = lowSpeedLimit;
    request.lowSpeedTime = lowSpeedTime;
    request.caFile = caFile_;
    request.maxBodySize = maxBodySize_;
    request.allowedHosts = allowedHosts_;

    S_HTTP_RESULT result;
    const bool ok = httpTransfer(request, result, [this](float p) { setProgress(p); });
    // Stored before the success check, so a failed run also replaces the previous body and codes.
    responseData_ = std::move(result.body);
    responseCode_ = result.responseCode;
    curlResult_ = result.curlResult;
    redirects_ = result.redirects;
    if (!ok) {
        // Never the query string: it carries the device and user ids.
        engine::log("download \"%s\" %s failed: result %d, status %d", tag_.c_str(),
                    urlForLog(url_).c_str(), curlResult_, responseCode_);
    }
    return ok;
}

}  // namespace thread_worker
