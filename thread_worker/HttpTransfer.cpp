/*
 * Performs one blocking transfer with a fresh libcurl handle per call. A Transfer opens the
 * destination, sets the options and then performs one request per redirect hop, while libcurl
 * hands body bytes and progress to the callbacks through a shared Sink. The Sink's cap and file
 * must be filled in before the options are set, because the options depend on them. The result
 * code, the last status, the cap flag and the closing of the file together decide the outcome.
 */
#include "thread_worker/HttpTransfer.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cstdio>
#include <mutex>

#include "util/UrlUtil.h"

namespace thread_worker {

namespace {

bool hasScheme(const std::string& url, const char* scheme) {
    size_t n = 0;
    while (scheme[n] != '\0') {
        if (n >= url.size()) {
            return false;
        }
        char c = url[n];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != scheme[n]) {
            return false;
        }
        ++n;
    }
    return true;
}

bool isHttps(const std::string& url) {
    return hasScheme(url, "https://");
}
bool isHttpOrHttps(const std::string& url) {
    return hasScheme(url, "http://") || isHttps(url);
}

// Other 3xx codes, such as 304, are not followed; such a reply ends the hops and then fails the
// test for 200.
bool isRedirect(long code) {
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

constexpr long FILE_BUFFER_SIZE = 100 * 1024;

// State the callbacks share with the transfer; its pointers are borrowed. A non-null file takes
// precedence over memory, and dropped redirect bodies do not count in written.
struct Sink {
    CURL* handle = nullptr;
    FILE* file = nullptr;
    std::string* memory = nullptr;
    int64_t cap = 0;
    int64_t written = 0;
    bool overCap = false;
    const std::function<void(float)>* progress = nullptr;
};

// The body of a redirect that is followed is nobody's; it is dropped so a
// file holds only the final answer.
bool inRedirect(CURL* handle) {
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    return isRedirect(code);
}

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (inRedirect(sink->handle)) {
        return n;
    }
    // Comparing with the room left avoids an overflow in the sum: with a cap of 100 and 90
    // written, a chunk of 10 fits and one of 11 is refused.
    if (static_cast<int64_t>(n) > sink->cap - sink->written) {
        sink->overCap = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    if (sink->file) {
        // A short count, as on a full disk, makes libcurl stop with a write error.
        const size_t put = std::fwrite(data, 1, n, sink->file);
        sink->written += static_cast<int64_t>(put);
        return put;
    }
    sink->memory->append(data, n);
    sink->written += static_cast<int64_t>(n);
    return n;
}

int transferInfo(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                 curl_off_t ulnow) {
    auto* sink = static_cast<Sink*>(user);
    if (dltotal > 0 && dlnow > 0 && sink->progress && *sink->progress &&
        !inRedirect(sink->handle)) {
        // Upload bytes count on both sides: 50 of 100 bytes received after a 100-byte POST body
        // gives 150 / 200 = 0.75.
        const double done = static_cast<double>(dlnow + ulnow);
        const double total = static_cast<double>(dltotal + ultotal);
        (*sink->progress)(static_cast<float>(done / total));
    }
    return 0;  // always go on: the time limits end a transfer
}

// The folder of the out path, made (one level, owner only) when missing.
void makeOutFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // A bare name or a file directly under the root has no folder to make. A failed mkdir is not
    // reported here; it shows when the file is opened.
    if (slash == std::string::npos || slash == 0) {
        return;
    }
    const std::string dir = path.substr(0, slash);
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) {
        mkdir(dir.c_str(), 0700);
    }
}

// Owns the handle and the header list for one run; the request and the result are references and
// must outlive it.
class Transfer {
public:
    Transfer(const S_HTTP_REQUEST& request, S_HTTP_RESULT& result) : req_(request), res_(result) {}

    // libcurl keeps a pointer to the header list, not a copy, so the list is freed only here, when
    // no more requests can run.
    ~Transfer() {
        if (headers_) {
            curl_slist_free_all(headers_);
        }
        if (handle_) {
            curl_easy_cleanup(handle_);
        }
    }

