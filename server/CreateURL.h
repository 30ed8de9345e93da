#pragma once
// The one place that knows the web services: for each API type its base URL,
// its path and the ordered list of its query parameters, and the common
// values (application, platform, device facts, user id) every request
// carries. A common value always wins over a per-call one of the same name;
// a parameter that is neither common nor given makes the URL fail to build,
// so nothing that names "user_id" is sent before a user id is known. A
// server set to none builds nothing either.
//
// Main thread only.

#include <map>
#include <string>

namespace util {

class CreateURL {
public:
    enum API_TYPE {
        API_USERS_ADD = 0,
        API_LOG_ACCESS,
        API_APP_CONFIGS,
        API_INFORMATION_APP,
        API_HANDLER,
        API_MUSICS_LIST,
        API_LOG_PLAY,
        API_GAME_RESULT,
        API_UPDATE_GAME_STATUS,
        API_FETCH_GAME_STATUS,
        API_USERS_TOKEN,
        API_TYPE_NUM,
    };

    static constexpr const char* APPLICATION = "116";
    static constexpr const char* PLATFORM = "1";
    // Where the user id is kept in the key-value store.
    static constexpr const char* USER_ID_KEY = "kUD_ACCOUNT_ID";

    // Created on first use: reads the device facts and the stored user id.
    static CreateURL* getInstance();
    // Forgets the singleton (tests): the next getInstance reads everything again.
    static void reset();

    // The full URL of an API type; values are plain (encoded here). False
    // (url not to be used) for an unknown type, a server set to none or a
    // missing parameter.
    bool createURL(std::string& url, int type, const std::map<std::string, std::string>* values);
    // Adds "user_id" and "udid", each when given and not present yet.
    void setUserID(const char* userId, const char* udid);
    bool isUserID() const;

private:
    CreateURL();
    // Keeps an existing entry; the value is encoded first.
    void addCommon(const std::string& name, const std::string& plainValue);

    std::map<std::string, std::string> common_;
};

}  // namespace util
