/*
 * Decides which addresses the game accepts and builds the ones it needs itself. serverBases
 * collects the configured servers, isServerAddress tests against them, and pictureAddress passes
 * its result through that same test. readNumber and isNumberInRange do the same duty for numbers,
 * from address text and from JSON.
 */
#include "music_select/information/InformationUrls.h"

#include <cmath>

#include "app/transition/ResorutionManager.h"
#include "server/DeviceInformation.h"
#include "server/ServerSettings.h"
#include "server/UserAccount.h"
#include "util/StringUtil.h"
#include "util/UrlUtil.h"

namespace music_select {

// Built anew on each call, so a change of the server settings counts from the next check on.
std::vector<std::string> InformationUrls::serverBases() {
    const server::ServerSettings& s = server::ServerSettings::current();
    std::vector<std::string> bases;
    for (auto base : {server::ServerSettings::BASE_INFORMATION,
                      server::ServerSettings::BASE_CONTENT, server::ServerSettings::BASE_API}) {
        if (!s.baseUrl(base).empty()) {
            bases.push_back(s.baseUrl(base));
        }
    }
    return bases;
}

bool InformationUrls::isServerAddress(const std::string& url) {
    return util::UrlUtil::isAllowedHost(url, serverBases());
}

// With resolution type 2 the name "bell" becomes base + "img/iPhone/bell.png"; type 0 uses the
// iPad folder and other types the iPhoneRetina one. The base must end in a slash, since none is
// added.
std::string InformationUrls::pictureAddress(const std::string& value) {
    std::string url;
    if (value.rfind("http", 0) == 0) {
        url = value;
    } else {
        const std::string& base =
            server::ServerSettings::current().baseUrl(server::ServerSettings::BASE_CONTENT);
        if (base.empty() || value.empty()) {
            return std::string();
        }
        const char* folder = "iPhoneRetina/";
        int type = ResorutionManager::getInstance()->type;
        if (type == 0) {
            folder = "iPadRetina/";
        } else if (type == 2) {
            folder = "iPhone/";
        }
        url = base + "img/" + folder + value + ".png";
    }
    return isServerAddress(url) ? url : std::string();
}

std::string InformationUrls::parentsPageUrl() {
    const std::string& info =
        server::ServerSettings::current().baseUrl(server::ServerSettings::BASE_INFORMATION);
    if (info.empty()) {
        return std::string();
    }
    std::string device, os, version;
    util::DeviceInformation::getDeviceName(device);
    util::DeviceInformation::getOsVersion(os);
    util::DeviceInformation::getAppVersion(version);
    // An empty user id or device value still leaves its parameter in the address, just without a
    // value.
    return parentsPageUrl(info + PARENTS_PAGE_PATH, util::UserAccount::getInstance()->getUserID(),
                          device, os, version);
}

std::string InformationUrls::parentsPageUrl(const std::string& base, const std::string& userId,
                                            const std::string& deviceName, const std::string& os,
                                            const std::string& appVersion) {
    // Encoding keeps a value inside its own parameter: an "&" in a device name would otherwise
    // start a new one. The base is not encoded and must not carry a query already.
    auto enc = [](const std::string& v) {
        std::string out;
        util::StringUtil::urlEncode(out, v);
        return out;
    };
    return base + "?ru=" + enc(userId) + "&device_name=" + enc(deviceName) + "&os=" + enc(os) +
           "&app_version=" + enc(appVersion) + "&application=116";
}

// "12abc" reads as 12, and "-5" is refused when low is 0. Text without digits reads as 0, which
// must still lie in the range. When the result is false, out is untouched.
bool InformationUrls::readNumber(const std::string& text, size_t pos, long low, long high,
                                 long& out) {
    size_t i = pos;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Tested after each digit, so v is at most 1000000000 before the next multiplication and
        // long long cannot overflow, however many digits follow.
        if (v > 1000000000LL) {
            return false;  // far beyond any range used here
        }
    }
    if (negative) {
        v = -v;
    }
    if (v < low || v > high) {
        return false;
    }
    out = static_cast<long>(v);
    return true;
}

bool InformationUrls::isNumberInRange(double value, double low, double high) {
    // NaN and the infinities fail, so a caller with fitting limits can convert the value to int or
    // float afterwards.
    return std::isfinite(value) && value >= low && value <= high;
}

}  // namespace music_select
