/*
 * Builds request URLs from a fixed table and a map of values that are already encoded. The
 * constructor fills the map from the host and from UserAccount, so the first getInstance may
 * create the UserAccount singleton as well. UserAccount adds ids later through setUserID.
 * createURL joins server address, path and parameters, looking up each name in the map first and
 * then in the caller's values.
 */
#include "server/CreateURL.h"

#include <memory>
#include <vector>

#include "server/DeviceInformation.h"
#include "server/ServerSettings.h"
#include "server/UserAccount.h"
#include "util/StringUtil.h"

namespace util {

namespace {

// The order of params is the order in the query string.
struct S_API {
    const char* path;
    server::ServerSettings::BASE base;
    std::vector<const char*> params;
};

const S_API* api(int type) {
    using S = server::ServerSettings;
    // Indexed by API_TYPE, so the rows must stay in enum order. The two users/update_game_status
    // rows share a path and differ only in the status parameter.
    static const S_API table[CreateURL::API_TYPE_NUM] = {
        {"users/add/", S::BASE_API, {"platform", "application", "udid"}},
        {"log/access", S::BASE_API, {"user_id", "device_name", "os", "app_version", "application"}},
        {"app/configs", S::BASE_API, {"user_id", "app_version", "application"}},
        {"information/app", S::BASE_API, {"application", "user_id", "app_version"}},
        {"handler",
         S::BASE_INFORMATION,
         {"location", "application", "user_id", "app_version", "device_name", "os"}},
        {"musics/list",
         S::BASE_API,
         {"user_id", "app_version", "application", "device_name", "screen_size_w",
          "screen_size_h"}},
        {"log/play",
         S::BASE_API,
         {"user_id", "application", "app_version", "content_id", "is_start", "type", "extra_val_01",
          "extra_val_02"}},
        {"game/result",
         S::BASE_API,
         {"user_id", "application", "app_version", "content_id", "device_name", "level", "status",
          "score", "type"}},
        {"users/update_game_status", S::BASE_API, {"user_id", "status", "application"}},
        {"users/update_game_status", S::BASE_API, {"user_id", "application"}},
        {"users/token/", S::BASE_API, {}},
    };
    if (type < 0 || type >= CreateURL::API_TYPE_NUM) {
        return nullptr;
    }
    return &table[type];
}

std::unique_ptr<CreateURL>& instance() {
    static std::unique_ptr<CreateURL> p;
    return p;
}

}  // namespace

CreateURL* CreateURL::getInstance() {
    auto& p = instance();
    if (!p) {
        p.reset(new CreateURL());
    }
    return p.get();
}

void CreateURL::reset() {
    instance().reset();
}

CreateURL::CreateURL() {
    addCommon("application", APPLICATION);
    addCommon("platform", PLATFORM);
    std::string deviceName;
    std::string os;
    std::string appVersion;
    // Without an answer from the host the string stays empty and the parameter is still sent, as
    // device_name= with nothing after it.
    DeviceInformation::getDeviceName(deviceName);
    DeviceInformation::getOsVersion(os);
    DeviceInformation::getAppVersion(appVersion);
    addCommon("device_name", deviceName);
    addCommon("os", os);
    addCommon("app_version", appVersion);
    const std::string& userId = UserAccount::getInstance()->getUserID();
    // An empty id must stay out: addCommon never replaces an entry, so it would block the real id
    // later and let createURL send user_id= with no value.
    if (!userId.empty()) {
        addCommon("user_id", userId);
    }
}

void CreateURL::addCommon(const std::string& name, const std::string& plainValue) {
    if (common_.count(name) != 0) {
        return;
    }
    std::string encoded;
    StringUtil::urlEncode(encoded, plainValue);
    common_.emplace(name, encoded);
}

bool CreateURL::createURL(std::string& url, int type,
                          const std::map<std::string, std::string>* values) {
    const S_API* a = api(type);
    if (!a) {
        return false;
    }
    const std::string& base = server::ServerSettings::current().baseUrl(a->base);
    if (base.empty()) {
        return false;
    }
    // A failure after this point leaves url partly built.
    url = base + a->path;
    bool first = true;
    for (const char* name : a->params) {
        std::string value;
        if (const auto it = common_.find(name); it != common_.end()) {
            value = it->second;
        } else {
            // Null is fine as long as each parameter is common, as for API_APP_CONFIGS once
            // user_id is known.
            if (!values) {
                return false;
            }
            const auto given = values->find(name);
            if (given == values->end()) {
                return false;
            }
            // Only per-call values are encoded here. Common ones were encoded in addCommon, and a
            // second pass would escape their percent signs again.
            StringUtil::urlEncode(value, given->second);
        }
        // With user id 42, API_FETCH_GAME_STATUS ends in
        // users/update_game_status?user_id=42&application=116. API_USERS_TOKEN has no parameters
        // and so gets no question mark.
        url += first ? "?" : "&";
        first = false;
        url += name;
        url += '=';
        url += value;
    }
    return true;
}

void CreateURL::setUserID(const char* userId, const char* udid) {
    if (userId) {
        addCommon("user_id", userId);
    }
    if (udid) {
        addCommon("udid", udid);
    }
}

bool CreateURL::isUserID() const {
    return common_.count("user_id") != 0;
}

}  // namespace util
