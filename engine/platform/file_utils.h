#pragma once
// File lookup. Assets live under a read-only package root; the writable
// directory holds downloads, the database and settings. A relative name is
// resolved by trying, for each search path in order, first each resolution
// directory inside it and then the search path itself. Results are cached
// until purgeCachedEntries().

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/value.h"

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Where packaged assets live (the build's generated package).
    void setPackageRoot(const std::string& dir);
    const std::string& getPackageRoot() const { return packageRoot_; }
    // The per-user writable directory, ending in '/'; created on first request
    // (the default one with mode 0700). Empty, with a log line, when no dir was
    // set and the user has no home to put the default in.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath();
    // Under XDG_DATA_HOME, else HOME, else the user's home from the password
    // database; empty when none of them is an absolute path.
    static std::string defaultWritablePath();

    // Relative entries are taken relative to the package root; absolute ones as they are.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    const std::vector<std::string>& getSearchResolutionsOrder() const { return resolutions_; }

    // Absolute path of the first match; the name itself when nothing matches.
    std::string fullPathForFilename(const std::string& filename);
    void purgeCachedEntries();
    // Back to the state of a fresh process (tests call this between cases).
    // No search paths or resolutions, no cached lookups, roots as the
    // environment gives them.
    void reset();

    bool isFileExist(const std::string& path);  // absolute path or a name to resolve
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

    // Whole-file reads; false / empty when the file cannot be read.
    bool getFileData(const std::string& filename, std::vector<uint8_t>& out);
    std::string getStringFromFile(const std::string& filename);
    // An XML property list whose root is a dictionary; empty (and a log line)
    // when the file is missing, malformed or has another root.
    ValueMap getValueMapFromFile(const std::string& filename);

    // Atomic write: a new temp file beside path with a unique name (created
    // exclusively, never through a link), fsync, rename; the old content
    // survives a crash.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);
    static bool createDirectories(const std::string& dir);
    static bool removeFile(const std::string& path);

private:
    FileUtils();
    std::string resolveUncached(const std::string& filename) const;
    std::string absoluteSearchPath(const std::string& p) const;

    std::string packageRoot_;
    std::string writablePath_;
    std::vector<std::string> searchPaths_;
    std::vector<std::string> resolutions_;
    std::unordered_map<std::string, std::string> cache_;
    std::mutex mutex_;  // lookups happen from loader and worker threads too
};

}  // namespace engine
