#include "server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <picojson.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tls.h"

namespace devserver {

// Built in onRequest for a single request and passed to the handlers as const. Repeated parameters
// stay in args, where arg() finds the first.
struct Server::Request {
    std::string method;
    std::string path;                                       // decoded, without the query
    std::string query;                                      // raw, as sent
    std::vector<std::pair<std::string, std::string>> args;  // decoded, in order
    // Taken from the peer's address, not from anything the client sends; handleControl refuses to
    // act without it.
    bool loopback = false;
};

// Starts out as a 200 JSON reply, so a handler that succeeds may set nothing but the body.
// Redirects clear type, which makes queueReply leave out the Content-Type header.
struct Server::Reply {
    int code = 200;
    std::string type = "application/json; charset=utf-8";
    std::string body;
    // The reply owns this descriptor from serveFile until queueReply hands it on or closes it; -1
    // means the body string is sent.
    int fd = -1;  // a file to send instead of body
    // The length of the file behind fd, as measured when it was opened; not used for a body
    // string.
    uint64_t size = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    Mode mode;  // how the body goes out: whole, stalled, cut or chunked
};

namespace {

using Request = Server::Request;
using Reply = Server::Reply;

// Request lines grow with the catalogue (the game-status list names every
// played song), so the connection's buffer is far larger than usual.
constexpr size_t CONNECTION_MEMORY = 4u << 20;
// A stalled reply waits at most this long for the client to give up.
constexpr int STALL_LIMIT_SECONDS = 300;
// The bound applies to the path and the redacted query together; loggedTarget adds the full length
// after the cut.
constexpr size_t LOGGED_TARGET_MAX = 300;

// Undoes percent-encoding: "%2F" becomes "/". A plus sign turns into a space in queries but stays
// a plus in paths, hence the flag. On false, out holds a partial result that must not be used.
// "%00" decodes to a zero byte, so callers that pass the text on as a C string have to look for
// it.
bool decode(const std::string& in, std::string& out, bool plusIsSpace) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            // Two more characters must follow the percent sign. In "a%2" it stands at index 1 and
            // the size is 3, so 1 + 2 >= 3 refuses it, while "%41" passes with 0 + 2 < 3.
            if (i + 2 >= in.size()) {
                return false;
            }
            int v = 0;
            auto r = std::from_chars(in.data() + i + 1, in.data() + i + 3, v, 16);
            // from_chars is content with a single digit, so the end position is tested as well:
            // "%4G" parses the 4 without an error but stops short, and is refused.
            if (r.ec != std::errc() || r.ptr != in.data() + i + 3) {
                return false;
            }
            out.push_back(char(v));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return true;
}

// Splits at '&' before decoding, so an encoded "%26" stays part of its value. "a=1&&b" gives a
// with "1" and b with an empty value; the empty piece is skipped. One bad escape fails the whole
// query, and out may then hold the earlier pairs.
bool parseQuery(const std::string& query, std::vector<std::pair<std::string, std::string>>& out) {
    size_t start = 0;
    // After the last piece, start is size() + 1 and the loop ends. A trailing '&' leaves start
    // equal to size(), where substr still works and yields an empty piece.
    while (start <= query.size() && !query.empty()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        std::string piece = query.substr(start, end - start);
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            std::string name;
            std::string value;
            if (!decode(piece.substr(0, eq), name, true) ||
                !decode(eq == std::string::npos ? "" : piece.substr(eq + 1), value, true)) {
                return false;
            }
            out.emplace_back(std::move(name), std::move(value));
        }
        start = end + 1;
    }
    return true;
}

// Returns the first match, or null when the parameter is absent; one sent without a value gives a
// pointer to an empty string. The pointer reaches into req.args and is valid as long as req is.
const std::string* arg(const Request& req, const std::string& name) {
    for (const auto& [n, v] : req.args) {
        if (n == name) {
            return &v;
        }
    }
    return nullptr;
}

// The whole text must be a decimal number within lo and hi, both included; from_chars takes no
// leading blanks and no plus sign. out is also written when the number is merely out of range, so
// it means something only after true.
bool parseInt(const std::string& text, long long lo, long long hi, long long& out) {
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, out);
    return !text.empty() && r.ec == std::errc() && r.ptr == end && out >= lo && out <= hi;
}

picojson::value obj(std::initializer_list<std::pair<const std::string, picojson::value>> items) {
    return picojson::value(picojson::object(items));
}

void json(Reply& reply, const picojson::value& v, int code = 200) {
    reply.code = code;
    reply.body = v.serialize();
}

// The common error form: status false plus a reason. The body is never empty afterwards, which
// handleInfo uses to tell whether a reply has been filled.
void failure(Reply& reply, int code, const std::string& why) {
    json(reply, obj({{"status", picojson::value(false)}, {"error", picojson::value(why)}}), code);
}

void ok(Reply& reply) {
    json(reply, obj({{"status", picojson::value(true)}}));
}

// Every listed parameter must be there; false (with the reply filled) when not.
bool need(const Request& req, std::initializer_list<const char*> names, Reply& reply) {
    for (const char* n : names) {
        if (!arg(req, n)) {
            failure(reply, 400, std::string("missing parameter ") + n);
            return false;
        }
    }
    return true;
}

