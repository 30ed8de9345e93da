#pragma once
// The key-value store for settings that survive a restart.
//
// Values are typed (bool, int, float, double, string) and kept in memory;
// flush() writes them to "UserDefault.txt" in the writable directory
// atomically, so a crash during the write leaves the previous file intact.
//
// File format (UTF-8 text, one entry per line, keys sorted):
//   tapband-settings 1
//   <type> <key> <value>
// where <type> is b, i, f, d or s; bools are 0/1, numbers are printed in C
// locale with enough digits to read back the same value, and key and value
// are percent-escaped: every byte outside '!'..'~' and the byte '%' becomes
// %XX (upper-case hex), so neither can contain a space or a line break.
//
// A file that cannot be read or parsed is moved aside as
// "UserDefault.txt.corrupt-N" (never overwritten), logged, and the store
// starts from defaults.
//
// Getters convert between the numeric types (and parse strings that hold a
// whole number); a value that cannot be converted yields the default.
// All methods are thread-safe: the host may store values from its own thread.

#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace engine {

class UserDefault {
public:
    static constexpr const char* FILE_NAME = "UserDefault.txt";
    using Value = std::variant<bool, int, float, double, std::string>;

    static UserDefault* getInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    // A copy of every stored value with its type, keys sorted (for dumps and tools).
    std::map<std::string, Value> entries();

    // Writes every value; false (and a log line) when the file could not be
    // replaced, in which case the old file is untouched and the values stay in memory.
    bool flush();

    // Whether the settings file exists on disk.
    bool isFileExist();
    // Where the settings live; empty before first use (then the writable path is used).
    std::string getFilePath();

    // Drops the values in memory and reads the store from another file (tests
    // point this into a scratch directory). An empty path goes back to the default.
    void setFilePath(const std::string& path);
    // Back to the state of a fresh process (tests call this between cases).
    // Nothing is written: values in memory are dropped, the default file is used again.
    void reset() { setFilePath(""); }

private:
    UserDefault() = default;
    void ensureLoaded();  // with mutex_ held
    void load();
    void moveAside(const char* reason);
    bool parse(const std::string& text, std::map<std::string, Value>& out) const;
    std::string serialize() const;
    const Value* find(const std::string& key);
    void set(const std::string& key, Value value);

    std::mutex mutex_;
    bool loaded_ = false;
    std::string path_;
    std::map<std::string, Value> values_;
};

}  // namespace engine
