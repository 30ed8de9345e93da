/*
 * Keeps one process-wide set of base URLs and a certificate file path. The constructor fills in
 * the defaults, and applyEnvironment passes each variable that is set through setBaseUrl, which
 * checks an address before storing it. Because of the stored final slash, CreateURL::createURL can
 * append a path directly.
 */
#include "server/ServerSettings.h"

#include <cstdlib>

namespace server {

namespace {

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= s.size()) {
            return false;
        }
        char c = s[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

const char* ServerSettings::envName(BASE base) {
    switch (base) {
        case BASE_API:
            return "TAPBAND_API_URL";
        case BASE_INFORMATION:
            return "TAPBAND_INFORMATION_URL";
        default:
            return "TAPBAND_CONTENT_URL";
    }
}

const char* ServerSettings::optionName(BASE base) {
    switch (base) {
        case BASE_API:
            return "--api-url";
        case BASE_INFORMATION:
            return "--information-url";
        default:
            return "--content-url";
    }
}

// The defaults follow the order of BASE, which indexes the array.
ServerSettings::ServerSettings()
    : bases_{DEFAULT_API_URL, DEFAULT_INFORMATION_URL, DEFAULT_CONTENT_URL} {}

ServerSettings& ServerSettings::current() {
    static ServerSettings settings;
    return settings;
}

void ServerSettings::reset() {
    ServerSettings fresh;
    // Assigns into the same object, so references obtained from current stay valid. The
    // certificate path is emptied too.
    current() = fresh;
}

bool ServerSettings::setBaseUrl(BASE base, const std::string& value, std::string& error) {
    if (base < 0 || base >= BASE_NUM) {
        error = "no such server";
        return false;
    }
    if (value.empty() || value == "none") {
        bases_[base].clear();
        return true;
    }
    const size_t schemeEnd = value.find("://");
    const bool web = startsWithNoCase(value, "http://") || startsWithNoCase(value, "https://");
    if (!web || schemeEnd == std::string::npos || schemeEnd + 3 >= value.size() ||
        value[schemeEnd + 3] == '/') {
        error = "a server address starts with http:// or https:// and a host: " + value;
        return false;
    }
    if (value.find_first_of("?# \t\r\n") != std::string::npos) {
        error = "a server address has no query, fragment or spaces: " + value;
        return false;
    }
    bases_[base] = value.back() == '/' ? value : value + "/";
    return true;
}

bool ServerSettings::applyEnvironment(std::string& error) {
    for (int b = 0; b < BASE_NUM; ++b) {
        const BASE base = static_cast<BASE>(b);
        if (const char* v = std::getenv(envName(base))) {
            // Nothing is rolled back: if the second base is bad, the first keeps its new value and
            // the certificate variable is not read.
            if (!setBaseUrl(base, v, error)) {
                error = std::string(envName(base)) + ": " + error;
                return false;
            }
        }
    }
    // An empty value changes nothing here, whereas an empty base variable clears that server.
    if (const char* v = std::getenv(CA_FILE_ENV); v && *v) {
        caFile_ = v;
    }
    return true;
}

}  // namespace server
