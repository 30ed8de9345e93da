#pragma once
// One HTTP transfer as a background job: set the request on the main thread,
// queue it with the dispatcher, read the outcome in the end callback. The
// body goes to the out path, or into memory when there is none. The job
// succeeds only when libcurl reports no error and the final status is 200;
// a file download that fails leaves no file.
//
// The four time limits are plain fields: a caller that needs other values
// (the large archive downloads) writes them before queuing the job.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "thread_worker/HttpTransfer.h"
#include "thread_worker/ThreadJob.h"

namespace thread_worker {

enum HttpRequestType {
    HTTP_REQUEST_GET = 0,
    HTTP_REQUEST_POST = 1,
    HTTP_REQUEST_DEFAULT = 2,  // sent as GET
};

class DownloadRequest : public ThreadJob {
public:
    static DownloadRequest* create();
    ~DownloadRequest() override;

    bool ThreadExecute() override;

    void setRequestType(HttpRequestType type) { requestType_ = type; }
    HttpRequestType getRequestType() const { return requestType_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    // The bytes are copied.
    void setRequestData(const char* data, size_t size);
    const char* getRequestData() const { return requestData_.data(); }
    size_t getRequestDataSize() const { return requestData_.size(); }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setOutPath(const std::string& path) { outPath_ = path; }
    const std::string& getOutPath() const { return outPath_; }
    const std::string& getResponseData() const { return responseData_; }
    void setResponseData(const std::string& data) { responseData_ = data; }
    int getResponseCode() const { return responseCode_; }
    void setResponseCode(int code) { responseCode_ = code; }
    // libcurl's result of the transfer; CURL_RESULT_OPEN_FAILED when the out
    // file could not be opened. 6 and 7 mean no network.
    int getCurlResult() const { return curlResult_; }
    // How many redirects the transfer followed.
    int getRedirectCount() const { return redirects_; }

    // Trusted certificates of this job (empty: the system's store). A new
    // job starts with the process-wide setting.
    void setCaFile(const std::string& path) { caFile_ = path; }
    const std::string& getCaFile() const { return caFile_; }
    // Only these servers' hosts, for the address and every redirect (empty: any).
    void setAllowedHosts(const std::vector<std::string>& bases) { allowedHosts_ = bases; }
    // The body size cap (0: MAX_MEMORY_BODY in memory, MAX_FILE_BODY to a file).
    void setMaxBodySize(int64_t bytes) { maxBodySize_ = bytes; }

    // The process-wide certificate setting for jobs created from now on
    // (main thread, before queuing).
    static void setDefaultCaFile(const std::string& path);
    static std::string getDefaultCaFile();

    int timeout = 120;  // seconds, the whole transfer
    int connectTimeout = 5;
    int lowSpeedLimit = 1;  // bytes per second
    int lowSpeedTime = 10;  // seconds below the limit before the transfer ends

protected:
    DownloadRequest();
    bool init() { return true; }

private:
    HttpRequestType requestType_ = HTTP_REQUEST_DEFAULT;
    std::string url_;
    std::string requestData_;
    std::string tag_;
    void* userData_ = nullptr;
    std::vector<std::string> headers_;
    std::string outPath_;
    std::string responseData_;
    int responseCode_ = 0;
    int curlResult_ = 0;
    int redirects_ = 0;
    std::string caFile_;
    int64_t maxBodySize_ = 0;
    std::vector<std::string> allowedHosts_;
};

}  // namespace thread_worker
