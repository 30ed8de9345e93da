#pragma once
// The rules every address from the servers or from a page passes before the
// game acts on it: only the configured servers' hosts, only http or https,
// numbers only within their ranges, and the parents' page address built with
// every value encoded.
//
// Main thread (the server settings are read here).

#include <string>
#include <vector>

namespace music_select {

class InformationUrls {
public:
    // The base URLs whose hosts pages and pictures may come from: the
    // information pages and the content files (the web API too, which serves
    // the replies that name them). Unset servers are left out.
    static std::vector<std::string> serverBases();
    // An http or https address on one of those hosts.
    static bool isServerAddress(const std::string& url);

    // A picture value of a reply: one that starts with "http" is an address
    // as it is, anything else a name under the content server's picture
    // folder for the resolution class. Empty when the result is not a
    // server address (or there is no content server).
    static std::string pictureAddress(const std::string& value);

    // The parents' page: base + "?ru=" + user id + "&device_name=" ... +
    // "&application=116", every value form-encoded. Empty when there is no
    // information server.
    static std::string parentsPageUrl();
    static std::string parentsPageUrl(const std::string& base, const std::string& userId,
                                      const std::string& deviceName, const std::string& os,
                                      const std::string& appVersion);
    static constexpr const char* PARENTS_PAGE_PATH = "parents";

    // The decimal number at text[pos] as atoi reads it (optional sign,
    // digits, up to the first other character; 0 when there are none), but
    // false when it leaves [low, high] or overflows.
    static bool readNumber(const std::string& text, size_t pos, long low, long high, long& out);
    // A JSON number (as double) that is finite and within [low, high].
    static bool isNumberInRange(double value, double low, double high);
};

}  // namespace music_select
