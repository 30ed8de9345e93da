// Feeds arbitrary bytes to the reply rule of the web API and to the readers
// every caller uses on an accepted reply: none may fault, and a number they
// hand out is always finite and inside the range asked for.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/ServerReply.h"

namespace {

void readEverything(const picojson::object& object, int depth) {
    for (const auto& [key, value] : object) {
        std::string s;
        bool b = false;
        double d = 0;
        int i = 0;
        server::readString(object, key, s);
        server::readBool(object, key, b);
        if (server::readNumber(object, key, d, -86400.0, 86400.0) &&
            (!std::isfinite(d) || d < -86400.0 || d > 86400.0)) {
            std::abort();
        }
        if (server::readInt(object, key, i, 0, 44) && (i < 0 || i > 44)) {
            std::abort();
        }
        server::readInt(object, key, i);
        if (depth > 0) {
            if (const picojson::object* inner = server::readObject(object, key)) {
                readEverything(*inner, depth - 1);
            }
            if (const picojson::array* list = server::readArray(object, key)) {
                for (const picojson::value& item : *list) {
                    if (item.is<picojson::object>()) {
                        readEverything(item.get<picojson::object>(), depth - 1);
                    }
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    picojson::value document;
    const picojson::object* reply = nullptr;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (server::acceptedReplyText(body, document, &reply)) {
        readEverything(*reply, 4);
    }
    return 0;
}