// A missing parameter, text that is no number and a value out of range all give the same 400, so a
// caller needs no separate need() for it.
bool intArg(const Request& req, const char* name, long long lo, long long hi, long long& out,
            Reply& reply) {
    const std::string* v = arg(req, name);
    if (!v || !parseInt(*v, lo, hi, out)) {
        failure(reply, 400, std::string("bad parameter ") + name);
        return false;
    }
    return true;
}

// Points every absolute URL in a document at this server, keeping its path.
void rebase(picojson::value& v, const std::string& base) {
    if (v.is<std::string>()) {
        const std::string& s = v.get<std::string>();
        for (const char* scheme : {"http://", "https://"}) {
            size_t n = std::strlen(scheme);
            if (s.compare(0, n, scheme) == 0) {
                size_t slash = s.find('/', n);
                // base ends in a slash, so the path is taken from behind its own: a string with
                // scheme, host and "/a/b.zip" becomes base + "a/b.zip". One with a host but no
                // path becomes base alone.
                std::string rest = slash == std::string::npos ? "" : s.substr(slash + 1);
                // s refers to the string inside v, which this assignment replaces. That is why
                // rest is copied out first and the function returns at once.
                v = picojson::value(base + rest);
                return;
            }
        }
    } else if (v.is<picojson::array>()) {
        for (auto& e : v.get<picojson::array>()) {
            rebase(e, base);
        }
    } else if (v.is<picojson::object>()) {
        for (auto& [k, e] : v.get<picojson::object>()) {
            rebase(e, base);
        }
    }
}

bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    // Copying an empty file sets the fail bit on s, not on in, so it counts as read and gives an
    // empty string.
    return !in.bad();
}

// Compares the end of the path, case included, and wants at least one character before the
// extension. Unlisted extensions are sent as plain bytes.
std::string contentType(const std::string& path) {
    static const std::pair<const char*, const char*> TYPES[] = {
        {".json", "application/json"}, {".zip", "application/zip"},   {".mp3", "audio/mpeg"},
        {".png", "image/png"},         {".plist", "application/xml"}, {".html", "text/html"}};
    for (const auto& [ext, type] : TYPES) {
        size_t n = std::strlen(ext);
        if (path.size() > n && path.compare(path.size() - n, n, ext) == 0) {
            return type;
        }
    }
    return "application/octet-stream";
}

// A body sent piece by piece, for the replies that break the usual rules.
struct Body {
    // What happens once limit is reached: END finishes the body normally, ERROR breaks the
    // connection off, and STALL keeps it silent for a while and then breaks it off.
    enum Then { END, ERROR, STALL };
    std::string data;
    int fd = -1;
    uint64_t limit = 0;  // bytes sent before `then`
    Then then = END;
    // The client's connection, watched for a hang-up during a stall and owned by the library; -1
    // when the library gave none.
    int socket = -1;
    const Server* server = nullptr;
};

// The library calls this repeatedly, with pos as the number of bytes delivered so far. For a
// 10-byte body in cut mode the limit is 5: the first 5 bytes go out, then the call at pos 5 ends
// with an error although 10 were announced.
ssize_t readBody(void* cls, uint64_t pos, char* buf, size_t max) {
    auto* b = static_cast<Body*>(cls);
    if (pos >= b->limit) {
        if (b->then == Body::END) {
            return MHD_CONTENT_READER_END_OF_STREAM;
        }
        if (b->then == Body::STALL) {
            // Hold the connection open, sending nothing, until the client
            // hangs up or the server stops.
            auto until =
                std::chrono::steady_clock::now() + std::chrono::seconds(STALL_LIMIT_SECONDS);
            while (!b->server->stopping() && std::chrono::steady_clock::now() < until) {
                pollfd p{b->socket, POLLRDHUP, 0};
                // poll doubles as the timer. It returns 0 after 50 ms of quiet, and the loop looks
                // at stopping() again, so a stalled reply does not hold up stop() for long. A
                // hang-up or a poll error gives a non-zero result and ends the wait, and without a
                // socket there is no wait.
                if (b->socket < 0 || poll(&p, 1, 50) != 0) {
                    break;
                }
            }
        }
        return MHD_CONTENT_READER_END_WITH_ERROR;
    }
    size_t n = size_t(std::min<uint64_t>(max, b->limit - pos));
    if (b->fd >= 0) {
        ssize_t got = pread(b->fd, buf, n, off_t(pos));
        // pread reads at pos, so no file position has to be kept. Zero bytes before the limit
        // means the file has become shorter than its announced size, and since the library does
        // not take 0 as an end, the reply is broken off.
        return got > 0 ? got : MHD_CONTENT_READER_END_WITH_ERROR;
    }
    std::memcpy(buf, b->data.data() + pos, n);
    return ssize_t(n);
}

// Runs when the library destroys the response, and directly from queueReply when no response could
// be created. It closes the file and frees the Body together.
void freeBody(void* cls) {
    auto* b = static_cast<Body*>(cls);
    if (b->fd >= 0) {
        close(b->fd);
    }
    delete b;
}

// Per-request state that lasts across the several calls of onRequest. uri is the target as sent,
// and seen records that the first call has taken place.
struct Context {
    std::string uri;
    bool seen = false;
};

// The library calls this with the undecoded request target before onRequest, and the returned
// pointer becomes the request's context. Keeping the raw text lets decode() and parseQuery()
// refuse malformed escapes themselves.
void* onUri(void*, const char* uri, struct MHD_Connection*) {
    auto* c = new Context;
    c->uri = uri ? uri : "";
    return c;
}

