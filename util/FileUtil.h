#pragma once

#include <string>

namespace util {

class FileUtil {
public:
    // Copies a file found through the engine's file lookup (so packaged files
    // count) to a plain destination path, written atomically. False when the
    // source is missing or unreadable or the write fails; the destination is
    // then left as it was. Safe on any thread.
    static bool copyFile(const std::string& source, const std::string& destination);
};

}  // namespace util
