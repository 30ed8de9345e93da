/*
 * Breaks an address into scheme, host and port with libcurl's URL parser and answers questions
 * about them. The public checks all go through parse, which screens the raw text first, then lets
 * libcurl split it, and writes its result only on success. A refused address therefore ends as
 * false or an empty scheme. No state is kept between calls.
 */
#include "util/UrlUtil.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace util {

namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* h) const { curl_url_cleanup(h); }
};
struct CurlStringDeleter {
    void operator()(char* s) const { curl_free(s); }
};

// False also covers a part that is simply absent, since libcurl reports that as an error code; out
// is then left untouched.
bool getPart(CURLU* h, CURLUPart part, unsigned flags, std::string& out) {
    char* raw = nullptr;
    if (curl_url_get(h, part, &raw, flags) != CURLUE_OK || !raw) {
        return false;
    }
    std::unique_ptr<char, CurlStringDeleter> owned(raw);
    out = raw;
    return true;
}

std::string lower(std::string s) {
    for (char& c : s) {
        // The cast to unsigned char matters: tolower is undefined for negative values other than
        // EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Beyond what the parser accepts: the tricks that make a link read as one
// host and go to another.
bool hasRefusedCharacters(const std::string& url) {
    if (url.empty() || url.size() > 8192) {
        return true;
    }
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f || c == '\\') {
            return true;
        }
    }
    return false;
}

}  // namespace

bool UrlUtil::parse(const std::string& url, S_URL_PARTS& out) {
    if (hasRefusedCharacters(url)) {
        return false;
    }
    // The scheme must be written out: the parser would otherwise guess one.
    size_t colon = url.find(':');
    // Tests the first colon, so "example.com:80/a" is refused: "80/" follows it, not "//".
    if (colon == std::string::npos || colon == 0 || url.compare(colon, 3, "://") != 0) {
        return false;
    }
    std::unique_ptr<CURLU, UrlHandleDeleter> h(curl_url());
    // The flag admits schemes libcurl cannot transfer, so callers must check the scheme
    // themselves.
    if (!h ||
        curl_url_set(h.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return false;
    }
    std::string user, password, scheme, host, port;
    if (getPart(h.get(), CURLUPART_USER, 0, user) ||
        getPart(h.get(), CURLUPART_PASSWORD, 0, password)) {
        return false;
    }
    if (!getPart(h.get(), CURLUPART_SCHEME, 0, scheme) ||
        !getPart(h.get(), CURLUPART_HOST, 0, host) || host.empty() ||
        host.find('%') != std::string::npos) {
        return false;
    }
    S_URL_PARTS parts;
    parts.scheme = lower(scheme);
    parts.host = lower(host);
    // Without an explicit port, https yields 443; a scheme with no default known to libcurl leaves
    // 0.
    if (getPart(h.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT, port)) {
        parts.port = std::atoi(port.c_str());
    }
    out = parts;
    return true;
}

std::string UrlUtil::scheme(const std::string& url) {
    S_URL_PARTS parts;
    return parse(url, parts) ? parts.scheme : std::string();
}

bool UrlUtil::isHttpOrHttps(const std::string& url) {
    const std::string s = scheme(url);
    return s == "http" || s == "https";
}

bool UrlUtil::isAllowedHost(const std::string& url, const std::vector<std::string>& bases) {
    S_URL_PARTS parts;
    if (!parse(url, parts) || (parts.scheme != "http" && parts.scheme != "https")) {
        return false;
    }
    for (const std::string& base : bases) {
        S_URL_PARTS allowed;
        if (base.empty() || !parse(base, allowed)) {
            continue;
        }
        if (allowed.host == parts.host && allowed.port == parts.port) {
            return true;
        }
    }
    return false;
}

}  // namespace util
