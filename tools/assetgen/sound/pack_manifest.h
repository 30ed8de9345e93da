// The manifest of every sound and data file: content/manifest/sound.tsv.
#pragma once

#include <string>
#include <vector>

#include "pack_data.h"

namespace pack {

// `noteFiles` are the instrument sample names without the "I%d_" prefix and
// the extension ("C5", "F+4"), as the charts use them.
std::string buildSoundManifest(const std::vector<SongInfo>& songs,
                               const std::vector<std::string>& noteFiles);

}  // namespace pack
