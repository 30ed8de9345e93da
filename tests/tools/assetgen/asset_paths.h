/*
 * Tells the content tests where the build tree holds sound work files, the package and the server
 * tree, and reads the song list from the source tree. The ids that listedSongs() returns are what
 * chartPath() and accompanimentPath() turn into file names. Nothing is cached, so each call to
 * listedSongs() reads the list again.
 */
#pragma once
// Where the build put the generated content, and the song list it came from.

#include <picojson.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace asset_test {

struct ListedSong {
    int id;
    std::string title;
    bool packaged;
    bool tutorial;
    double bpm;
};

// A file that can't be opened reads as empty text.
inline std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline std::string workDir() {
    return std::string(TAPBAND_BINARY_DIR) + "/sound";
}
inline std::string packageDir() {
    return std::string(TAPBAND_BINARY_DIR) + "/package";
}
inline std::string serverDir() {
    return std::string(TAPBAND_BINARY_DIR) + "/server";
}

// A list that is absent, malformed or not an array gives an empty vector, so callers should check
// for that before looping. An entry without one of the members makes at() throw.
inline std::vector<ListedSong> listedSongs() {
    std::vector<ListedSong> out;
    picojson::value v;
    std::string err =
        picojson::parse(v, readText(std::string(TAPBAND_SOURCE_DIR) + "/content/songs/songs.json"));
    if (!err.empty() || !v.is<picojson::array>()) {
        return out;
    }
    for (const auto& e : v.get<picojson::array>()) {
        const auto& o = e.get<picojson::object>();
        out.push_back({int(o.at("id").get<double>()), o.at("title").get<std::string>(),
                       o.at("packaged").get<bool>(), o.at("tutorial").get<bool>(),
                       o.at("bpm").get<double>()});
    }
    return out;
}

inline std::string chartPath(int id) {
    return workDir() + "/songs/" + std::to_string(id) + ".json";
}
inline std::string accompanimentPath(int id) {
    return workDir() + "/songs/" + std::to_string(id) + ".mp3";
}

}  // namespace asset_test