// The counterpart of onUri, called when a request ends, whether or not it was answered. Deleting a
// null context does nothing.
void onCompleted(void*, struct MHD_Connection*, void** context, enum MHD_RequestTerminationCode) {
    delete static_cast<Context*>(*context);
    *context = nullptr;
}

// An address that cannot be read, or belongs to another family, counts as not loopback.
bool isLoopback(struct MHD_Connection* connection) {
    const union MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) {
        return false;
    }
    const sockaddr* a = info->client_addr;
    if (a->sa_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(a);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (a->sa_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(a);
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    return false;
}

// Redacts before cutting, so the limit and the reported length refer to the redacted text. A
// 1000-byte target is logged as its first 300 bytes followed by "... (1000 bytes)".
std::string loggedTarget(const std::string& path, const std::string& query) {
    std::string t = path;
    if (!query.empty()) {
        t += "?" + redactQuery(query);
    }
    if (t.size() > LOGGED_TARGET_MAX) {
        size_t full = t.size();
        t.resize(LOGGED_TARGET_MAX);
        t += "... (" + std::to_string(full) + " bytes)";
    }
    return t;
}

// Consumes the reply: the file descriptor goes to a Body or to the library, or is closed when no
// response can be made, and the body string may be moved out. MHD_NO makes the library close the
// connection.
enum MHD_Result queueReply(struct MHD_Connection* connection, Server::Reply& reply,
                           const Mode& mode, const Server& server) {
    struct MHD_Response* r = nullptr;
    uint64_t size = reply.fd >= 0 ? reply.size : reply.body.size();
    bool special = mode.kind == Mode::STALL || mode.kind == Mode::CUT || mode.kind == Mode::CHUNKED;
    // Odd delivery applies to successful replies. A 404 on a path set to stall is sent in the
    // ordinary way.
    if (special && reply.code == 200) {
        auto* b = new Body;
        b->data = std::move(reply.body);
        b->fd = reply.fd;
        reply.fd = -1;
        b->server = &server;
        // Chunked sends everything; cut and stall send the first half, rounded down, so a 7-byte
        // body stops after 3 bytes.
        b->limit = mode.kind == Mode::CHUNKED ? size : size / 2;
        b->then = mode.kind == Mode::CHUNKED ? Body::END
                  : mode.kind == Mode::CUT   ? Body::ERROR
                                             : Body::STALL;
        const union MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        b->socket = info ? info->connect_fd : -1;
        // An unknown size makes the library use chunked encoding for an HTTP/1.1 client. Otherwise
        // the full size is announced while readBody delivers half, so the client can see that the
        // body is incomplete.
        r = MHD_create_response_from_callback(mode.kind == Mode::CHUNKED ? MHD_SIZE_UNKNOWN : size,
                                              64 * 1024, readBody, b, freeBody);
        if (!r) {
            freeBody(b);
        }
    } else if (reply.fd >= 0) {
        // On success the library owns the descriptor and closes it with the response; on failure
        // it is still ours to close. Either way reply.fd must not be used again.
        r = MHD_create_response_from_fd64(reply.size, reply.fd);
        if (!r) {
            close(reply.fd);
        }
        reply.fd = -1;
    } else {
        // The body has to be copied, because reply is a local of onRequest and is gone before the
        // library has finished sending.
        r = MHD_create_response_from_buffer(reply.body.size(), reply.body.data(),
                                            MHD_RESPMEM_MUST_COPY);
    }
    if (!r) {
        return MHD_NO;
    }
    if (!reply.type.empty() && reply.code != 204 && reply.code != 304) {
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, reply.type.c_str());
    }
    for (const auto& [name, value] : reply.headers) {
        MHD_add_response_header(r, name.c_str(), value.c_str());
    }
    enum MHD_Result q = MHD_queue_response(connection, unsigned(reply.code), r);
    // Gives up our own reference. A queued response keeps the library's reference until it has
    // been sent.
    MHD_destroy_response(r);
    return q;
}

// The library calls this several times for one request: first with the headers, then for any
// uploaded data, and at last with an upload size of 0. The reply is made in that last call, and
// returning MHD_YES before then without queueing anything asks the library to go on.
enum MHD_Result onRequest(void* cls, struct MHD_Connection* connection, const char*,
                          const char* method, const char*, const char*, size_t* uploadSize,
                          void** context) {
    auto* server = static_cast<Server*>(cls);
    auto* ctx = static_cast<Context*>(*context);
    if (!ctx) {
        return MHD_NO;
    }
    if (!ctx->seen) {
        ctx->seen = true;
        return MHD_YES;
    }
    if (*uploadSize != 0) {
        // Nothing here takes a body; it is read and dropped.
        *uploadSize = 0;
        return MHD_YES;
    }
    Server::Request req;
    req.method = method ? method : "";
    req.loopback = isLoopback(connection);
    // Split at the first '?' while still encoded, so a "%3F" in a file name stays part of the
    // path.
    size_t q = ctx->uri.find('?');
    std::string rawPath = ctx->uri.substr(0, q);
    req.query = q == std::string::npos ? "" : ctx->uri.substr(q + 1);
    Server::Reply reply;
    if (!decode(rawPath, req.path, false) || !parseQuery(req.query, req.args)) {
        failure(reply, 400, "malformed request target");
    } else if (req.method != "GET" && req.method != "HEAD") {
        failure(reply, 405, "only GET and HEAD");
        reply.headers.emplace_back("Allow", "GET, HEAD");
    } else {
        server->handle(req, reply);
    }
    // Written after handling, when the status code is known, and before the body goes out, so a
    // stalled request shows up in the log at once. The raw path is used, which keeps encoded
    // control characters from breaking the line.
    server->logLine(req.method + " " + loggedTarget(rawPath, req.query) + " " +
                    std::to_string(reply.code) +
                    (reply.mode.kind != Mode::NONE ? " (test mode)" : ""));
    return queueReply(connection, reply, reply.mode, *server);
}

}  // namespace

