#pragma once
// The host's device facts. Each getter assigns the host's answer to out and
// returns true; when the host has no such method, out keeps its value (and
// the getter still returns true).

#include <string>

namespace util {

class DeviceInformation {
public:
    static bool getDeviceName(std::string& out);
    static bool getDeviceDetailName(std::string& out);
    static bool getAppVersion(std::string& out);
    static bool getOsVersion(std::string& out);
};

}  // namespace util
