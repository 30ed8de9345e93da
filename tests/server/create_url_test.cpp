/*
 * Checks how request addresses are put together from a base address, the request type and a set of
 * named values. The fixture supplies fixed device facts through a fake host and fixed base
 * addresses, so each test can compare the whole URL, including the order of its parameters. Values
 * come from the stored user id, the host and the caller, and a request that lacks a required one
 * is not built at all. The last test covers the checking of the base addresses themselves.
 */
#include "server/CreateURL.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/host/fake_host_bridge.h"
#include "engine/platform/user_default.h"
#include "server/ServerSettings.h"

namespace {

using util::CreateURL;
using Values = std::map<std::string, std::string>;

class CreateURLTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_shared<engine::FakeHostBridge>();
        host_->setStringResult("DeviceUtil", "getModel", "Tab 7");
        host_->setStringResult("DeviceUtil", "getOsVersion", "13");
        host_->setStringResult("DeviceUtil", "getAppVersion", "1.2.0");
        engine::HostBridge::setCurrent(host_);
        std::string error;
        auto& s = server::ServerSettings::current();
        ASSERT_TRUE(s.setBaseUrl(server::ServerSettings::BASE_API, "http://api.test/v1", error));
        ASSERT_TRUE(
            s.setBaseUrl(server::ServerSettings::BASE_INFORMATION, "https://info.test/", error));
    }
    static std::string build(int type, const Values* values = nullptr) {
        std::string url;
        // A refused request becomes "(none)", so one string comparison covers both the result and
        // the address, and a refusal cannot be mistaken for an empty URL.
        return CreateURL::getInstance()->createURL(url, type, values) ? url : "(none)";
    }
    std::shared_ptr<engine::FakeHostBridge> host_;
};

TEST_F(CreateURLTest, RegistrationIsTheOnlyRequestBeforeAUserIdExists) {
    const Values udid{{"udid", "a b&c"}};
    // Values are form-encoded: the space in "a b&c" becomes "+" and the "&" becomes "%26", which
    // would otherwise start a new parameter.
    EXPECT_EQ(build(CreateURL::API_USERS_ADD, &udid),
              "http://api.test/v1/users/add/?platform=1&application=116&udid=a+b%26c");
    EXPECT_FALSE(CreateURL::getInstance()->isUserID());
    for (int type : {CreateURL::API_LOG_ACCESS, CreateURL::API_APP_CONFIGS,
                     CreateURL::API_FETCH_GAME_STATUS, CreateURL::API_INFORMATION_APP}) {
        EXPECT_EQ(build(type), "(none)") << type;
    }
}

TEST_F(CreateURLTest, CommonValuesWinAndComeInTheTypesOrder) {
    CreateURL::getInstance()->setUserID("u 1", "dev-1");
    EXPECT_TRUE(CreateURL::getInstance()->isUserID());
    CreateURL::getInstance()->setUserID("other", "other");  // the first ones stay

    // Three ways a caller's value is left out: udid loses to the device id given with the user id,
    // application loses to the fixed 116, and unused is not among the parameters of this type.
    const Values call{{"udid", "passed"}, {"application", "999"}, {"unused", "x"}};
    EXPECT_EQ(build(CreateURL::API_USERS_ADD, &call),
              "http://api.test/v1/users/add/?platform=1&application=116&udid=dev-1");
    EXPECT_EQ(build(CreateURL::API_LOG_ACCESS),
              "http://api.test/v1/log/access?user_id=u+1&device_name=Tab+7&os=13&app_version=1.2.0"
              "&application=116");
    EXPECT_EQ(build(CreateURL::API_FETCH_GAME_STATUS),
              "http://api.test/v1/users/update_game_status?user_id=u+1&application=116");
    const Values location{{"location", "4"}};
    EXPECT_EQ(build(CreateURL::API_HANDLER, &location),
              "https://info.test/handler?location=4&application=116&user_id=u+1&app_version=1.2.0"
              "&device_name=Tab+7&os=13");
    // A type without parameters ends after its path, with no "?" behind it.
    EXPECT_EQ(build(CreateURL::API_USERS_TOKEN), "http://api.test/v1/users/token/");
}

