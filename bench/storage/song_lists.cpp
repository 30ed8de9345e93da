/*
 * Assembles the benches' song-list JSON from ready-made song entries and one comma-joined id
 * string per genre, and supplies fresh database copies.
 */
#include <filesystem>

#include "bench/storage/storage_bench.h"

namespace storage_bench {

void shelveSong(std::vector<std::string>& shelves, int genre, int id) {
    std::string& shelf = shelves[genre - 1];
    // Songs 1 and 21 on one shelf give "1,21".
    shelf += (shelf.empty() ? "" : ",") + std::to_string(id);
}

std::string songListJson(const std::string& musics, const std::vector<std::string>& shelves) {
    std::string genres;
    std::string shelf;
    for (int g = 1; g <= static_cast<int>(shelves.size()); ++g) {
        genres += (g > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(g) +
                  R"(,"name":"Genre","sort":)" + std::to_string(g) +
                  R"(,"resource_img@2x":"http://127.0.0.1/zips/iPhoneRetina/genre.zip"})";
        // An empty shelf becomes [], which is still valid JSON.
        shelf += (g > 1 ? ",\"" : "\"") + std::to_string(g) + "\":[" + shelves[g - 1] + "]";
    }
    return R"({"musics":[)" + musics + R"(],"genres":[)" + genres + R"(],"shelf":{)" + shelf +
           R"(},"instrument":[{"id":1,"resource_version":1,"resource_zip@2x":"http://x/1"}]})";
}

bool freshCopy(const std::string& to) {
    std::error_code ec;
    // copy_file refuses an existing target, so the old file goes first; a missing one is no error.
    std::filesystem::remove(to, ec);
    return std::filesystem::copy_file(TAPBAND_PACKAGED_DB, to, ec);
}

}  // namespace storage_bench
