/*
 * Answers bridge calls from a table of scripted handlers keyed by bare class name and method name.
 * The two result setters and setVoidMethod wrap their value in a handler and go through
 * setHandler, so a later registration for the same key replaces the earlier one. The base class
 * checks a call's arguments and return type before invoke looks the key up.
 */
#include "engine/host/fake_host_bridge.h"

namespace engine {

void FakeHostBridge::setStringResult(const std::string& cls, const std::string& method,
                                     std::string value) {
    setHandler(cls, method, [value = std::move(value)](const Args&) { return Result{value}; });
}

void FakeHostBridge::setBoolResult(const std::string& cls, const std::string& method, bool value) {
    setHandler(cls, method, [value](const Args&) { return Result{value}; });
}

void FakeHostBridge::setVoidMethod(const std::string& cls, const std::string& method) {
    setHandler(cls, method, [](const Args&) { return Result{}; });
}

void FakeHostBridge::setHandler(const std::string& cls, const std::string& method,
                                Handler handler) {
    methods_[{simpleClassName(cls), method}] = std::move(handler);
}

void FakeHostBridge::removeMethod(const std::string& cls, const std::string& method) {
    methods_.erase({simpleClassName(cls), method});
}

std::vector<HostBridge::Call> FakeHostBridge::callsOf(const std::string& cls,
                                                      const std::string& method) const {
    std::vector<Call> out;
    for (const auto& c : calls_) {
        // Calls are recorded with the class name as the caller wrote it, so both sides are
        // reduced: a recorded "org/example/DeviceUtil" matches a query for "DeviceUtil".
        if (simpleClassName(c.cls) == simpleClassName(cls) && c.method == method) {
            out.push_back(c);
        }
    }
    return out;
}

void FakeHostBridge::deliverUuid(const std::string& uuid) {
    NativeEntryPoints::getInstance()->nativeStoreUuid(uuid);
}

std::optional<HostBridge::Result> FakeHostBridge::invoke(const std::string& cls,
                                                         const std::string& method,
                                                         const std::string& /*signature*/,
                                                         const Args& args) {
    // cls arrives from dispatch already bare, the form setHandler stores. The signature is not
    // part of the key, so overloads of one method share a handler.
    auto it = methods_.find({cls, method});
    if (it == methods_.end()) {
        return std::nullopt;
    }
    return it->second(args);
}

}  // namespace engine