// out is assigned on success alone. "redirect:3" gives REDIRECT with count 3; "redirect:0",
// "redirect:101" and "redirect-to:" without a target are refused.
bool parseMode(const std::string& text, Mode& out) {
    Mode m;
    long long n = 0;
    if (text == "204" || text == "304" || text == "404" || text == "500") {
        m.kind = Mode::STATUS;
        // stoi cannot throw here, as the text is one of the four numbers just compared.
        m.count = std::stoi(text);
    } else if (text.rfind("redirect:", 0) == 0 && parseInt(text.substr(9), 1, 100, n)) {
        m.kind = Mode::REDIRECT;
        m.count = int(n);
    } else if (text.rfind("redirect-to:", 0) == 0 && text.size() > 12) {
        m.kind = Mode::REDIRECT_TO;
        m.target = text.substr(12);
    } else if (text == "loop") {
        m.kind = Mode::LOOP;
    } else if (text == "stall") {
        m.kind = Mode::STALL;
    } else if (text == "cut") {
        m.kind = Mode::CUT;
    } else if (text == "chunked") {
        m.kind = Mode::CHUNKED;
    } else if (text == "empty") {
        m.kind = Mode::EMPTY;
    } else {
        return false;
    }
    out = m;
    return true;
}

// Hides the values of user_id and udid and leaves the other pieces as they were sent.
std::string redactQuery(const std::string& query) {
    std::string out;
    size_t start = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        std::string piece = query.substr(start, end - start);
        size_t eq = piece.find('=');
        std::string name;
        // The name is compared in decoded form, so "user%5Fid=7" is recognised too and logged as
        // "user%5Fid=[redacted]". A name with a bad escape is compared as it stands.
        if (!decode(piece.substr(0, eq), name, true)) {
            name = piece.substr(0, eq);
        }
        if (name == "user_id" || name == "udid") {
            piece = piece.substr(0, eq) + "=[redacted]";
        }
        // The start test covers empty leading pieces: for "&a=1" out is still empty at the second
        // piece, yet the separator must be kept.
        if (!out.empty() || start > 0) {
            out += "&";
        }
        out += piece;
        start = end + 1;
    }
    return out;
}

Server::Server() = default;

Server::~Server() {
    stop();
}

// Returns false with error set at the first step that fails. A log opened by then stays open until
// stop() or the destructor closes it.
bool Server::start(const Options& options, std::string& error) {
    options_ = options;
    char resolved[PATH_MAX];
    // realpath gives an absolute path without links or dot segments. serveFile compares resolved
    // file names with this prefix, so an unresolved root would make it refuse files that are in
    // the tree.
    if (!realpath(options.content.c_str(), resolved)) {
        error = options.content + ": no such content tree";
        return false;
    }
    contentRoot_ = resolved;
    if (options_.config.empty()) {
        // The default sits beside the content tree: for a root of "/x/server" it is
        // "/x/package/musics/configs.json".
        options_.config = contentRoot_ + "/../package/musics/configs.json";
    }
    if (!store_.open(options.dataDir + "/state.db", error)) {
        return false;
    }
    if (!options.log.empty()) {
        // Opened for appending, so lines from earlier runs stay.
        log_ = std::fopen(options.log.c_str(), "a");
        if (!log_) {
            error = options.log + ": " + std::strerror(errno);
            return false;
        }
    }
    for (const auto& [path, mode] : options.modes) {
        setMode(path, mode);
    }
    // One thread per connection is what lets a stalled reply sleep inside readBody while other
    // clients are still served.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION |
                     MHD_USE_ERROR_LOG | MHD_USE_POLL;
    if (options.https) {
        TlsMaterial tls;
        if (!makeTlsMaterial(tls, error)) {
            return false;
        }
        caFile_ = options.dataDir + "/ca.pem";
        std::ofstream ca(caFile_, std::ios::binary | std::ios::trunc);
        ca << tls.caCert;
        ca.close();
        // Tested after close(), because buffered text may be written only then and a full disk
        // would go unnoticed before.
        if (!ca) {
            error = caFile_ + ": cannot write";
            return false;
        }
        // Kept in members because the daemon options below hold plain pointers to these strings,
        // while the local tls ends with this block.
        tlsKey_ = tls.serverKey;
        tlsCert_ = tls.serverCert;
        flags |= MHD_USE_TLS;
    }
    // The socket is bound here, before any connection thread runs, so the
    // port (and the addresses built on it) are known to every reply.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(options.port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    socklen_t len = sizeof addr;
    // The chain stops at the first call that fails, before a later one can overwrite errno.
    // SO_REUSEADDR allows a quick restart on the same port, and getsockname puts the real port
    // into addr when 0 was asked for.
    if (listener < 0 || setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener, 64) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(options.port) + ": " +
                std::strerror(errno);
        if (listener >= 0) {
            close(listener);
        }
        return false;
    }
    port_ = ntohs(addr.sin_port);
    // Ends in a slash, so whatever is appended must start without one: "api/", "_hop/2" or
    // "info/app.html".
    base_ = std::string(options.https ? "https" : "http") +
            "://127.0.0.1:" + std::to_string(port_) + "/";
    std::vector<MHD_OptionItem> opts = {
        {MHD_OPTION_LISTEN_SOCKET, listener, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(CONNECTION_MEMORY), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, 60, nullptr},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&onUri), nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&onCompleted), nullptr},
    };
    if (options.https) {
        opts.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(tlsKey_.c_str())});
        opts.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(tlsCert_.c_str())});
    }
    // The library reads the array up to this entry, so it must be the last one added, after the
    // optional TLS entries.
    opts.push_back({MHD_OPTION_END, 0, nullptr});
    // The port argument is 0 because the listening socket passed in the options is used instead.
    // this comes back to onRequest as cls.
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &onRequest, this, MHD_OPTION_ARRAY,
                               opts.data(), MHD_OPTION_END);
    if (!daemon_) {
        close(listener);
        error = "cannot start serving on 127.0.0.1:" + std::to_string(port_);
        return false;
    }

    return true;
}

