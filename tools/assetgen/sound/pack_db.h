// The initial "musics.db" the package carries.
#pragma once

#include <string>
#include <vector>

#include "pack_data.h"

namespace pack {

// Creates the database at `path` (replacing any file there): every table,
// defaults that make a bare row read as never installed and never played,
// and the genre colours. Returns false with a message on failure.
bool buildInitialDatabase(const std::string& path, const std::vector<SongInfo>& songs,
                          std::string& error);

}  // namespace pack
