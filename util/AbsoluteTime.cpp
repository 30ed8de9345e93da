/*
 * Reads the current time from the engine's installed system clock.
 */
#include "util/AbsoluteTime.h"

#include "engine/base/clock.h"

namespace util {

double AbsoluteTime::nowSeconds() {
    return engine::systemClock().nowSeconds();
}

}  // namespace util