// The order matters. stopping_ goes first so that stalled replies leave their wait;
// MHD_stop_daemon then waits for the connection threads; the log closes last, when none of them
// can still write to it. A second call finds both pointers null and does nothing more, so the
// destructor may follow an explicit stop().
void Server::stop() {
    stopping_ = true;
    if (daemon_) {
        MHD_stop_daemon(daemon_);
        daemon_ = nullptr;
    }
    if (log_) {
        std::fclose(log_);
        log_ = nullptr;
    }
}

void Server::setMode(const std::string& path, const Mode& mode) {
    // Requests are looked up with their leading slash, so "api/x" is stored as "/api/x".
    std::string p = path.empty() || path[0] != '/' ? "/" + path : path;
    std::lock_guard<std::mutex> g(modesLock_);
    // Setting NONE removes the entry, and the path is answered normally again.
    if (mode.kind == Mode::NONE) {
        modes_.erase(p);
    } else {
        modes_[p] = mode;
    }
}

void Server::clearModes() {
    std::lock_guard<std::mutex> g(modesLock_);
    modes_.clear();
}

// Copies the mode out while the lock is held, so the caller can go on using it while another
// connection changes or clears the table. The decoded path must match a stored one exactly.
bool Server::modeFor(const std::string& path, Mode& out) {
    std::lock_guard<std::mutex> g(modesLock_);
    auto it = modes_.find(path);
    if (it == modes_.end()) {
        return false;
    }
    out = it->second;
    return true;
}

// The lock keeps lines from different connections whole, and the flush lets a reader follow the
// log as requests arrive. Without a log file the lines go to stderr.
void Server::logLine(const std::string& line) {
    std::lock_guard<std::mutex> g(logLock_);
    FILE* f = log_ ? log_ : stderr;
    std::fprintf(f, "devserver: %s\n", line.c_str());
    std::fflush(f);
}

// Reads the file anew for each call, so an edited list is served without a restart. An empty
// string means it is missing, is not valid JSON or is not an object; handleApi turns that into a
// 500.
std::string Server::songList() const {
    std::string text;
    picojson::value doc;
    if (!readText(contentRoot_ + "/musics.json", text) || !picojson::parse(doc, text).empty() ||
        !doc.is<picojson::object>()) {
        return {};
    }
    rebase(doc, base_);
    doc.get<picojson::object>()["status"] = picojson::value(true);
    return doc.serialize();
}

std::string Server::config() const {
    std::string text;
    picojson::value doc;
    if (!readText(options_.config, text) || !picojson::parse(doc, text).empty() ||
        !doc.is<picojson::object>()) {
        // Without a configuration file the client still gets a valid one,
        // with the parents' gate on as the packaged one has it.
        picojson::array config;
        config.push_back(obj({{"conf_key", picojson::value("info_gate")},
                              {"conf_value", picojson::value(1.0)},
                              {"conf_str", picojson::value("")}}));
        doc = obj({{"config", picojson::value(config)}});
    }
    // Applied to the file's document and the built-in one alike, so addresses in a packaged
    // configuration point at this server as well.
    rebase(doc, base_);
    doc.get<picojson::object>()["status"] = picojson::value(true);
    return doc.serialize();
}

