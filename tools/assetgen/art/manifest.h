// The asset manifest: tab-separated rows of name pattern, ids, folder, size,
// holder and description. Ids give one list per placeholder of the pattern,
// separated by ';'; a list holds values and ranges "a..b" separated by ','
// and "~" stands for the empty text.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace art {

struct ManifestEntry {
    std::string pattern, ids, folder, size, holder, description;
};

// Parses a manifest file; false with a message on a malformed row.
bool readManifest(const std::string& path, std::vector<ManifestEntry>& out, std::string& error);
std::string manifestText(const std::vector<ManifestEntry>& rows);
// Every concrete name of a row; false with a message when the ids do not
// fit the pattern's placeholders.
bool expandRow(const ManifestEntry& row, std::vector<std::string>& names, std::string& error);

}  // namespace art
