/*
 * Keeps typed settings in a map that is filled from a text file on first use and written back only
 * by flush. Public calls take the one mutex, then go through ensureLoaded, which settles the path
 * and runs load once per path; private helpers expect the lock to be held already. The file has a
 * header line and then one "type key value" line per entry, with both fields percent-escaped so
 * that spaces and newlines cannot break the layout. A file that cannot be read or parsed is
 * renamed out of the way, and the settings start empty.
 */
#include "engine/platform/user_default.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace engine {

namespace {

constexpr const char* HEADER = "tapband-settings 1";

// lstat does not follow links, so a dangling symbolic link counts as existing.
bool pathExists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Leaves only printable ASCII without the space, which is what lets parse split on spaces and
// lines. "a b%" becomes "a%20b%25"; bytes above 0x7e are escaped one by one.
std::string escape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (c < 0x21 || c > 0x7e || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Strict inverse of escape: a cut-off or non-hex sequence, or a raw byte that escape would have
// encoded, fails. Lower-case hex digits are accepted as well. On failure out may hold a partial
// result.
bool unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            // Two digits must follow: "%4" fails at i = 0, because 0 + 2 reaches the size of 2.
            if (i + 2 >= s.size()) {
                return false;
            }
            int hi = hexDigit(s[i + 1]);
            int lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) {
                return false;
            }
            out += static_cast<char>((hi << 4) | lo);
            i += 2;
        } else if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e) {
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

// Succeeds only when the whole string is consumed and the value fits T. from_chars ignores the
// locale but takes no leading '+', so that is stepped over. A failed call can still have changed
// out: "12abc" read as int leaves 12 there.
template <typename T>
bool parseNumber(const std::string& s, T& out) {
    if (s.empty()) {
        return false;
    }
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+') {
        ++first;
    }
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
}

// Without a precision argument to_chars writes the shortest text that reads back as the same value
// of type T, so float 0.1 is stored as "0.1" and survives a save and load exactly.
template <typename T>
std::string formatNumber(T v) {
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

bool toInt(double d, int& out) {
    if (!std::isfinite(d) || d >= 2147483648.0 || d <= -2147483649.0) {
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

}  // namespace

// The object is never deleted, so it stays usable while other statics are being destroyed.
UserDefault* UserDefault::getInstance() {
    static UserDefault* instance = new UserDefault();
    return instance;
}

// Changes not yet flushed are dropped. Nothing is read here; the next access loads from the new
// path, or from the default one if path is empty.
void UserDefault::setFilePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.clear();
    path_ = path;
    loaded_ = false;
}

// Loads first, since an empty path_ is replaced by the default only then.
std::string UserDefault::getFilePath() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    return path_;
}

// Call with mutex_ held. The flag is set before loading, so a failed load is not retried on every
// access.
void UserDefault::ensureLoaded() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    if (path_.empty()) {
        path_ = FileUtils::getInstance()->getWritablePath() + FILE_NAME;
    }
    load();
}

void UserDefault::load() {
    values_.clear();
    // A missing file is the normal first start: no log line, no values.
    if (!pathExists(path_)) {
        return;
    }
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance()->getFileData(path_, bytes)) {
        moveAside("cannot be read");
        return;
    }
    // Parsed into a separate map, so a file that breaks off halfway contributes none of its
    // entries.
    std::map<std::string, Value> parsed;
    if (!parse(std::string(bytes.begin(), bytes.end()), parsed)) {
        moveAside("is corrupt");
        return;
    }
    values_ = std::move(parsed);
}

// Uses the first free number, so earlier copies survive; rename would silently replace an existing
// target. One rename is attempted, and whatever its outcome the settings continue empty.
void UserDefault::moveAside(const char* reason) {
    for (int n = 1; n < 10000; ++n) {
        std::string aside = path_ + ".corrupt-" + std::to_string(n);
        if (pathExists(aside)) {
            continue;
        }
        if (std::rename(path_.c_str(), aside.c_str()) == 0) {
            log("UserDefault: %s %s; kept as %s, starting from defaults", path_.c_str(), reason,
                aside.c_str());
        } else {
            log("UserDefault: %s %s and could not be moved aside (%s); starting from defaults, "
                "the next flush replaces it",
                path_.c_str(), reason, std::strerror(errno));
        }
        return;
    }
    log("UserDefault: %s %s; too many saved copies, starting from defaults", path_.c_str(), reason);
}

// One bad line rejects the whole file. As an example, "i best%20score 42" yields the key "best
// score" with the int 42. If a key appears twice, the later line wins.
bool UserDefault::parse(const std::string& text, std::map<std::string, Value>& out) const {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != HEADER) {
        return false;
    }
    while (std::getline(lines, line)) {
        if (line.empty()) {
            continue;
        }
        size_t a = line.find(' ');
        size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        // The type must be one character, and there must be exactly two spaces. The last field may
        // be empty: "s name " is an empty string value.
        if (a != 1 || b == std::string::npos || line.find(' ', b + 1) != std::string::npos) {
            return false;
        }
        std::string key;
        std::string raw;
        if (!unescape(line.substr(a + 1, b - a - 1), key) || !unescape(line.substr(b + 1), raw)) {
            return false;
        }
        Value v;
        switch (line[0]) {
            case 'b':
                if (raw != "0" && raw != "1") {
                    return false;
                }
                v = raw == "1";
                break;
            case 'i': {
                int i = 0;
                if (!parseNumber(raw, i)) {
                    return false;
                }
                v = i;
                break;
            }
            case 'f': {
                float f = 0;
                if (!parseNumber(raw, f)) {
                    return false;
                }
                v = f;
                break;
            }
            case 'd': {
                double d = 0;
                if (!parseNumber(raw, d)) {
                    return false;
                }
                v = d;
                break;
            }
            case 's':
                v = raw;
                break;
            default:
                return false;
        }
        out[key] = std::move(v);
    }
    return true;
}

