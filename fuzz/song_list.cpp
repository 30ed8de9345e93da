// Song-list parser: any bytes give a whole catalogue or a refusal with a
// reason and no record, never a crash, an escaping exception or a stack
// overflow. Accepted lists keep the parser's promises about order and ids.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "music_select/catalogue/ParseMusicListJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first byte picks the resolution class, the rest is the document.
    const int resolutionClass = size > 0 ? data[0] % 4 : 0;
    music_select::ParseMusicListJson p(resolutionClass);
    if (!p.parseText(size > 0 ? text.substr(1) : text)) {
        if (p.getError().empty() || !p.musics.empty() || !p.genres.empty() ||
            !p.instruments.empty()) {
            std::abort();
        }
        return 0;
    }
    std::unordered_set<int> songs;
    for (const auto* m : p.musics) {
        if (!songs.insert(m->id).second) {
            std::abort();
        }
    }
    for (size_t i = 0; i < p.genres.size(); ++i) {
        if (i > 0 && p.genres[i - 1]->sort > p.genres[i]->sort) {
            std::abort();
        }
        for (int id : p.genres[i]->music_ids) {
            if (songs.count(id) == 0) {
                std::abort();
            }
        }
    }
    return 0;
}
