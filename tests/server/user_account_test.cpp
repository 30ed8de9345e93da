// Registration of the device and the user id: online, offline, with a stored
// id, and replies whose id must not be stored.

#include "server/UserAccount.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/host/fake_host_bridge.h"
#include "engine/host/host_bridge.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "server/CreateURL.h"
#include "server/DeviceInformation.h"
#include "server/ServerSettings.h"
#include "server/Users.h"
#include "tests/engine/platform/test_files.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/loopback_http_server.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

using tapband_test::DevServerProcess;
using tapband_test::LoopbackHttpServer;
using thread_worker::ThreadWorkerManager;
using util::CreateURL;
using util::UserAccount;

// Records every notification of the account.
class Listener : public engine::Ref {
public:
    int onAccount(UserAccount*, UserAccount::NOTIFICATION_TYPE type) {
        seen.push_back(type);
        return 0;
    }
    std::vector<int> seen;
};

class UserAccountTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        // The base fixture sets up its host without a host bridge, so the fake installed below is
        // the one in use.
        tapband_test::EngineTest::SetUp();
        // Settings of a fresh install: nothing stored by an earlier case.
        engine::FileUtils::getInstance()->setWritablePath(dir_.path());
        engine::UserDefault::getInstance()->reset();
        host_ = std::make_shared<engine::FakeHostBridge>();
        host_->setVoidMethod("TovaloActivity", "registGCM");
        engine::HostBridge::setCurrent(host_);
        // The tests deliver the identifier through a temporary bridge, not through host_, so
        // storing it relies on this handler alone.
        Tovalo::Users::installStoreUuidHandler();
    }
    void TearDown() override {
        // The account is a singleton and listener_ a member of the test, so a test that ends early
        // must not leave the account pointing at it. This has to come before the base class resets
        // the process state.
        UserAccount::getInstance()->deleteObserver(&listener_);
        tapband_test::EngineTest::TearDown();
    }
    void pointApiAt(const std::string& url) {
        std::string error;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(server::ServerSettings::current().setBaseUrl(server::ServerSettings::BASE_API,
                                                                 url, error))
            << error;
    }
    // A new process: the singletons read the store again.
    static void restart() {
        // Both hold a user id of their own, so both are dropped together; otherwise one could
        // still answer with the id from before. Fetch pointers from getInstance() again
        // afterwards.
        UserAccount::reset();
        CreateURL::reset();
    }
    // Runs one registration to its notification.
    std::vector<int> registerOnce() {
        listener_.seen.clear();
        UserAccount* account = UserAccount::getInstance();
        // Added before createUserID, which can answer at once when everything is already known.
        account->addObserver(&listener_, &Listener::onAccount);
        account->createUserID();
        ThreadWorkerManager* jobs = ThreadWorkerManager::shareObject();
        // Each round lets the jobs settle and then calls checkThread on the test's own thread. The
        // loop does not run at all when the answer came at once. After 1000 rounds it gives up,
        // and the caller's comparison then fails on the missing notification.
        for (int i = 0; i < 1000 && account->isRegistering(); ++i) {
            jobs->waitUntilSettled();
            jobs->checkThread(0.f);
        }
        account->deleteObserver(&listener_);
        return listener_.seen;
    }
    // A URL that cannot be built becomes "(none)", which contains no parameter, so a search for
    // "user_id=" in it fails the test as it should.
    static std::string build(int type) {
        std::string url;
        return CreateURL::getInstance()->createURL(url, type, nullptr) ? url : "(none)";
    }
    std::vector<int> gcmNumbers() const {
        std::vector<int> out;
        for (const auto& call : host_->callsOf("TovaloActivity", "registGCM")) {
            // Both at(0) and std::get throw if a call came without an int as its first argument,
            // which fails the test too.
            out.push_back(std::get<int>(call.args.at(0)));
        }
        return out;
    }
    // Reads the store directly, past the account, so that a test can tell a saved id from one held
    // only in memory.
    static std::string storedUserId() {
        return engine::UserDefault::getInstance()->getStringForKey(UserAccount::USER_ID_KEY);
    }

    tapband_test::ScratchDir dir_;
    std::shared_ptr<engine::FakeHostBridge> host_;
    Listener listener_;
};

