/*
 * Stores the device identifier the host delivers and hands it back on request. The handler
 * installed here writes the value to the key-value store; getUuid reads it and reports through
 * didFinish before it returns. Observers are told only the kind of outcome and fetch the text with
 * getUUID.
 */
#include "server/Users.h"

#include "engine/host/host_bridge.h"
#include "engine/platform/user_default.h"

namespace Tovalo {

void Users::getUuid() {
    const std::string id = engine::UserDefault::getInstance()->getStringForKey(UUID_KEY);
    if (id.empty()) {
        didFinish(id.c_str(), -1, "Couldn't get udid.");
    } else {
        didFinish(id.c_str(), 0, nullptr);
    }
}

bool Users::getUuidAsync() {
    return engine::HostBridge::current()->callStaticVoidMethod("Users", "getUuidAsync", "()V");
}

bool Users::checkUuidStored() {
    return !engine::UserDefault::getInstance()->getStringForKey(UUID_KEY).empty();
}

void Users::installStoreUuidHandler() {
    engine::NativeEntryPoints::getInstance()->setStoreUuidHandler([](const std::string& uuid) {
        engine::UserDefault* store = engine::UserDefault::getInstance();
        store->setStringForKey(UUID_KEY, uuid);
        store->flush();
    });
}

TovaloUsers* TovaloUsers::create() {
    auto* users = new TovaloUsers();
    return engine::finishCreate(users, true);
}

void TovaloUsers::didFinish(const char* identifier, int error, const char*) {
    if (error != 0) {
        callObserver(NOTIFICATION_FAILURE);
        return;
    }
    // Set before the observers run, because they read the identifier back through getUUID. A null
    // pointer leaves the earlier value in place.
    if (identifier) {
        identifier_ = identifier;
    }
    callObserver(NOTIFICATION_IDENTIFIER);
}

bool TovaloUsers::getUUID(std::string& out) const {
    if (identifier_.empty()) {
        return false;
    }
    out = identifier_;
    return true;
}

}  // namespace Tovalo
