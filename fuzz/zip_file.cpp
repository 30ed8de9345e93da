// Feeds arbitrary bytes to the zip reader: opening, listing and reading every
// entry must never crash, hang or allocate without bound.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/zip_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ZipFile zip;
    zip.setMaxEntrySize(1 << 20);
    if (!zip.openFromMemory(data, size)) {
        return 0;
    }
    std::vector<uint8_t> out;
    for (const auto& entry : zip.getEntries()) {
        zip.getFileData(entry, out);
    }
    for (const auto& name : zip.getFileNames()) {
        zip.fileExists(name);
    }
    return 0;
}