// The order of the tests decides what wins. Control paths come first, so no mode can block the
// command that clears it; hop and loop paths follow; then modes; and last the real API, info and
// file replies.
void Server::handle(const Request& req, Reply& reply) {
    const std::string& path = req.path;
    if (path.rfind("/_control/", 0) == 0) {
        handleControl(path.substr(10), req, reply);
        return;
    }
    std::string target = path;
    // The raw query travels along on redirects to this server, so the final request still has its
    // parameters.
    std::string suffix = req.query.empty() ? "" : "?" + req.query;
    bool bypass = false;
    // "/_hop/N/PATH": N more redirects, then PATH's real reply.
    if (path.rfind("/_hop/", 0) == 0) {
        size_t slash = path.find('/', 6);
        long long n = 0;
        if (slash == std::string::npos || !parseInt(path.substr(6, slash - 6), 0, 100, n)) {
            failure(reply, 404, "no such hop");
            return;
        }
        // For "/_hop/2/a.json" n is 2 and target is "/a.json", slash included; the redirect goes
        // to base_ + "_hop/1/a.json".
        target = path.substr(slash);
        if (n > 0) {
            reply.code = 302;
            reply.headers.emplace_back("Location",
                                       base_ + "_hop/" + std::to_string(n - 1) + target + suffix);
            reply.type.clear();
            return;
        }
        // The path reached at hop 0 usually still has its redirect mode. Without skipping the mode
        // lookup the chain would start again and never reach the real reply.
        bypass = true;
    } else if (path.rfind("/_loop/", 0) == 0) {
        reply.code = 302;
        // Sends the client back to the plain path, whose loop mode sends it here again, so the two
        // alternate until the client gives up.
        reply.headers.emplace_back("Location", base_ + path.substr(7) + suffix);
        reply.type.clear();
        return;
    }
    Mode mode;
    if (!bypass && modeFor(target, mode)) {
        // Set before the switch because stall, cut and chunked fall out of it: the real reply is
        // built below, and queueReply reads the mode from here.
        reply.mode = mode;
        switch (mode.kind) {
            case Mode::STATUS:
                reply.code = mode.count;
                reply.type = mode.count == 204 || mode.count == 304 ? "" : "text/plain";
                reply.body = mode.count == 204 || mode.count == 304 ? "" : "test mode\n";
                return;
            case Mode::REDIRECT:
                reply.code = 302;
                reply.type.clear();
                // This answer is itself the first redirect, hence the minus one: a count of 3 goes
                // to hop 2, then 1, then 0, which makes three redirects before the real reply.
                reply.headers.emplace_back(
                    "Location", base_ + "_hop/" + std::to_string(mode.count - 1) + target + suffix);
                return;
            case Mode::REDIRECT_TO:
                reply.code = 302;
                reply.type.clear();
                // Sent exactly as configured; the request's query is not added.
                reply.headers.emplace_back("Location", mode.target);
                return;
            case Mode::LOOP:
                reply.code = 302;
                reply.type.clear();
                reply.headers.emplace_back("Location", base_ + "_loop" + target + suffix);
                return;
            case Mode::EMPTY:
                reply.code = 200;
                reply.body.clear();
                return;
            default:
                break;  // the real reply, sent the odd way
        }
    }
    if (target.rfind("/api/", 0) == 0) {
        handleApi(target.substr(5), req, reply);
    } else if (target.rfind("/info/", 0) == 0) {
        handleInfo(target.substr(6), req, reply);
    } else {
        serveFile(target, reply);
    }
}

void Server::serveFile(const std::string& path, Reply& reply) {
    // Plain names only: no dot segments, no hidden files, nothing outside the tree.
    std::string rel = path.substr(1);
    // getline yields the segments between slashes. "a//b" gives an empty one and "../x" one that
    // starts with a dot, and both are refused before the file system is asked.
    std::stringstream parts(rel);
    std::string seg;
    while (std::getline(parts, seg, '/')) {
        // The zero byte test is needed because realpath takes a C string and would see a name cut
        // short at that byte.
        if (seg.empty() || seg[0] == '.' || seg.find('\0') != std::string::npos) {
            failure(reply, 404, "not found");
            return;
        }
    }
    std::string full = contentRoot_ + "/" + rel;
    char resolved[PATH_MAX];
    // realpath follows links, so the prefix test also refuses a link that leads out of the tree.
    // The added slash keeps a root of "/x/server" from matching "/x/server2".
    if (rel.empty() || !realpath(full.c_str(), resolved) ||
        std::string(resolved).rfind(contentRoot_ + "/", 0) != 0) {
        failure(reply, 404, "not found");
        return;
    }
    int fd = open(resolved, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // Type and size are taken from the open descriptor, so they describe the very file that will
    // be sent. A directory can be opened for reading and is turned away here.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) {
            close(fd);
        }
        failure(reply, 404, "not found");
        return;
    }
    reply.code = 200;
    // From here the reply owns the descriptor, and queueReply passes it on or closes it.
    reply.fd = fd;
    reply.size = uint64_t(st.st_size);
    // Chosen by the requested name, not by the name a link resolves to.
    reply.type = contentType(rel);
}