std::string UserDefault::serialize() const {
    std::string out = HEADER;
    out += '\n';
    for (const auto& [key, value] : values_) {
        // The letters follow the order of the variant's alternatives and must match the cases in
        // parse; reordering either side would mislabel saved values.
        char type = "bifds"[value.index()];
        std::string text;
        switch (value.index()) {
            case 0:
                text = std::get<bool>(value) ? "1" : "0";
                break;
            case 1:
                text = formatNumber(std::get<int>(value));
                break;
            case 2:
                text = formatNumber(std::get<float>(value));
                break;
            case 3:
                text = formatNumber(std::get<double>(value));
                break;
            default:
                text = std::get<std::string>(value);
                break;
        }
        out += type;
        out += ' ';
        out += escape(key);
        out += ' ';
        out += escape(text);
        out += '\n';
    }
    return out;
}

// Call with mutex_ held. The pointer refers into values_ and must not be used after the lock is
// released.
const UserDefault::Value* UserDefault::find(const std::string& key) {
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = find(key);
    if (!v) {
        return defaultValue;
    }
    switch (v->index()) {
        case 0:
            return std::get<bool>(*v);
        case 1:
            return std::get<int>(*v) != 0;
        case 2:
            return std::get<float>(*v) != 0.f;
        case 3:
            return std::get<double>(*v) != 0.0;
        // Only these four spellings convert; other text, including "TRUE" or "2", gives the
        // default.
        default: {
            const auto& s = std::get<std::string>(*v);
            if (s == "true" || s == "1") {
                return true;
            }
            if (s == "false" || s == "0") {
                return false;
            }
            return defaultValue;
        }
    }
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = find(key);
    if (!v) {
        return defaultValue;
    }
    int out = defaultValue;
    switch (v->index()) {
        case 0:
            return std::get<bool>(*v) ? 1 : 0;
        case 1:
            return std::get<int>(*v);
        case 2:
            // Fractions are cut off, so 3.9 gives 3; a value outside the int range gives the
            // default.
            return toInt(std::get<float>(*v), out) ? out : defaultValue;
        case 3:
            return toInt(std::get<double>(*v), out) ? out : defaultValue;
        default: {
            const auto& s = std::get<std::string>(*v);
            double d = 0;
            if (parseNumber(s, out)) {
                return out;
            }
            // Second try for text such as "3.9" or "1e3", giving 3 and 1000. The default is
            // returned by name because the failed int attempt may have overwritten out.
            return parseNumber(s, d) && toInt(d, out) ? out : defaultValue;
        }
    }
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = find(key);
    if (!v) {
        return defaultValue;
    }
    switch (v->index()) {
        case 0:
            return std::get<bool>(*v) ? 1.0 : 0.0;
        case 1:
            return std::get<int>(*v);
        case 2:
            return std::get<float>(*v);
        case 3:
            return std::get<double>(*v);
        default: {
            double d = 0;
            return parseNumber(std::get<std::string>(*v), d) ? d : defaultValue;
        }
    }
}

// The inner block ends the lock before getDoubleForKey takes it again; std::mutex is not
// recursive, so calling with it held would deadlock. The other types are looked up afresh there.
float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const Value* v = find(key);
        if (!v) {
            return defaultValue;
        }
        if (v->index() == 2) {
            return std::get<float>(*v);  // exact, without a round trip through double
        }
    }
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = find(key);
    if (!v) {
        return defaultValue;
    }
    switch (v->index()) {
        case 0:
            // Spelled so that getBoolForKey can read the text back.
            return std::get<bool>(*v) ? "true" : "false";
        case 1:
            return formatNumber(std::get<int>(*v));
        case 2:
            return formatNumber(std::get<float>(*v));
        case 3:
            return formatNumber(std::get<double>(*v));
        default:
            return std::get<std::string>(*v);
    }
}

// Changes memory only; the file follows at the next flush. Loading first matters, because a later
// load would clear the new value. The typed setters pick the stored alternative, so setting a key
// again can change its type.
void UserDefault::set(const std::string& key, Value value) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    values_[key] = std::move(value);
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    set(key, value);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    set(key, value);
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    set(key, value);
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    set(key, value);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    set(key, value);
}

bool UserDefault::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return find(key) != nullptr;
}

// An absent key is no error. The entry stays in the file until flush.
void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    values_.erase(key);
}

// Returns a copy, which the caller can walk without the lock.
std::map<std::string, UserDefault::Value> UserDefault::entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    return values_;
}

// Loads first, so that flushing before any other access does not overwrite saved settings with an
// empty map. The whole map is rewritten each time, with the lock held during the write, so other
// callers wait. After a failure the values remain in memory and flush can be called again.
bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    std::string text = serialize();
    if (!FileUtils::writeFileAtomically(path_, text.data(), text.size())) {
        log("UserDefault: could not write %s (%s); the previous file is kept", path_.c_str(),
            std::strerror(errno));
        return false;
    }
    return true;
}

// Asks about the file on disk, not the values in memory: false before the first flush of new
// settings, and also after a corrupt file was moved aside.
bool UserDefault::isFileExist() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoaded();
    return pathExists(path_);
}

}  // namespace engine