    bool run(const std::function<void(float)>& progress) {
        res_ = S_HTTP_RESULT{};
        handle_ = curl_easy_init();
        if (!handle_) {
            res_.curlResult = CURLE_FAILED_INIT;
            return false;
        }
        const bool toFile = !req_.outPath.empty();
        if (toFile) {
            makeOutFolder(req_.outPath);
            file_ = std::fopen(req_.outPath.c_str(), "w+");
            if (!file_) {
                res_.curlResult = CURL_RESULT_OPEN_FAILED;
                return false;
            }
        }
        sink_.handle = handle_;
        sink_.file = file_;
        sink_.memory = &res_.body;
        sink_.progress = &progress;
        sink_.cap = req_.maxBodySize > 0 ? req_.maxBodySize
                    : toFile             ? MAX_FILE_BODY
                                         : MAX_MEMORY_BODY;

        CURLcode rc = setOptions();
        if (rc == CURLE_OK) {
            rc = performWithRedirects();
        }
        long code = 0;
        curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
        res_.responseCode = static_cast<int>(code);
        // libcurl reports a chunk refused by writeBody as a plain write error; the flag turns it
        // into the size error, which tells it apart from a full disk.
        if (sink_.overCap) {
            rc = CURLE_FILESIZE_EXCEEDED;
        }
        bool ok = rc == CURLE_OK && code == 200;
        if (file_) {
            // Closing flushes the last buffered bytes, so a write failure may first show here and
            // turn a good transfer into a failed one.
            if (std::fclose(file_) != 0 && ok) {
                rc = CURLE_WRITE_ERROR;
                ok = false;
            }
            file_ = nullptr;
            if (!ok) {
                std::remove(req_.outPath.c_str());
            }
        }
        res_.curlResult = static_cast<int>(rc);
        return ok;
    }

private:
    CURLcode setOptions() {
        for (const std::string& line : req_.headers) {
            if (line.find_first_of("\r\n") != std::string::npos) {
                return CURLE_BAD_FUNCTION_ARGUMENT;  // one line must stay one header
            }
        }
        CURLcode rc = CURLE_OK;
        // Keeps the first error and skips the calls after it, so one rc speaks for them all.
        // curl_easy_setopt is variadic, so each value must already have the exact type libcurl
        // reads, hence the casts to long and curl_off_t.
        auto set = [&](CURLoption option, auto value) {
            if (rc == CURLE_OK) {
                rc = curl_easy_setopt(handle_, option, value);
            }
        };
        set(CURLOPT_TIMEOUT, static_cast<long>(req_.timeout));
        set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(req_.connectTimeout));
        set(CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(req_.lowSpeedLimit));
        set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(req_.lowSpeedTime));
        // Setting the post fields is what makes the request a POST. libcurl keeps the pointer
        // without copying, so the body must stay unchanged until the run ends; the explicit size
        // allows zero bytes in it.
        if (req_.post) {
            set(CURLOPT_POSTFIELDS, req_.body.data());
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req_.body.size()));
        }
        if (!req_.headers.empty()) {
            for (const std::string& line : req_.headers) {
                // A failed append returns null and leaves the old list intact, so headers_ is
                // replaced only after the check and the destructor can still free the earlier
                // lines.
                curl_slist* next = curl_slist_append(headers_, line.c_str());
                if (!next) {
                    return CURLE_OUT_OF_MEMORY;
                }
                headers_ = next;
            }
            set(CURLOPT_HTTPHEADER, headers_);
        }
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        set(CURLOPT_URL, req_.url.c_str());
        set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        if (!req_.caFile.empty()) {
            set(CURLOPT_CAINFO, req_.caFile.c_str());
        }
        // Redirects are followed here, not by libcurl, so that every hop is
        // checked against a downgrade from https.
        set(CURLOPT_FOLLOWLOCATION, 0L);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink_.cap));
        if (file_) {
            // Fewer, larger writes for archives (the command-line tool's own choice).
            set(CURLOPT_BUFFERSIZE, static_cast<long>(FILE_BUFFER_SIZE));
        }
        set(CURLOPT_WRITEFUNCTION, &writeBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(&sink_));
        set(CURLOPT_NOPROGRESS, 0L);
        set(CURLOPT_XFERINFOFUNCTION, &transferInfo);
        set(CURLOPT_XFERINFODATA, static_cast<void*>(&sink_));
        return rc;
    }

    bool hostAllowed(const std::string& url) const {
        return req_.allowedHosts.empty() || util::UrlUtil::isAllowedHost(url, req_.allowedHosts);
    }

    // Sends one request per hop until a reply is no redirect. The first address is checked before
    // any connection is made, and each target before it is put into the handle.
    CURLcode performWithRedirects() {
        std::string url = req_.url;
        if (!isHttpOrHttps(url) || !hostAllowed(url)) {
            return CURLE_UNSUPPORTED_PROTOCOL;
        }
        // In microseconds, the unit of CURLINFO_TOTAL_TIME_T. All hops share this one budget.
        const curl_off_t limit = static_cast<curl_off_t>(req_.timeout) * 1000000;
        curl_off_t spent = 0;
        for (;;) {
            CURLcode rc = curl_easy_perform(handle_);
            if (rc != CURLE_OK) {
                return rc;
            }
            long code = 0;
            curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
            char* location = nullptr;
            // With following switched off, libcurl still resolves the Location header against the
            // current address and gives the absolute URL here, or null without such a header.
            curl_easy_getinfo(handle_, CURLINFO_REDIRECT_URL, &location);
            if (!isRedirect(code) || !location) {
                return CURLE_OK;  // the status decides
            }
            // With a maximum of 10, up to eleven requests are sent; the eleventh may answer but
            // not redirect again.
            if (res_.redirects >= MAX_REDIRECTS) {
                return CURLE_TOO_MANY_REDIRECTS;
            }
            // Copied because the string belongs to the handle, which is about to be used again.
            const std::string next = location;
            if (!isHttpOrHttps(next) || (isHttps(url) && !isHttps(next)) || !hostAllowed(next)) {
                return CURLE_UNSUPPORTED_PROTOCOL;
            }
            curl_off_t took = 0;
            curl_easy_getinfo(handle_, CURLINFO_TOTAL_TIME_T, &took);
            spent += took;
            if (req_.timeout > 0) {
                if (spent >= limit) {
                    return CURLE_OPERATION_TIMEDOUT;
                }
                // Each perform starts its own clock, so the handle gets only what is left: with
                // 120 s allowed and 30 s spent, 90000000 / 1000 + 1 = 90001 ms. The added 1 keeps
                // the value above 0, which libcurl takes as no limit.
                rc = curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS,
                                      static_cast<long>((limit - spent) / 1000 + 1));
                if (rc != CURLE_OK) {
                    return rc;
                }
            }
            // What browsers do: a 303, and a 301 or 302 after a POST, go on as GET.
            if (code == 303 || (req_.post && (code == 301 || code == 302))) {
                // A 307 or 308 does not come here and keeps the method and the body.
                curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
            }
            ++res_.redirects;
            // The next downgrade test compares against this hop, so a chain may go from http up to
            // https but not back down.
            url = next;
            rc = curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
            if (rc != CURLE_OK) {
                return rc;
            }
        }
    }

    const S_HTTP_REQUEST& req_;
    S_HTTP_RESULT& res_;
    CURL* handle_ = nullptr;
    curl_slist* headers_ = nullptr;
    FILE* file_ = nullptr;
    Sink sink_;
};

}  // namespace

void initHttpLibrary() {
    // Concurrent first callers wait here until the one initialisation has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

bool httpTransfer(const S_HTTP_REQUEST& request, S_HTTP_RESULT& result,
                  const std::function<void(float)>& progress) {
    initHttpLibrary();
    Transfer transfer(request, result);
    return transfer.run(progress);
}

// Rebuilds the text from parsed parts instead of cutting the original, so a URL that cannot be
// parsed yields a fixed text and none of its own bytes.
std::string urlForLog(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) {
        return "(url)";
    }
    std::string out = "(unreadable url)";
    // The flag also accepts schemes libcurl cannot transfer, so a refused address can still be
    // logged.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        char* path = nullptr;
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(u, CURLUPART_HOST, &host, 0);
        curl_url_get(u, CURLUPART_PORT, &port, 0);
        curl_url_get(u, CURLUPART_PATH, &path, 0);
        out = std::string(scheme ? scheme : "") + "://" + (host ? host : "");
        if (port) {
            out += std::string(":") + port;
        }
        out += path ? path : "/";
        // Each part is a separate allocation; one that is absent stays null, which curl_free
        // accepts.
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
        curl_free(path);
    }
    curl_url_cleanup(u);
    return out;
}

}  // namespace thread_worker
