/*
 * Keeps a process-wide count per key, so every hold() needs one matching drop().
 */
#include "app/transition/PreloadHolders.h"

#include <map>

namespace preload_holders {

namespace {
std::map<std::string, int>& holders() {
    static std::map<std::string, int> counts;
    return counts;
}
}  // namespace

void hold(const std::string& key) {
    ++holders()[key];
}

bool drop(const std::string& key) {
    auto it = holders().find(key);
    if (it == holders().end()) {
        return true;
    }
    // With two holders, the first drop leaves 1 and returns false; the second erases the key.
    if (--it->second > 0) {
        return false;
    }
    holders().erase(it);
    return true;
}

}  // namespace preload_holders
