#pragma once
// The child's user id: assigned by the server in answer to "users/add/" with
// the device identifier, kept under "kUD_ACCOUNT_ID" and carried by every
// later request. createUserID runs at every start; a stored id keeps the
// game usable offline. Every registration ends in exactly one notification.
//
// Main thread only.

#include <cstddef>
#include <string>

#include "engine/base/ref.h"
#include "server/Users.h"
#include "util/ObserverManager.h"

namespace thread_worker {
class ThreadJob;
}

namespace util {

class UserAccount : public engine::Ref {
public:
    enum NOTIFICATION_TYPE { NOTIFICATION_READY = 0, NOTIFICATION_FAILURE = 1 };
    using Callback = int (engine::Ref::*)(UserAccount*, NOTIFICATION_TYPE);

    static constexpr const char* USER_ID_KEY = "kUD_ACCOUNT_ID";
    // The longest user id taken from the server.
    static constexpr size_t USER_ID_MAX = 64;

    // Created on first use: reads the stored user id.
    static UserAccount* getInstance();
    // Forgets the singleton (tests): the next getInstance reads the store again.
    static void reset();

    bool isUserID() const { return !userId_.empty(); }
    const std::string& getUserID() const { return userId_; }
    bool isUUID() const { return !uuid_.empty(); }
    const std::string& getUUID() const { return uuid_; }
    bool isRegistering() const { return registering_; }

    // Starts a registration; ignored while one runs.
    void createUserID();
    // Stores the id and flushes the store. An id that is empty, longer than
    // USER_ID_MAX or holds anything but letters, digits, '-', '_' and '.'
    // is refused (false) and the stored one stays.
    bool setUserID(const std::string& userId);
    static bool isValidUserID(const std::string& userId);

    template <typename T>
    void addObserver(T* target, int (T::*callback)(UserAccount*, NOTIFICATION_TYPE)) {
        observers_.addObserver(static_cast<engine::Ref*>(target), static_cast<Callback>(callback));
    }
    void deleteObserver(engine::Ref* target) { observers_.deleteObserver(target); }
    void resetObserver() { observers_.resetObserver(); }
    void callObserver(NOTIFICATION_TYPE type) { observers_.callObserver(this, type); }

private:
    UserAccount();
    ~UserAccount() override;

    int callbackCCSUsers(Tovalo::TovaloUsers* users, Tovalo::TovaloUsers::NOTIFICATION_TYPE type);
    int callbackCreateUser(thread_worker::ThreadJob* job);
    void onEndRequestEnd(bool success);

    std::string userId_;
    std::string uuid_;
    Tovalo::TovaloUsers* users_ = nullptr;
    bool registering_ = false;
    ObserverManager<UserAccount, Callback, NOTIFICATION_TYPE> observers_;
};

}  // namespace util