TEST_F(UserAccountTest, OnlineTheServersIdIsStoredSentAndRegisteredForNotifications) {
    if (!DevServerProcess::available()) {
        GTEST_SKIP() << "this build has no devserver";
    }
    DevServerProcess dev;
    ASSERT_TRUE(dev.ready());
    pointApiAt(dev.apiUrl());
    EXPECT_FALSE(Tovalo::Users::checkUuidStored());
    engine::FakeHostBridge().deliverUuid("device-42");  // what the host does on its own thread
    ASSERT_TRUE(Tovalo::Users::checkUuidStored());

    EXPECT_EQ(registerOnce(), std::vector<int>{UserAccount::NOTIFICATION_READY});
    UserAccount* account = UserAccount::getInstance();
    ASSERT_TRUE(account->isUserID());
    const std::string id = account->getUserID();
    EXPECT_EQ(storedUserId(), id);
    EXPECT_EQ(account->getUUID(), "device-42");
    EXPECT_TRUE(CreateURL::getInstance()->isUserID());
    // The stored device identifier now wins over any given with the call.
    EXPECT_NE(build(CreateURL::API_USERS_ADD).find("udid=device-42"), std::string::npos);
    EXPECT_NE(build(CreateURL::API_LOG_ACCESS).find("user_id=" + id), std::string::npos);
    // std::stoi throws unless the id begins with digits, so this relies on the development server
    // giving out such ids.
    EXPECT_EQ(gcmNumbers(), std::vector<int>{std::stoi(id)});
    // Once both are known, a second call answers at once.
    EXPECT_EQ(registerOnce(), std::vector<int>{UserAccount::NOTIFICATION_READY});
    // Still one: the immediate answer does not register for notifications again.
    EXPECT_EQ(gcmNumbers().size(), 1u);

    // The next start registers again and gets the same user for the device.
    restart();
    EXPECT_EQ(registerOnce(), std::vector<int>{UserAccount::NOTIFICATION_READY});
    EXPECT_EQ(UserAccount::getInstance()->getUserID(), id);
}

TEST_F(UserAccountTest, OfflineOnlyAStoredIdKeepsRequestsGoing) {
    {
        // Only there to hand out an address on which nothing listens once the block ends; its
        // handler is not meant to be called.
        LoopbackHttpServer closing(
            [](const LoopbackHttpServer::S_REQUEST&) { return std::string(); });
        pointApiAt(closing.url("/api/"));
    }  // stopped: its port now refuses connections
    engine::FakeHostBridge().deliverUuid("device-1");

    // First start offline: no user id, nothing else can be built.
    EXPECT_EQ(registerOnce(), std::vector<int>{UserAccount::NOTIFICATION_FAILURE});
    EXPECT_FALSE(UserAccount::getInstance()->isUserID());
    EXPECT_EQ(build(CreateURL::API_LOG_ACCESS), "(none)");
    EXPECT_TRUE(gcmNumbers().empty());

    // A later start offline with an id stored before: failure, yet the id goes out.
    ASSERT_TRUE(UserAccount::getInstance()->setUserID("77"));
    // Drops the instance that was given the id, so the 77 below can only come from the store.
    restart();
    // The failure tells about the registration, not about the id: whether requests can be built is
    // a separate question, answered by isUserID().
    EXPECT_EQ(registerOnce(), std::vector<int>{UserAccount::NOTIFICATION_FAILURE});
    EXPECT_EQ(UserAccount::getInstance()->getUserID(), "77");
    EXPECT_NE(build(CreateURL::API_LOG_ACCESS).find("user_id=77"), std::string::npos);
}

TEST_F(UserAccountTest, NoDeviceIdentifierWithAStoredIdSucceedsWithoutARequest) {
    // Would hand out the id 5 if it were asked. The zero hits and the 31abc seen below show that
    // neither registration reached it.
    LoopbackHttpServer api([](const LoopbackHttpServer::S_REQUEST&) {
        return LoopbackHttpServer::response(200, R"({"status":true,"user_id":"5"})");
    });
    pointApiAt(api.url("/api/"));
    // Without either, the registration fails.
    EXPECT_EQ(registerOnce(), std::vector<int>{UserAccount::NOTIFICATION_FAILURE});

    ASSERT_TRUE(UserAccount::getInstance()->setUserID("31abc"));
    restart();
    EXPECT_EQ(registerOnce(), std::vector<int>{UserAccount::NOTIFICATION_READY});
    EXPECT_EQ(api.hits(), 0);
    EXPECT_EQ(ThreadWorkerManager::shareObject()->getPendingCount(), 0u);
    EXPECT_NE(build(CreateURL::API_LOG_ACCESS).find("user_id=31abc"), std::string::npos);
    // "udid" is not a common value: registration cannot be built without one.
    EXPECT_EQ(build(CreateURL::API_USERS_ADD), "(none)");
}