// The endpoints that name a user check the parameters first, then the user, and go to the store
// last. The first check that fails has filled the reply, so the branch simply returns.
void Server::handleApi(const std::string& endpoint, const Request& req, Reply& reply) {
    // Dereferences the user_id parameter without a test, so it must run after a need() that lists
    // it. The || and && chains below see to that by stopping at the first failure.
    auto knownUser = [&]() {
        if (!store_.userExists(*arg(req, "user_id"))) {
            failure(reply, 400, "unknown user");
            return false;
        }
        return true;
    };
    auto t = [](bool b) { return picojson::value(b); };
    if (endpoint == "users/add/" || endpoint == "users/add") {
        if (!need(req, {"platform", "application", "udid"}, reply)) {
            return;
        }
        std::string user;
        // need() tests presence alone, so "udid=" gets this far and is refused here.
        if (arg(req, "udid")->empty()) {
            failure(reply, 400, "empty device id");
        } else if (!store_.userForDevice(*arg(req, "udid"), user)) {
            failure(reply, 500, "cannot store the user");
        } else {
            json(reply, obj({{"status", t(true)}, {"user_id", picojson::value(user)}}));
        }
    } else if (endpoint == "log/access") {
        if (!need(req, {"user_id", "device_name", "os", "app_version", "application"}, reply) ||
            !knownUser()) {
            return;
        }
        if (store_.logAccess(*arg(req, "user_id"), *arg(req, "device_name"), *arg(req, "os"),
                             *arg(req, "app_version"))) {
            ok(reply);
        } else {
            failure(reply, 500, "cannot store the log");
        }
    } else if (endpoint == "app/configs") {
        if (need(req, {"user_id", "app_version", "application"}, reply) && knownUser()) {
            // Code and type keep their defaults, 200 and JSON. When a check fails the reply is
            // already filled, so no else is needed.
            reply.body = config();
        }
    } else if (endpoint == "information/app") {
        if (!need(req, {"application", "user_id", "app_version"}, reply) || !knownUser()) {
            return;
        }
        json(reply, obj({{"status", t(true)},
                         {"link", obj({{"image1", picojson::value("app_1_1")},
                                       {"image2", picojson::value("app_1_2")},
                                       {"schema", picojson::value("tapband-devserver")},
                                       {"url", picojson::value(base_ + "info/app.html")},
                                       {"package_name", picojson::value("")},
                                       {"class_name", picojson::value("")}})}}));
    } else if (endpoint == "musics/list") {
        long long w = 0;
        long long h = 0;
        if (!need(req, {"user_id", "app_version", "application", "device_name"}, reply) ||
            !intArg(req, "screen_size_w", 0, 1 << 16, w, reply) ||
            !intArg(req, "screen_size_h", 0, 1 << 16, h, reply) || !knownUser()) {
            return;
        }
        reply.body = songList();
        if (reply.body.empty()) {
            failure(reply, 500, "the content tree has no song list");
        }
    } else if (endpoint == "log/play") {
        PlayLog log;
        long long start = 0;
        long long type = 0;
        long long level = 0;
        if (!need(req, {"user_id", "application", "app_version"}, reply) ||
            !intArg(req, "content_id", 0, INT_MAX, log.contentId, reply) ||
            !intArg(req, "is_start", 0, 1, start, reply) ||
            !intArg(req, "type", 1, 2, type, reply) ||
            !intArg(req, "extra_val_01", 1, 3, level, reply) || !knownUser()) {
            return;
        }
        log.isStart = int(start);
        log.type = int(type);
        log.level = int(level);
        // This parameter may be left out, and log.storedValue then keeps its initial value. When
        // it is sent, a bad value refuses the whole request.
        if (arg(req, "extra_val_02")) {
            long long stored = 0;
            int a = 0;
            int b = 0;
            if (!intArg(req, "extra_val_02", 0, 44, stored, reply)) {
                return;
            }
            // The range 0 to 44 still contains values that splitStatus can refuse, so both tests
            // are made. The two parts are not used; the undivided number is stored.
            if (!splitStatus(stored, a, b)) {
                failure(reply, 400, "bad parameter extra_val_02");
                return;
            }
            log.storedValue = int(stored);
        }
        if (store_.logPlay(*arg(req, "user_id"), log)) {
            ok(reply);
        } else {
            failure(reply, 500, "cannot store the log");
        }
    } else if (endpoint == "game/result") {
        GameResult r;
        long long id = 0;
        long long level = 0;
        long long status = 0;
        long long score = 0;
        long long type = 0;
        int tap = 0;
        int play = 0;
        if (!need(req, {"user_id", "application", "app_version", "device_name"}, reply) ||
            !intArg(req, "content_id", 0, INT_MAX, id, reply) ||
            !intArg(req, "level", 1, 3, level, reply) ||
            !intArg(req, "status", 0, 44, status, reply) ||
            !intArg(req, "score", 0, 100, score, reply) ||
            !intArg(req, "type", 1, 2, type, reply) || !knownUser()) {
            return;
        }
        // Called for its verdict; r.status keeps the number as it was sent, not the two parts.
        if (!splitStatus(status, tap, play)) {
            failure(reply, 400, "bad parameter status");
            return;
        }
        r.contentId = int(id);
        r.level = int(level);
        r.status = int(status);
        r.score = int(score);
        r.type = int(type);
        r.deviceName = *arg(req, "device_name");
        if (store_.addResult(*arg(req, "user_id"), r)) {
            ok(reply);
        } else {
            failure(reply, 500, "cannot store the result");
        }
    } else if (endpoint == "users/update_game_status") {
        if (!need(req, {"user_id", "application"}, reply) || !knownUser()) {
            return;
        }
        // The status parameter is a flat list in groups of four: a music id, then three level
        // values. "102,0,0,0" is one group for song 102. Without the parameter the list stays
        // empty, and the request just reads back what is stored.
        std::vector<SongStatus> list;
        if (const std::string* s = arg(req, "status")) {
            std::vector<long long> numbers;
            std::stringstream in(*s);
            std::string item;
            bool good = !s->empty();
            while (good && std::getline(in, item, ',')) {
                long long v = 0;
                good = parseInt(item, 0, INT_MAX, v);
                numbers.push_back(v);
            }
            // getline does not report an empty item after a final comma, so "102,0,0,0," would
            // pass as four numbers without the test of the last character. Six numbers fail the
            // division by four.
            good = good && !s->empty() && s->back() != ',' && numbers.size() % 4 == 0;
            for (size_t i = 0; good && i < numbers.size(); i += 4) {
                SongStatus st;
                st.musicId = int(numbers[i]);
                for (int d = 0; d < 3; ++d) {
                    int a = 0;
                    int b = 0;
                    // Once good is false it stays false and ends the outer loop. The entry pushed
                    // after that does no harm, because the list is dropped before anything is
                    // stored.
                    good = good && splitStatus(numbers[i + 1 + d], a, b);
                    st.status[d] = int(numbers[i + 1 + d]);
                }
                list.push_back(st);
            }
            if (!good) {
                failure(reply, 400, "bad parameter status");
                return;
            }
        }
        std::vector<SongStatus> best;
        // Merges first and reads back afterwards, so the reply shows what the store holds, not an
        // echo of what the client sent.
        if (!store_.mergeStatus(*arg(req, "user_id"), list) ||
            !store_.statusOf(*arg(req, "user_id"), best)) {
            failure(reply, 500, "cannot store the status");
            return;
        }
        picojson::array update;
        for (const auto& b : best) {
            // picojson stores numbers as double, hence the casts.
            update.push_back(obj({{"music_id", picojson::value(double(b.musicId))},
                                  {"easy_status", picojson::value(double(b.status[0]))},
                                  {"normal_status", picojson::value(double(b.status[1]))},
                                  {"hard_status", picojson::value(double(b.status[2]))}}));
        }
        json(reply, obj({{"status", t(true)}, {"update", picojson::value(update)}}));
    } else if (endpoint == "users/token/" || endpoint == "users/token") {
        // Always answers with success: no parameter is checked and nothing is stored.
        ok(reply);
    } else {
        failure(reply, 404, "unknown endpoint");
    }
}

