#pragma once

namespace util {

class AbsoluteTime {
public:
    // Seconds of the installed monotonic clock (manual in tests).
    static double nowSeconds();
};

}  // namespace util
