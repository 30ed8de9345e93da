#pragma once
// The identity bridge: how the client learns the device identifier the host
// obtained. The host delivers the identifier through nativeStoreUuid, which
// writes it to the key-value store; the splash polls checkUuidStored, and the
// registration reads it synchronously through getUuid.

#include <string>

#include "engine/base/ref.h"
#include "util/ObserverManager.h"

namespace Tovalo {

class Users : public engine::Ref {
public:
    // Where nativeStoreUuid keeps the device identifier.
    static constexpr const char* UUID_KEY = "kUD_DEVICE_UUID";

    ~Users() override = default;
    virtual void didFinish(const char* identifier, int error, const char* message) = 0;
    virtual void receivedUuid(const char* identifier, int error, const char* message) = 0;
    virtual void sentIdentifier(int error, const char* message) = 0;
    virtual void sentDeviceToken(int error, const char* message) = 0;

    // Answers at once through didFinish: the stored identifier with error 0,
    // or error -1 when none is stored.
    void getUuid();
    // Asks the host; the identifier arrives later through nativeStoreUuid.
    // False when the host cannot be asked (it will never arrive then).
    bool getUuidAsync();
    static bool checkUuidStored();

    // Hooks of an identifier upload that this client never starts.
    void setIdentifier() {}
    void deleteUuid() {}
    void sendDevToken() {}
    void setDevMode() {}

    // Routes the host's nativeStoreUuid into the key-value store (the
    // application calls this once at launch).
    static void installStoreUuidHandler();
};

class TovaloUsers : public Users {
public:
    enum NOTIFICATION_TYPE { NOTIFICATION_IDENTIFIER = 0, NOTIFICATION_FAILURE = 1 };
    using Callback = int (engine::Ref::*)(TovaloUsers*, NOTIFICATION_TYPE);

    static TovaloUsers* create();

    void didFinish(const char* identifier, int error, const char* message) override;
    void receivedUuid(const char*, int, const char*) override {}
    void sentIdentifier(int, const char*) override {}
    void sentDeviceToken(int, const char*) override {}

    // False while no identifier has been delivered.
    bool getUUID(std::string& out) const;

    template <typename T>
    void addObserver(T* target, int (T::*callback)(TovaloUsers*, NOTIFICATION_TYPE)) {
        observers_.addObserver(static_cast<engine::Ref*>(target), static_cast<Callback>(callback));
    }
    void deleteObserver(engine::Ref* target) { observers_.deleteObserver(target); }
    void resetObserver() { observers_.resetObserver(); }
    void callObserver(NOTIFICATION_TYPE type) { observers_.callObserver(this, type); }

private:
    TovaloUsers() = default;

    std::string identifier_;
    util::ObserverManager<TovaloUsers, Callback, NOTIFICATION_TYPE> observers_;
};

}  // namespace Tovalo
