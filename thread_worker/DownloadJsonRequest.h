#pragma once
// A download kept in memory and parsed as one JSON document on the worker
// thread. It succeeds only when the transfer did and the body is a single
// well-formed document (an empty body is not).

#include <picojson.h>

#include <string>

#include "thread_worker/DownloadRequest.h"

namespace thread_worker {

class DownloadJsonRequest : public DownloadRequest {
public:
    static DownloadJsonRequest* create();

    bool ThreadExecute() override;

    // The parsed document (null until a successful run).
    const picojson::value& getJsonValue() const { return json_; }
    // Why the body was refused, when it was.
    const std::string& getJsonError() const { return jsonError_; }

protected:
    DownloadJsonRequest() = default;

private:
    picojson::value json_;
    std::string jsonError_;
};

}  // namespace thread_worker
