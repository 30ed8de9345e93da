#pragma once
// The host's device facts. Each getter assigns the host's answer to out and
// returns true; when the host has no such method, out keeps its value (and
// the getter still returns true). The switches are fire-and-forget calls
// into the host.

#include <string>

namespace util {

class DeviceInformation {
public:
    static bool getDeviceName(std::string& out);
    static bool getDeviceDetailName(std::string& out);
    static bool getAppVersion(std::string& out);
    static bool getOsVersion(std::string& out);
    static bool getAccountID(std::string& out);

    // Registers the device for remote notifications under the user id, as
    // the number of its leading decimal digits (0 when it has none).
    static void registRemoteNotification();
    static void setKeepScreen(bool keep);
    // Clears the number on the app's icon (music select shows what was new).
    static void resetBadge();
    static void showMemory();
    // The number registRemoteNotification hands the host: leading digits
    // only, 0 when there are none, the largest int when they overflow it.
    static int notificationUserNumber(const std::string& userId);
};

}  // namespace util
