#pragma once
// Parsed ".sam" animations by file name, so each file is read and parsed
// once however many nodes play it. Nodes share the parsed data: unloading a
// file only drops the cache's reference.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/anim/sam_data.h"

namespace engine {

class SamCache {
public:
    static SamCache* getInstance();

    // Loads and parses the file (resolved through FileUtils) unless it is
    // cached. False, with a log line, when it cannot be read or is invalid.
    bool load(const std::string& file);
    // The cached animation, or null when the file is not loaded.
    std::shared_ptr<const SamAnimation> get(const std::string& file) const;
    bool isLoaded(const std::string& file) const { return get(file) != nullptr; }
    void unload(const std::string& file);
    void unloadAll();
    // Back to the state of a fresh process (tests call this between cases).
    void reset() { unloadAll(); }

    // Parses a document and caches it under a name, as if loaded from a file.
    bool addFromString(const std::string& file, const std::string& text);

private:
    SamCache() = default;
    std::unordered_map<std::string, std::shared_ptr<const SamAnimation>> animations_;
};

}  // namespace engine
