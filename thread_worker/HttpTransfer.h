#pragma once
// One HTTP transfer on libcurl, made on the calling thread: the body goes to a
// file or into memory, progress is reported as it arrives, and the outcome is
// libcurl's result code plus the last status. `DownloadRequest` runs it on a
// worker thread; the benches and tests call it directly.
//
// What it refuses, whatever the caller asks: any scheme but http and https
// (also in a redirect), a redirect from https down to http, more than
// `MAX_REDIRECTS` redirects, a body above the size cap, header lines with a
// line break in them, and, when the request names allowed hosts, any address
// or redirect off them. TLS peer and host verification are always on.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace thread_worker {

struct S_HTTP_REQUEST {
    bool post = false;  // else GET
    std::string url;
    std::string body;  // the POST body
    std::vector<std::string> headers;
    std::string outPath;  // empty: the body is kept in memory
    int timeout = 120;    // seconds, the whole transfer with its redirects
    int connectTimeout = 5;
    int lowSpeedLimit = 1;    // bytes per second
    int lowSpeedTime = 10;    // seconds below the limit before giving up
    std::string caFile;       // trusted certificates; empty: the system's
    int64_t maxBodySize = 0;  // 0: MAX_MEMORY_BODY or MAX_FILE_BODY
    // When not empty: the address and every redirect must be on the host and
    // port of one of these base URLs (util::UrlUtil::isAllowedHost).
    std::vector<std::string> allowedHosts;
};

struct S_HTTP_RESULT {
    std::string body;  // when kept in memory
    int responseCode = 0;
    int curlResult = 0;
    int redirects = 0;
};

// The transfer result when the output file cannot be opened (the server is
// not contacted).
constexpr int CURL_RESULT_OPEN_FAILED = 93;
constexpr int MAX_REDIRECTS = 10;
// A song list of the largest catalogue is a few MiB; replies are small.
constexpr int64_t MAX_MEMORY_BODY = 32LL << 20;
// The largest archive (a song's data at the highest resolution) is far below.
constexpr int64_t MAX_FILE_BODY = 1LL << 30;

// Initialises libcurl for the process once (all features, SSL included);
// safe to call from any thread, any number of times.
void initHttpLibrary();

// Performs the transfer. progress receives 0..1 when the length is known and
// is not called otherwise. True exactly when libcurl reported success and the
// final status is 200. A file download that fails leaves no file behind
// (whatever was at the path before is gone too).
bool httpTransfer(const S_HTTP_REQUEST& request, S_HTTP_RESULT& result,
                  const std::function<void(float)>& progress = {});

// A URL as it may appear in a log: scheme, host, port and path only. The
// query string (which carries the device and user ids), the fragment and any
// user name or password are left out.
std::string urlForLog(const std::string& url);

}  // namespace thread_worker