TEST_F(UserAccountTest, ABadIdFromTheServerIsRefusedAndTheStoredOneStays) {
    struct Case {
        const char* name;
        std::string body;
    };
    // The long id has 65 digits, one more than the 64 still taken. The backslashes stand in raw
    // strings, so they reach the parser as JSON escapes: those bodies are well formed, and only
    // the decoded id holds a quote or a line feed.
    const std::vector<Case> cases = {
        {"empty", R"({"status":true,"user_id":""})"},
        {"too long", R"({"status":true,"user_id":")" + std::string(65, '7') + "\"}"},
        {"a path", R"({"status":true,"user_id":"12/../x"})"},
        {"a space", R"({"status":true,"user_id":"1 2"})"},
        {"a quote", R"({"status":true,"user_id":"1\"2"})"},
        {"a control character", R"({"status":true,"user_id":"1\n2"})"},
        {"a number", R"({"status":true,"user_id":12})"},
        {"status false", R"({"status":false,"user_id":"12"})"},
        {"no status", R"({"user_id":"12"})"},
        {"not an object", R"(["12"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference to c holds because the server is destroyed at the end of the same round,
        // before c is.
        LoopbackHttpServer api([&c](const LoopbackHttpServer::S_REQUEST&) {
            return LoopbackHttpServer::response(200, c.body);
        });
        pointApiAt(api.url("/api/"));
        // The old id and the device identifier must be in place before the restart, since the new
        // instances read the store.
        engine::UserDefault::getInstance()->setStringForKey(UserAccount::USER_ID_KEY, "old-1");
        engine::FakeHostBridge().deliverUuid("device-9");
        restart();
        EXPECT_EQ(registerOnce(), std::vector<int>{UserAccount::NOTIFICATION_FAILURE});
        // One hit shows that the request did go out and that it was the reply that was refused,
        // not the connection.
        EXPECT_EQ(api.hits(), 1);
        EXPECT_EQ(UserAccount::getInstance()->getUserID(), "old-1");
        EXPECT_EQ(storedUserId(), "old-1");
    }
    // host_ lives through the whole loop, so this covers every case: keeping an old id after a
    // failure does not register it for notifications.
    EXPECT_TRUE(gcmNumbers().empty());
    // The longest id that is still taken.
    EXPECT_TRUE(UserAccount::isValidUserID(std::string(64, 'a')));
    EXPECT_TRUE(UserAccount::isValidUserID("A-z_0.9"));
}

TEST_F(UserAccountTest, AMalformedStoredIdIsNeverSent) {
    for (const char* stored : {"1 2", "../7", "x\ty"}) {
        SCOPED_TRACE(stored);
        // Written straight into the store, past setUserID, as if it had been damaged there.
        engine::UserDefault::getInstance()->setStringForKey(UserAccount::USER_ID_KEY, stored);
        restart();
        EXPECT_FALSE(UserAccount::getInstance()->isUserID());
        EXPECT_FALSE(CreateURL::getInstance()->isUserID());
        // No device identifier was delivered in this test and a malformed id counts as none, so
        // the registration has nothing to go on.
        EXPECT_EQ(registerOnce(), std::vector<int>{UserAccount::NOTIFICATION_FAILURE});
    }
}

TEST_F(UserAccountTest, ASecondRegistrationWhileOneRunsIsIgnored) {
    LoopbackHttpServer api([](const LoopbackHttpServer::S_REQUEST&) {
        return LoopbackHttpServer::response(200, R"({"status":true,"user_id":"8"})");
    });
    pointApiAt(api.url("/api/"));
    engine::FakeHostBridge().deliverUuid("device-2");
    UserAccount* account = UserAccount::getInstance();
    account->addObserver(&listener_, &Listener::onAccount);
    account->createUserID();
    account->createUserID();
    EXPECT_TRUE(account->isRegistering());
    // checkThread has not been called since the registration began, so the outcome has not been
    // reported yet.
    EXPECT_TRUE(listener_.seen.empty());
    // This calls createUserID a third time and adds the same listener again while the first
    // registration still runs. The single notification and the single hit show that neither is
    // doubled.
    EXPECT_EQ(registerOnce(), std::vector<int>{UserAccount::NOTIFICATION_READY});
    EXPECT_EQ(api.hits(), 1);
    EXPECT_EQ(account->getUserID(), "8");
}

