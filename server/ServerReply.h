#pragma once
// What a web API reply must be before anything in it is used: a JSON object
// whose "status" is the boolean true. Anything else (a failed transfer, a
// body that is not JSON, an array, a string, "status" missing, false, 1 or
// "true") counts as no reply, and the caller takes its failure path.
//
// The readers below take a value out of an accepted reply only when it has
// the right type, and a number only when it is finite and inside the range
// the caller can use; otherwise they leave the out value alone and return
// false. Main thread or worker thread; nothing here throws.

#include <picojson.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace thread_worker {
class DownloadJsonRequest;
}

namespace server {

// The reply object, or null when the document does not count.
const picojson::object* acceptedReply(const picojson::value& document);
// The same for a finished JSON job: null unless the job succeeded.
const picojson::object* acceptedReply(const thread_worker::DownloadJsonRequest* job);
// The same for a body as received (guarded parse first).
bool acceptedReplyText(std::string_view body, picojson::value& document,
                       const picojson::object** reply);

bool readString(const picojson::object& object, const std::string& key, std::string& out);
bool readBool(const picojson::object& object, const std::string& key, bool& out);
// A number, finite and within [min, max].
bool readNumber(const picojson::object& object, const std::string& key, double& out,
                double min = -std::numeric_limits<double>::max(),
                double max = std::numeric_limits<double>::max());
// A number that is finite and within [min, max], its fraction dropped.
bool readInt(const picojson::object& object, const std::string& key, int& out,
             int min = std::numeric_limits<int>::min(), int max = std::numeric_limits<int>::max());
const picojson::object* readObject(const picojson::object& object, const std::string& key);
const picojson::array* readArray(const picojson::object& object, const std::string& key);

}  // namespace server