TEST_F(CreateURLTest, MissingValuesUnknownTypesAndNoServerBuildNothing) {
    CreateURL::getInstance()->setUserID("7", nullptr);
    // A play log for a song that is not in the catalogue lacks extra_val_02.
    Values play{{"content_id", "16"}, {"is_start", "1"}, {"type", "2"}, {"extra_val_01", "1"}};
    // One missing value refuses the whole request; it is not sent with a gap. Adding extra_val_02
    // to the same map is enough to have it built.
    EXPECT_EQ(build(CreateURL::API_LOG_PLAY, &play), "(none)");
    play["extra_val_02"] = "21";
    EXPECT_EQ(build(CreateURL::API_LOG_PLAY, &play),
              "http://api.test/v1/log/play?user_id=7&application=116&app_version=1.2.0"
              "&content_id=16&is_start=1&type=2&extra_val_01=1&extra_val_02=21");
    EXPECT_EQ(build(-1), "(none)");
    // API_TYPE_NUM lies just past the last valid type, so together with -1 it tests both ends of
    // the range.
    EXPECT_EQ(build(CreateURL::API_TYPE_NUM), "(none)");

    std::string error;
    ASSERT_TRUE(server::ServerSettings::current().setBaseUrl(server::ServerSettings::BASE_API,
                                                             "none", error));
    EXPECT_EQ(build(CreateURL::API_LOG_PLAY, &play), "(none)");
}

TEST_F(CreateURLTest, StoredUserIdIsReadWhenCreated) {
    // The id has to be stored before the first getInstance() of this test, since it is read when
    // the object is created.
    engine::UserDefault::getInstance()->setStringForKey(CreateURL::USER_ID_KEY, "55");
    EXPECT_TRUE(CreateURL::getInstance()->isUserID());
    EXPECT_EQ(build(CreateURL::API_APP_CONFIGS),
              "http://api.test/v1/app/configs?user_id=55&app_version=1.2.0&application=116");
    // Without host facts the values are empty, never missing.
    CreateURL::reset();
    engine::HostBridge::reset();
    // An app version that is known to be empty still appears as "app_version=", unlike a missing
    // value, which would stop the request from being built.
    EXPECT_EQ(build(CreateURL::API_APP_CONFIGS),
              "http://api.test/v1/app/configs?user_id=55&app_version=&application=116");
}

TEST(ServerSettingsTest, BaseUrlsAreCheckedAndEndInASlash) {
    using S = server::ServerSettings;
    S& s = S::current();
    EXPECT_EQ(s.baseUrl(S::BASE_API), S::DEFAULT_API_URL);
    std::string error;
    EXPECT_TRUE(s.setBaseUrl(S::BASE_CONTENT, "http://127.0.0.1:8080/files", error));
    EXPECT_EQ(s.baseUrl(S::BASE_CONTENT), "http://127.0.0.1:8080/files/");
    // Refused are other schemes, a missing scheme, an empty host, a query, a fragment and a space
    // in the host. After each one the earlier address must still be in place, so a bad value
    // cannot wipe out a working one.
    for (const char* bad : {"ftp://host/", "file:///etc/", "http://", "http:///x", "http://h/?a=1",
                            "http://h/#x", "host/path", "http://h /"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(s.setBaseUrl(S::BASE_CONTENT, bad, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(s.baseUrl(S::BASE_CONTENT), "http://127.0.0.1:8080/files/");
    }
    // An empty address is accepted and clears the setting, whereas a malformed one is an error.
    EXPECT_TRUE(s.setBaseUrl(S::BASE_CONTENT, "", error));
    EXPECT_EQ(s.baseUrl(S::BASE_CONTENT), "");

    setenv("TAPBAND_API_URL", "https://env.test", 1);
    setenv("TAPBAND_INFORMATION_URL", "none", 1);
    EXPECT_TRUE(s.applyEnvironment(error));
    EXPECT_EQ(s.baseUrl(S::BASE_API), "https://env.test/");
    EXPECT_EQ(s.baseUrl(S::BASE_INFORMATION), "");
    setenv("TAPBAND_API_URL", "gopher://x/", 1);
    EXPECT_FALSE(s.applyEnvironment(error));
    // The message names the variable, so the reader can tell which of the settings in the
    // environment was wrong.
    EXPECT_NE(error.find("TAPBAND_API_URL"), std::string::npos);
    // The environment belongs to the whole process; left set, these values could reach tests that
    // run later.
    unsetenv("TAPBAND_API_URL");
    unsetenv("TAPBAND_INFORMATION_URL");
}

}  // namespace