void Server::handleInfo(const std::string& name, const Request& req, Reply& reply) {
    if (name == "handler") {
        if (!need(req, {"location", "application", "user_id", "app_version", "device_name", "os"},
                  reply) ||
            !store_.userExists(*arg(req, "user_id"))) {
            // Two different checks lead here. need() has already written its reply, while an
            // unknown user leaves the body empty, so an empty body means the user error still has
            // to be written.
            if (reply.body.empty()) {
                failure(reply, 400, "unknown user");
            }
            return;
        }
        // Compared as text, so "02" is treated like any other location and gets a bare success
        // reply.
        if (*arg(req, "location") == "2") {
            picojson::value info =
                obj({{"url", picojson::value(base_ + "info/" + options_.noticePage)},
                     {"badge", picojson::value(1.0)},
                     {"button_image", picojson::value("info_0_0")},
                     {"animation_image1_1", picojson::value("info_1_1")},
                     {"animation_image1_2", picojson::value("info_1_2")},
                     {"animation_image2_1", picojson::value("info_2_1")},
                     {"animation_image2_2", picojson::value("info_2_2")}});
            json(reply, obj({{"status", picojson::value(true)}, {"information", info}}));
        } else {
            // No page opens by itself after a game: the local server has no news.
            ok(reply);
        }
        return;
    }
    // The pages ask for no parameters, unlike the handler reply that links to them.
    if (name == "notice.html" || name == "app.html") {
        reply.type = "text/html; charset=utf-8";
        reply.body = name == "notice.html"
                         ? "<!doctype html><title>Notices</title><p>No news from the local "
                           "server.</p>\n"
                         : "<!doctype html><title>App</title><p>The local server links here.</p>\n";
        return;
    }
    if (name == "journey.html") {
        // A page that walks through the commands a notice page may send, one
        // a second, for trying the in-app browser end to end: the badge, a
        // link to another host (which must load nothing; "?foreign=URL" names
        // it), then a song, which closes the browser.
        reply.type = "text/html; charset=utf-8";
        reply.body =
            "<!doctype html><title>Journey</title><p id=s>Journey page</p>\n"
            "<script>\n"
            "const foreign = new URLSearchParams(location.search).get('foreign') ||\n"
            "  'http://foreign.example/x.html';\n"
            "const steps = ['notice.html?step=1#badge=0', foreign, 'notice.html?music_id=102'];\n"
            "let i = 0;\n"
            "function next() {\n"
            "  if (i >= steps.length) return;\n"
            "  document.getElementById('s').textContent = 'step ' + (i + 1);\n"
            "  const a = document.createElement('a');\n"
            "  a.href = steps[i++];\n"
            "  document.body.appendChild(a);\n"
            "  a.click();\n"
            "  setTimeout(next, 1000);\n"
            "}\n"
            "setTimeout(next, 1000);\n"
            "</script>\n";
        return;
    }
    failure(reply, 404, "not found");
}

// Lets a test change and inspect the server while it runs. Its paths are handled before the mode
// lookup, so "clear" works whatever modes are set.
void Server::handleControl(const std::string& name, const Request& req, Reply& reply) {
    if (!req.loopback) {
        failure(reply, 403, "loopback only");
        return;
    }
    if (name == "mode") {
        const std::string* path = arg(req, "path");
        const std::string* text = arg(req, "mode");
        Mode mode;
        // A mode text that is present and not empty must parse. When it is absent or empty, the
        // default-constructed Mode is what goes to setMode.
        if (!path || path->empty() || (text && !text->empty() && !parseMode(*text, mode))) {
            failure(reply, 400, "needs path and a known mode");
            return;
        }
        setMode(*path, mode);
        ok(reply);
    } else if (name == "clear") {
        clearModes();
        ok(reply);
    } else if (name == "stats") {
        picojson::object o;
        o["status"] = picojson::value(true);
        // The same names select the tables in the store and label the counts in the reply.
        for (const char* table : {"users", "access_log", "play_log", "results"}) {
            o[table] = picojson::value(double(store_.count(table)));
        }
        json(reply, picojson::value(o));
    } else {
        failure(reply, 404, "unknown control");
    }
}

}  // namespace devserver
