#pragma once
// Where the servers are: the web API, the information pages and the content
// files, each a base URL that ends with a slash (paths are appended to it).
// Each has a default, which the environment overrides and a command-line
// option overrides in turn; "none" (or an empty value) means there is no such
// server, and nothing is sent to it. The certificate file the transfers trust
// (empty: the system's store) is set the same way.
//
// Main thread: set at start, read when requests are built.

#include <string>

namespace server {

class ServerSettings {
public:
    enum BASE { BASE_API = 0, BASE_INFORMATION = 1, BASE_CONTENT = 2, BASE_NUM = 3 };

    static constexpr const char* DEFAULT_API_URL = "https://api.tapband.example/";
    static constexpr const char* DEFAULT_INFORMATION_URL = "https://info.tapband.example/";
    static constexpr const char* DEFAULT_CONTENT_URL = "https://content.tapband.example/";

    // The environment variable and the command-line option of each base.
    static const char* envName(BASE base);
    static const char* optionName(BASE base);
    static constexpr const char* CA_FILE_ENV = "TAPBAND_CA_FILE";
    static constexpr const char* CA_FILE_OPTION = "--ca-file";

    static ServerSettings& current();
    // Back to the defaults (tests).
    static void reset();

    // The base URL, or empty when there is no such server.
    const std::string& baseUrl(BASE base) const { return bases_[base]; }
    // http or https, no query or fragment; a missing final slash is added.
    // "none" or empty clears it. False (and the setting unchanged) with a
    // reason in error otherwise.
    bool setBaseUrl(BASE base, const std::string& value, std::string& error);
    // Reads the environment variables; false with a reason at the first bad one.
    bool applyEnvironment(std::string& error);

    const std::string& caFile() const { return caFile_; }
    void setCaFile(const std::string& path) { caFile_ = path; }

private:
    ServerSettings();
    std::string bases_[BASE_NUM];
    std::string caFile_;
};

}  // namespace server
