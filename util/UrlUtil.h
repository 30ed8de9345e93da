#pragma once
// Reading addresses that come from outside the program (server replies, pages
// in the in-app browser) before anything acts on them. The parsing is
// libcurl's URL parser; on top of it an address with user information, a
// backslash, a percent sign in the host or any control character or space is
// refused outright, since those are the forms that make one host look like
// another.
//
// Safe on any thread.

#include <string>
#include <vector>

namespace util {

class UrlUtil {
public:
    struct S_URL_PARTS {
        std::string scheme;  // lower case
        std::string host;    // lower case
        int port = 0;        // the scheme's default when none is given
    };

    // False for anything that is not scheme://host[:port][/path][?query][#fragment]
    // with one of the refused forms above.
    static bool parse(const std::string& url, S_URL_PARTS& out);
    // The scheme in lower case ("httpx" for "httpx://a"); empty when the
    // address does not parse.
    static std::string scheme(const std::string& url);
    static bool isHttpOrHttps(const std::string& url);
    // An http or https address whose host and port are those of one of the
    // bases (base URLs of the servers; empty entries are skipped).
    static bool isAllowedHost(const std::string& url, const std::vector<std::string>& bases);
};

}  // namespace util
