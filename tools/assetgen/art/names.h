// Checks the file names the game's code asks for against the manifests.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace art {

// Quoted string literals of C++ source text (escapes kept as written).
std::vector<std::string> stringLiterals(const std::string& source);

enum class NameKind { NONE, LITERAL, PATTERN, FRAGMENT };
// What a literal asks for: an asset file name (LITERAL), a printf pattern
// (PATTERN), a piece that is glued to an id ("_result_clear.png":
// FRAGMENT), or nothing asset-like (NONE). The name is reduced to its part
// after the last '/'.
NameKind classify(const std::string& literal, std::string& name);

// True when the name (of that kind) is provided by some asset in names.
bool provided(NameKind kind, const std::string& name, const std::set<std::string>& names);

}  // namespace art
