// Feeds arbitrary bytes as an archive file to the extraction walk: it must
// never crash or hang, and whatever it decides, the target directory holds
// exactly the names it reported (none at all after a failure), each a plain
// name, and nothing outside it is written.

#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "thread_worker/ArchiveWalk.h"
#include "util/ContentArchive.h"

namespace {

std::string g_root;

std::set<std::string> listing(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") {
                names.insert(n);
            }
        }
        ::closedir(d);
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});
    char tmpl[] = "/tmp/tapband-fuzz-walk-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        std::abort();
    }
    g_root = tmpl;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string zip = g_root + "/in.zip";
    const std::string dir = g_root + "/out/";
    if (FILE* f = std::fopen(zip.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    thread_worker::ensureDirectory(dir);
    thread_worker::S_WALK_LIMITS limits;
    limits.maxEntrySize = 1 << 20;
    limits.maxTotalSize = 4 << 20;
    std::vector<std::string> names;
    const bool ok = thread_worker::walkArchive(zip, dir, names, nullptr, {}, limits);
    const std::set<std::string> there = listing(dir);
    if (!ok && !there.empty()) {
        std::abort();  // a failed walk left files behind
    }
    if (ok && there != std::set<std::string>(names.begin(), names.end())) {
        std::abort();
    }
    for (const std::string& n : there) {
        if (!util::ContentArchive::isExtractableName(n, zip)) {
            std::abort();
        }
        ::unlink((dir + n).c_str());
    }
    if (listing(g_root) != std::set<std::string>{"in.zip", "out"}) {
        std::abort();  // something was written beside the target
    }
    return 0;
}
