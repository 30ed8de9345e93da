#include "groups.h"

namespace art {

std::string Ctx::text(const std::string& name, const std::string& fallback) const {
    auto it = texts.find(name);
    return it == texts.end() ? fallback : it->second;
}

std::string ids(const std::vector<int>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        s += (i ? "," : "") + std::to_string(v[i]);
    }
    return s;
}

const std::vector<Group>& groups() {
    static const std::vector<Group> g = {
        {"pads", groupPads},
        {"pads_big", groupPadsBig},
        {"characters", groupCharacters},
        {"band", groupBand},
        {"ui", groupUi},
        {"select", groupSelect},
        {"play", groupPlay},
        {"result", groupResult},
        {"scenery", groupScenery},
        {"songs", groupSongs},
        {"events", groupEvents},
        {"strings", groupStrings},
        {"splash", groupSplash},
    };
    return g;
}

}  // namespace art
