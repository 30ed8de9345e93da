#pragma once
// The engine log: plain messages, no levels. Tests can capture it.

#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces the sink (stderr by default); pass nullptr to restore it.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace engine
