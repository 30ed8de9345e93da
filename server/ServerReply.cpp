/*
 * Decides whether a reply counts and takes typed values out of it. Job, parsed document and raw
 * text all end in the same check of status. The readers look up a key, test its type and only then
 * write the result. Objects and arrays are handed out as pointers into the parsed data, so they
 * last only as long as it does.
 */
#include "server/ServerReply.h"

#include <cmath>

#include "engine/platform/json.h"
#include "thread_worker/DownloadJsonRequest.h"

namespace server {

namespace {

const picojson::value* find(const picojson::object& object, const std::string& key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

}  // namespace

const picojson::object* acceptedReply(const picojson::value& document) {
    if (!document.is<picojson::object>()) {
        return nullptr;
    }
    const picojson::object& reply = document.get<picojson::object>();
    bool status = false;
    if (!readBool(reply, "status", status) || !status) {
        return nullptr;
    }
    return &reply;
}

const picojson::object* acceptedReply(const thread_worker::DownloadJsonRequest* job) {
    if (!job || !job->isSucceed()) {
        return nullptr;
    }
    return acceptedReply(job->getJsonValue());
}

bool acceptedReplyText(std::string_view body, picojson::value& document,
                       const picojson::object** reply) {
    std::string error;
    *reply = nullptr;
    // The reply is already null here, so a failed parse leaves no stale pointer. On success it
    // points into document, which the caller must keep unchanged while using it.
    if (!engine::parseJson(body, document, error)) {
        return false;
    }
    *reply = acceptedReply(document);
    return *reply != nullptr;
}

bool readString(const picojson::object& object, const std::string& key, std::string& out) {
    const picojson::value* v = find(object, key);
    if (!v || !v->is<std::string>()) {
        return false;
    }
    out = v->get<std::string>();
    return true;
}

bool readBool(const picojson::object& object, const std::string& key, bool& out) {
    const picojson::value* v = find(object, key);
    if (!v || !v->is<bool>()) {
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool readNumber(const picojson::object& object, const std::string& key, double& out, double min,
                double max) {
    const picojson::value* v = find(object, key);
    if (!v || !v->is<double>()) {
        return false;
    }
    const double d = v->get<double>();
    // NaN would pass both range tests, since comparing with it gives false, so isfinite is needed
    // as well.
    if (!std::isfinite(d) || d < min || d > max) {
        return false;
    }
    out = d;
    return true;
}

bool readInt(const picojson::object& object, const std::string& key, int& out, int min, int max) {
    double d = 0;
    // The range is tested before the fraction is dropped: with max 10, 9.9 becomes 9 but 10.5 is
    // refused. A value that passes fits an int, which keeps the cast below defined.
    if (!readNumber(object, key, d, static_cast<double>(min), static_cast<double>(max))) {
        return false;
    }
    out = static_cast<int>(std::trunc(d));
    return true;
}

const picojson::object* readObject(const picojson::object& object, const std::string& key) {
    const picojson::value* v = find(object, key);
    return v && v->is<picojson::object>() ? &v->get<picojson::object>() : nullptr;
}

const picojson::array* readArray(const picojson::object& object, const std::string& key) {
    const picojson::value* v = find(object, key);
    return v && v->is<picojson::array>() ? &v->get<picojson::array>() : nullptr;
}

}  // namespace server
