#pragma once
// Small readers for the dumps of scripted runs, and the settings of a child
// who has been here before, shared by the journeys on the real binary.

#include <picojson.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace tapband_test {

// v[key], or a null value when v is not an object or lacks the key.
inline const picojson::value& at(const picojson::value& v, const std::string& key) {
    static const picojson::value none;
    if (!v.is<picojson::object>()) {
        return none;
    }
    const auto& o = v.get<picojson::object>();
    auto it = o.find(key);
    return it == o.end() ? none : it->second;
}

inline bool hasString(const picojson::value& array, const std::string& s) {
    if (!array.is<picojson::array>()) {
        return false;
    }
    for (const picojson::value& v : array.get<picojson::array>()) {
        if (v.is<std::string>() && v.get<std::string>() == s) {
            return true;
        }
    }
    return false;
}

inline std::set<std::string> keysOf(const picojson::value& v) {
    std::set<std::string> out;
    if (v.is<picojson::object>()) {
        for (const auto& [k, value] : v.get<picojson::object>()) {
            out.insert(k);
        }
    }
    return out;
}

inline std::set<int> idsOf(const picojson::value& array) {
    std::set<int> out;
    if (array.is<picojson::array>()) {
        for (const picojson::value& v : array.get<picojson::array>()) {
            if (v.is<double>()) {
                out.insert(static_cast<int>(v.get<double>()));
            }
        }
    }
    return out;
}

// The play mode is chosen and both lessons are taken, so music select opens
// with no mode window and starts no tutorial game.
inline void writeReturningChildSettings(const std::string& writable) {
    std::filesystem::create_directories(writable);
    std::ofstream f(writable + "/UserDefault.txt");
    f << "tapband-settings 1\n"
         "i kUD_GAME_TYPE 1\n"
         "b kUD_TUTORIAL_GAME_START_TAP 1\n"
         "b kUD_TUTORIAL_GAME_START_GAME 1\n";
}

// The packaged configuration with the parents' gate on or off, written into
// folder for a local server's --config; empty when it cannot be read.
inline std::string configWithGate(const std::string& folder, bool on) {
    std::ifstream in(std::filesystem::path(TAPBAND_PACKAGE_DIR) / "musics" / "configs.json");
    std::stringstream text;
    text << in.rdbuf();
    picojson::value doc;
    if (!picojson::parse(doc, text.str()).empty() || !doc.is<picojson::object>() ||
        !doc.get<picojson::object>()["config"].is<picojson::array>()) {
        return "";
    }
    for (picojson::value& entry : doc.get<picojson::object>()["config"].get<picojson::array>()) {
        if (!entry.is<picojson::object>()) {
            continue;
        }
        auto& o = entry.get<picojson::object>();
        if (o["conf_key"].to_str() == "info_gate") {
            o["conf_value"] = picojson::value(on ? 1.0 : 0.0);
        }
    }
    const std::string path = folder + "/configs.json";
    std::ofstream(path) << doc.serialize();
    return path;
}

}  // namespace tapband_test
