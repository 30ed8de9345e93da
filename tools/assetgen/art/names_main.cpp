// assetgen_names: every file name the game's code asks for must be an asset
// the manifests list (or a file the game writes itself, listed in
// runtime.txt next to the manifests).
//
//   assetgen_names --manifests DIR --sources ROOT FOLDER...
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "manifest.h"
#include "names.h"

namespace fs = std::filesystem;
using namespace art;

// Gathers the known names first, from the manifests and runtime.txt, then scans the sources
// against that one set. Returns 2 for bad arguments, 1 when a manifest cannot be used or a name is
// missing, and 0 otherwise.
int main(int argc, char** argv) {
    std::string manifestDir, root;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--manifests" && i + 1 < argc) {
            manifestDir = argv[++i];
        } else if (a == "--sources" && i + 1 < argc) {
            root = argv[++i];
            // Folders run up to the next argument starting with "--", so the two options may come
            // in either order.
            while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) {
                folders.push_back(argv[++i]);
            }
        } else {
            std::fprintf(stderr,
                         "usage: assetgen_names --manifests DIR --sources ROOT FOLDER...\n");
            return 2;
        }
    }
    std::set<std::string> names;
    std::error_code ec;
    std::vector<fs::path> manifests;
    // With ec, a directory that cannot be opened yields no entries instead of throwing, and the
    // empty check below reports it.
    for (const auto& e : fs::directory_iterator(manifestDir, ec)) {
        if (e.path().extension() == ".tsv") {
            manifests.push_back(e.path());
        }
    }
    if (manifests.empty()) {
        std::fprintf(stderr, "assetgen_names: no manifests in %s\n", manifestDir.c_str());
        return 1;
    }
    for (const auto& m : manifests) {
        std::vector<ManifestEntry> rows;
        std::string err;
        if (!readManifest(m.string(), rows, err)) {
            std::fprintf(stderr, "assetgen_names: %s\n", err.c_str());
            return 1;
        }
        for (const auto& r : rows) {
            std::vector<std::string> out;
            // One row can stand for several assets. A row that fails to expand stops the run,
            // since an incomplete set would report false misses.
            if (!expandRow(r, out, err)) {
                std::fprintf(stderr, "assetgen_names: %s: %s\n", m.filename().c_str(), err.c_str());
                return 1;
            }
            names.insert(out.begin(), out.end());
        }
    }
    // The file is optional: if it does not open, getline fails at once and no names are added.
    // Empty lines and lines starting with # are skipped.
    std::ifstream rt(manifestDir + "/runtime.txt");
    for (std::string line; std::getline(rt, line);) {
        if (!line.empty() && line[0] != '#') {
            names.insert(line);
        }
    }
    int missing = 0, checked = 0;
    std::vector<fs::path> files;
    for (const auto& f : folders) {
        for (const auto& e : fs::recursive_directory_iterator(fs::path(root) / f, ec)) {
            std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) {
                files.push_back(e.path());
            }
        }
    }
    // Directory iteration order is unspecified; sorting keeps the order of the messages the same
    // from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        for (const auto& lit : stringLiterals(ss.str())) {
            std::string name;
            NameKind k = classify(lit, name);
            if (k == NameKind::NONE) {
                continue;
            }
            // Counts uses, not distinct names: a name that appears in three places adds three
            // here, and three to missing if no asset provides it.
            ++checked;
            if (!provided(k, name, names)) {
                // Prints the literal as written rather than the reduced name, so it can be
                // searched for in the source.
                std::fprintf(stderr, "%s: \"%s\" is in no manifest\n",
                             fs::relative(p, root).c_str(), lit.c_str());
                ++missing;
            }
        }
    }
    std::printf("assetgen_names: %d names checked against %zu assets, %d missing\n", checked,
                names.size(), missing);
    return missing ? 1 : 0;
}
