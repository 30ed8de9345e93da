/*
 * Formats an item's id into a file name, cut after 63 characters.
 */
#include "music_select/catalogue/ItemRecord.h"

#include <cstdio>

namespace music_select {

std::string itemFileName(const char* pattern, int id) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, id);
    return buf;
}

}  // namespace music_select
