#include "server/DeviceInformation.h"

#include "engine/host/host_bridge.h"

namespace util {

namespace {

bool fromHost(const char* method, std::string& out) {
    if (auto v = engine::HostBridge::current()->callStaticStringMethod("DeviceUtil", method,
                                                                       "()Ljava/lang/String;")) {
        out = *v;
    }
    return true;
}

}  // namespace

bool DeviceInformation::getDeviceName(std::string& out) {
    return fromHost("getModel", out);
}
bool DeviceInformation::getDeviceDetailName(std::string& out) {
    return fromHost("getDevice", out);
}
bool DeviceInformation::getAppVersion(std::string& out) {
    return fromHost("getAppVersion", out);
}
bool DeviceInformation::getOsVersion(std::string& out) {
    return fromHost("getOsVersion", out);
}

}  // namespace util
