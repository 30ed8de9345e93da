/*
 * Holds the user id and registers the device to get one. createUserID asks TovaloUsers for an
 * identifier, callbackCCSUsers sends it in a users/add request, and callbackCreateUser checks the
 * reply, stores the id and passes both ids to CreateURL. Failures on the way and the final success
 * go through onEndRequestEnd, which tells the observers. The registering_ flag is held until then,
 * so one registration runs at a time.
 */
#include "server/UserAccount.h"

#include <map>

#include "engine/platform/user_default.h"
#include "server/CreateURL.h"
#include "server/DeviceInformation.h"
#include "server/ServerReply.h"
#include "thread_worker/DownloadJsonRequest.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace util {

namespace {

// Returned by reference so that getInstance and reset can change the pointer itself. The account
// is reference counted, so it is given up with release and not deleted.
UserAccount*& userAccount() {
    static UserAccount* account = nullptr;
    return account;
}

bool isSafeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

}  // namespace

UserAccount* UserAccount::getInstance() {
    UserAccount*& account = userAccount();
    if (!account) {
        account = new UserAccount();
    }
    return account;
}

void UserAccount::reset() {
    UserAccount*& account = userAccount();
    if (account) {
        // A job still holding it as its end target keeps it alive until then.
        account->resetObserver();
        account->release();
        account = nullptr;
    }
}

UserAccount::UserAccount() {
    // A stored id this client would not have stored (an edited or damaged
    // store) is not sent anywhere; the next registration replaces it.
    const std::string stored = engine::UserDefault::getInstance()->getStringForKey(USER_ID_KEY);
    if (isValidUserID(stored)) {
        userId_ = stored;
    }
}

UserAccount::~UserAccount() {
    if (users_) {
        // Detached before the release, because users_ may outlive this object if something else
        // still holds it.
        users_->resetObserver();
        users_->release();
    }
}

bool UserAccount::isValidUserID(const std::string& userId) {
    if (userId.empty() || userId.size() > USER_ID_MAX) {
        return false;
    }
    for (char c : userId) {
        if (!isSafeChar(c)) {
            return false;
        }
    }
    return true;
}

bool UserAccount::setUserID(const std::string& userId) {
    // A refused id leaves both userId_ and the store as they were.
    if (!isValidUserID(userId)) {
        return false;
    }
    userId_ = userId;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setStringForKey(USER_ID_KEY, userId_);
    store->flush();
    return true;
}

void UserAccount::createUserID() {
    if (isUserID() && isUUID()) {
        callObserver(NOTIFICATION_READY);
        return;
    }
    // A second call during a registration starts nothing; observers hear the result of the running
    // one.
    if (registering_) {
        return;
    }
    registering_ = true;
    if (!users_) {
        // Created once and kept for later attempts; the destructor gives back the retained
        // reference.
        users_ = Tovalo::TovaloUsers::create();
        users_->retain();
        users_->addObserver(this, &UserAccount::callbackCCSUsers);
    }
    users_->getUuid();
}

int UserAccount::callbackCCSUsers(Tovalo::TovaloUsers* users,
                                  Tovalo::TovaloUsers::NOTIFICATION_TYPE type) {
    if (type != Tovalo::TovaloUsers::NOTIFICATION_IDENTIFIER) {
        // No device identifier: a stored user id still lets the game report.
        if (isUserID()) {
            CreateURL::getInstance()->setUserID(userId_.c_str(), nullptr);
            onEndRequestEnd(true);
        } else {
            onEndRequestEnd(false);
        }
        return 0;
    }
    std::string identifier;
    if (!users->getUUID(identifier)) {
        onEndRequestEnd(false);
        return 0;
    }
    // Kept for callbackCreateUser, which hands it to CreateURL once the server has accepted the
    // registration.
    uuid_ = identifier;
    std::string url;
    // The udid goes in as a per-call value, since it becomes a common one only after a successful
    // registration. This API type does not name user_id, so its URL can be built before an id
    // exists.
    const std::map<std::string, std::string> values{{"udid", identifier}};
    if (!CreateURL::getInstance()->createURL(url, CreateURL::API_USERS_ADD, &values)) {
        onEndRequestEnd(false);
        return 0;
    }
    thread_worker::DownloadJsonRequest* job = thread_worker::DownloadJsonRequest::create();
    job->setRequestType(thread_worker::HTTP_REQUEST_GET);
    job->setUrl(url);
    job->setTag("logAccess");
    job->setEndCallback(this, &UserAccount::callbackCreateUser);
    if (!thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(job)) {
        onEndRequestEnd(false);
    }
    return 0;
}

int UserAccount::callbackCreateUser(thread_worker::ThreadJob* job) {
    // The cast holds because callbackCCSUsers sets this callback on a DownloadJsonRequest.
    const auto* json = static_cast<thread_worker::DownloadJsonRequest*>(job);
    const picojson::object* reply = server::acceptedReply(json);
    std::string userId;
    // The order matters: each test relies on the one before, and setUserID, the last, both
    // validates and saves the id.
    if (!reply || !server::readString(*reply, "user_id", userId) || !setUserID(userId)) {
        onEndRequestEnd(false);
        return 0;
    }
    CreateURL::getInstance()->setUserID(userId_.c_str(), uuid_.c_str());
    onEndRequestEnd(true);
    DeviceInformation::registRemoteNotification();
    return 0;
}

void UserAccount::onEndRequestEnd(bool success) {
    // Cleared before the observers run, so one of them can call createUserID again from its
    // callback.
    registering_ = false;
    callObserver(success ? NOTIFICATION_READY : NOTIFICATION_FAILURE);
}

}  // namespace util
