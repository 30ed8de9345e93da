// Addresses from servers and pages are judged by their parsed scheme and
// host, so look-alike hosts and schemes do not pass.

#include "util/UrlUtil.h"

#include <gtest/gtest.h>

namespace {

using util::UrlUtil;

TEST(UrlUtilTest, SchemeIsParsedNotPrefixMatched) {
    struct Case {
        const char* url;
        const char* scheme;
        bool web;
    } cases[] = {
        {"http://a.example/", "http", true},
        {"HTTPS://a.example/x?y#z", "https", true},
        {"httpx://a.example/", "httpx", false},
        {"https-evil://a.example/", "https-evil", false},
        {"http:a.example", "", false},  // no "//": not an address with a host
        {"javascript:alert(1)", "", false},
        {"file:///etc/passwd", "", false},  // no host
        {"a.example/path", "", false},      // no scheme at all
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UrlUtil::scheme(c.url), c.scheme);
        EXPECT_EQ(UrlUtil::isHttpOrHttps(c.url), c.web);
    }
}

TEST(UrlUtilTest, OnlyTheServersHostsAndPortsAreAllowed) {
    const std::vector<std::string> bases = {"https://info.example/", "",
                                            "http://127.0.0.1:8080/content/"};
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://info.example/page#badge=3", true},
        {"https://INFO.Example/page", true},
        {"https://info.example:443/page", true},  // the default port written out
        {"http://127.0.0.1:8080/other", true},
        {"http://info.example/page", false},        // port 80, not the server's 443
        {"https://info.example:8443/page", false},  // another port
        {"http://127.0.0.1/", false},
        {"https://info.example.evil.example/", false},
        {"https://evilinfo.example/", false},
        {"https://evil.example/info.example/", false},
        {"https://evil.example/?u=https://info.example/", false},
        {"https://info.example@evil.example/", false},  // user information
        {"https://user:pw@info.example/", false},
        {"https://evil.example\\@info.example/", false},
        {"https://info.example%2eevil.example/", false},
        {"https://info.example./", false},
        {"https://info .example/", false},
        {"https://info.example/\npage", false},
        {"ftp://info.example/", false},
        {"httpx://info.example/", false},
        {"//info.example/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UrlUtil::isAllowedHost(c.url, bases), c.allowed);
    }
    EXPECT_FALSE(UrlUtil::isAllowedHost("https://info.example/", {}));
}

}  // namespace