TEST(DeviceInformationTest, NotificationsUseTheLeadingDigitsOfTheUserId) {
    struct Case {
        const char* id;
        int number;
    };
    // Reading stops at the first character that is not a digit: "12ab" gives 12, while "ab12" has
    // no leading digits and gives 0. A number too large for an int is held at INT_MAX instead of
    // wrapping.
    for (const Case& c : {Case{"12ab", 12}, Case{"ab12", 0}, Case{"", 0}, Case{"007", 7},
                          Case{"99999999999", INT_MAX}}) {
        EXPECT_EQ(util::DeviceInformation::notificationUserNumber(c.id), c.number) << c.id;
    }
}

TEST(DeviceInformationTest, TheSwitchesAndFactsGoToTheHost) {
    auto host = std::make_shared<engine::FakeHostBridge>();
    host->setStringResult("DeviceUtil", "getAccountID", "acct");
    host->setVoidMethod("TovaloActivity", "fromNative_setKeepScreen");
    host->setVoidMethod("TovaloActivity", "fromNative_showMemory");
    engine::HostBridge::setCurrent(host);
    std::string account = "kept";
    std::string os = "kept";
    EXPECT_TRUE(util::DeviceInformation::getAccountID(account));
    // The result is true here as well, so a caller that must know whether the host answered has to
    // look at the string.
    EXPECT_TRUE(util::DeviceInformation::getOsVersion(os));  // no such method: unchanged
    EXPECT_EQ(account, "acct");
    EXPECT_EQ(os, "kept");
    util::DeviceInformation::setKeepScreen(true);
    util::DeviceInformation::showMemory();
    const auto keep = host->callsOf("TovaloActivity", "fromNative_setKeepScreen");
    ASSERT_EQ(keep.size(), 1u);
    // std::get<bool> also checks the type: an int argument would throw.
    EXPECT_EQ(std::get<bool>(keep[0].args.at(0)), true);
    EXPECT_EQ(host->callsOf("TovaloActivity", "fromNative_showMemory").size(), 1u);
}

// Records the bridge's notifications.
class BridgeListener : public engine::Ref {
public:
    int onUsers(Tovalo::TovaloUsers*, Tovalo::TovaloUsers::NOTIFICATION_TYPE type) {
        seen.push_back(type);
        return 0;
    }
    std::vector<int> seen;
};

TEST_F(UserAccountTest, TheBridgeAsksTheHostAndAnswersFromTheStore) {
    // Three calls with similar names: getUuid looks in the store and reports to the observers,
    // getUUID copies the identifier out and leaves its argument alone when there is none, and
    // getUuidAsync asks the host.
    engine::RefPtr<Tovalo::TovaloUsers> users(Tovalo::TovaloUsers::create());
    BridgeListener listener;
    users->addObserver(&listener, &BridgeListener::onUsers);
    std::string id = "untouched";

    // Nothing stored: a failure, and no identifier to hand out.
    users->getUuid();
    EXPECT_FALSE(users->getUUID(id));
    EXPECT_EQ(id, "untouched");
    // A host without the method cannot be asked; one with it can.
    EXPECT_FALSE(users->getUuidAsync());
    host_->setVoidMethod("Users", "getUuidAsync");
    EXPECT_TRUE(users->getUuidAsync());
    // Two, because the fake also records the call it had no method for.
    EXPECT_EQ(host_->callsOf("Users", "getUuidAsync").size(), 2u);

    engine::FakeHostBridge().deliverUuid("dev-x");
    users->getUuid();
    ASSERT_TRUE(users->getUUID(id));
    EXPECT_EQ(id, "dev-x");
    // A success without an identifier keeps the one it had.
    users->didFinish(nullptr, 0, nullptr);
    EXPECT_TRUE(users->getUUID(id));
    EXPECT_EQ(id, "dev-x");
    // 1 is the failure of the first getUuid, the zeros are the second getUuid and didFinish.
    // getUuidAsync notifies nobody by itself.
    EXPECT_EQ(listener.seen, (std::vector<int>{1, 0, 0}));
    // Needed before the end of the test: listener was declared after users and is destroyed first.
    users->deleteObserver(&listener);
}

}  // namespace
