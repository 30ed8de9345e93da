/*
 * Asks the host for device facts and passes switches to it through HostBridge, naming each Java
 * method with its signature. The getters share fromHost, while registRemoteNotification takes its
 * argument from the UserAccount singleton.
 */
#include "server/DeviceInformation.h"

#include <climits>

#include "engine/host/host_bridge.h"
#include "server/UserAccount.h"

namespace util {

namespace {

bool fromHost(const char* method, std::string& out) {
    // The result is true either way, so a caller can notice a missing answer only by what it put
    // in out beforehand.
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

bool DeviceInformation::getAccountID(std::string& out) {
    return fromHost("getAccountID", out);
}

// Digits are taken from the left up to the first other character: "12a7" gives 12 and "a12" gives
// 0.
int DeviceInformation::notificationUserNumber(const std::string& userId) {
    long long n = 0;
    for (char c : userId) {
        if (c < '0' || c > '9') {
            break;
        }
        n = n * 10 + (c - '0');
        // Checked after each digit, so n is at most INT_MAX before the next multiplication and
        // cannot overflow long long. With a 32-bit int, "2147483648" stops here at its last digit.
        if (n > INT_MAX) {
            return INT_MAX;
        }
    }
    return static_cast<int>(n);
}

void DeviceInformation::registRemoteNotification() {
    const int user = notificationUserNumber(UserAccount::getInstance()->getUserID());
    engine::HostBridge::current()->callStaticVoidMethod("TovaloActivity", "registGCM", "(I)V",
                                                        {user});
}

void DeviceInformation::setKeepScreen(bool keep) {
    engine::HostBridge::current()->callStaticVoidMethod("TovaloActivity",
                                                        "fromNative_setKeepScreen", "(Z)V", {keep});
}

void DeviceInformation::resetBadge() {
    engine::HostBridge::current()->callStaticVoidMethod("TovaloActivity", "fromNative_resetBadge",
                                                        "()V");
}

void DeviceInformation::showMemory() {
    engine::HostBridge::current()->callStaticVoidMethod("TovaloActivity", "fromNative_showMemory",
                                                        "()V");
}

}  // namespace util
