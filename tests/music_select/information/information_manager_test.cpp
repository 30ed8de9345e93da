// The notice and app-link replies are taken only in the parts that pass:
// numbers in range, addresses on the game's servers; the rest keeps what was
// there. The parents' page address carries every value encoded.

#include "music_select/information/InformationManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/transition/ResorutionManager.h"
#include "music_select/information/AppLinkManager.h"
#include "music_select/information/InformationUrls.h"
#include "tests/music_select/information/information_fixture.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

using music_select::AppLinkManager;
using music_select::InformationManager;
using music_select::InformationUrls;

// picojson returns an empty string when the text parses. A mistyped literal is reported with its
// text, but the test goes on with whatever was parsed.
picojson::value json(const std::string& text) {
    picojson::value v;
    std::string err = picojson::parse(v, text);
    EXPECT_TRUE(err.empty()) << err << " in " << text;
    return v;
}

class InformationManagerTest : public tapband_test::InformationTest {
protected:
    void TearDown() override {
        // The picture downloads queued by the replies fail (no such servers).
        thread_worker::ThreadWorkerManager::shareObject()->waitUntilSettled();
        InformationTest::TearDown();
    }
};

TEST_F(InformationManagerTest, NoticeReplyTakesOnlyWhatPasses) {
    InformationManager* info = InformationManager::getInstance();
    // A good record first: the values later replies must not lose.
    EXPECT_EQ(info->takeReply(json(R"({"status": true,
        "information": {"url": "https://info.example/notices", "badge": 3.9,
                        "button_image": "btn", "animation_image1_1": "",
                        "animation_image2_2": "https://content.example/a.png"},
        "browser": {"url": "https://info.example/forced", "start_from": 2.5}})")),
              2);
    EXPECT_EQ(info->getBadge(), 3);  // truncated toward zero
    EXPECT_EQ(info->getUrl(), "https://info.example/notices");
    // A bare name becomes the content server's address, the folder for the screen type, the name
    // and .png; a full address on the servers stays as it is. Slot 0 is the button picture and
    // slot 4 is animation_image2_2.
    EXPECT_EQ(info->getImageUrl(0), "https://content.example/img/iPhone/btn.png");
    EXPECT_EQ(info->getImageUrl(4), "https://content.example/a.png");
    EXPECT_TRUE(info->isForceBrowser());
    EXPECT_FLOAT_EQ(info->getStartFrom(), 2.5f);

    // Each reply has a single reason to be refused. 1e300 does not fit an int, and converting it
    // would be undefined, so the range has to be checked on the double. The httpx address has the
    // right host and differs in the scheme alone.
    struct Case {
        const char* what;
        const char* reply;
    } refused[] = {
        {"status false",
         R"({"status": false, "information": {"url": "https://info.example/x", "badge": 1}})"},
        {"status as a string",
         R"({"status": "true", "information": {"url": "https://info.example/x", "badge": 1}})"},
        {"negative badge",
         R"({"status": true, "information": {"url": "https://info.example/x", "badge": -1}})"},
        {"huge badge",
         R"({"status": true, "information": {"url": "https://info.example/x", "badge": 1e300}})"},
        {"badge as a string",
         R"({"status": true, "information": {"url": "https://info.example/x", "badge": "2"}})"},
        {"no badge", R"({"status": true, "information": {"url": "https://info.example/x"}})"},
        {"foreign page",
         R"({"status": true, "information": {"url": "https://elsewhere.example/", "badge": 1}})"},
        {"look-alike scheme",
         R"({"status": true, "information": {"url": "httpx://info.example/", "badge": 1}})"},
        {"not an object", R"([true])"},
    };
    // The good record switched this on. Cleared here, it shows below that a refused reply does not
    // switch it on again.
    info->setForceBrowser(false);
    // All cases run on the same manager, so the kept values are compared after each one; a reply
    // that slipped through shows up under its own name.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(info->takeReply(json(c.reply)), 0);
        EXPECT_EQ(info->getBadge(), 3);
        EXPECT_EQ(info->getUrl(), "https://info.example/notices");
        EXPECT_FALSE(info->isForceBrowser());
    }

    // The forced page: its delay within range, its address on the servers.
    for (const char* browser : {R"({"url": "https://elsewhere.example/", "start_from": 1})",
                                R"({"url": "https://info.example/f", "start_from": 1e9})",
                                R"({"url": "https://info.example/f", "start_from": "1"})"}) {
        SCOPED_TRACE(browser);
        // The reply has no information part, so the forced page is judged by itself. One bad field
        // refuses both the address and the switch, and the address of the first good record stays.
        info->takeReply(json(std::string(R"({"status": true, "browser": )") + browser + "}"));
        EXPECT_FALSE(info->isForceBrowser());
        EXPECT_EQ(info->getBrowserUrl(), "https://info.example/forced");
    }
    // Without a badge the notices stay, but the forced page is still taken.
    info->takeReply(json(R"({"status": true, "information": {"url": "https://info.example/y"},
        "browser": {"url": "https://info.example/now", "start_from": 0}})"));
    EXPECT_EQ(info->getUrl(), "https://info.example/notices");
    EXPECT_TRUE(info->isForceBrowser());
    EXPECT_EQ(info->getBrowserUrl(), "https://info.example/now");

    // A picture off the servers is not fetched.
    EXPECT_EQ(info->takeReply(json(R"({"status": true, "information": {"url":
        "https://info.example/n", "badge": 0, "button_image": "https://elsewhere.example/b.png"}})")),
              2);  // the two kept from before, fetched again
    EXPECT_EQ(info->getImageUrl(0), "https://content.example/img/iPhone/btn.png");
}

TEST_F(InformationManagerTest, PicturesAndFoldersAndTheParentsPage) {
    // The picture folder follows this shared setting, which is read anew on each call: 0 gives
    // iPadRetina and 1 gives iPhoneRetina.
    ResorutionManager::getInstance()->type = 0;
    EXPECT_EQ(InformationUrls::pictureAddress("x"), "https://content.example/img/iPadRetina/x.png");
    ResorutionManager::getInstance()->type = 1;
    EXPECT_EQ(InformationUrls::pictureAddress("x"),
              "https://content.example/img/iPhoneRetina/x.png");
    EXPECT_EQ(InformationUrls::pictureAddress("https://content.example/y.png"),
              "https://content.example/y.png");
    // A refused address comes back empty; it must not be taken for a bare name and put into the
    // picture folder's address.
    EXPECT_EQ(InformationUrls::pictureAddress("httpx://content.example/y.png"), "");
    EXPECT_EQ(InformationUrls::pictureAddress("https://elsewhere.example/y.png"), "");

    std::string path = InformationManager::getInstance()->getImagePath(1, 2);
    EXPECT_EQ(path.substr(path.size() - 18), "/info/info_1_2.png");
    struct stat st;
    // Cutting the 12 characters of info_1_2.png leaves the folder, which must exist once the path
    // has been handed out.
    ASSERT_EQ(::stat(path.substr(0, path.size() - 12).c_str(), &st), 0);
    // The mask drops the file type bits; what remains must be access for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    path = AppLinkManager::getInstance()->getImagePath(0, 1);
    EXPECT_EQ(path.substr(path.size() - 20), "/applink/app_0_1.png");

    // A user id cannot add parameters of its own to the parents' page.
    EXPECT_EQ(InformationUrls::parentsPageUrl("https://info.example/parents", "12&ru=7#x", "Pad 9",
                                              "OS/1.0", "1.2+3"),
              "https://info.example/parents?ru=12%26ru%3D7%23x&device_name=Pad+9&os=OS%2F1.0"
              "&app_version=1.2%2B3&application=116");
    // Without arguments the values come from the running game. No user id is set here, so ru is
    // empty; the device values differ between machines, so only the start is compared, which is
    // what rfind with position 0 does.
    std::string page = InformationUrls::parentsPageUrl();
    EXPECT_EQ(page.rfind("https://info.example/parents?ru=&device_name=", 0), 0u) << page;
}

TEST_F(InformationManagerTest, AppLinkReplyNeedsAllSixStringsAndTheServers) {
    AppLinkManager* links = AppLinkManager::getInstance();
    const std::string good = R"({"url": "https://info.example/app", "image1": "a1",
        "image2": "https://content.example/a2.png", "schema": "app://", "package_name": "p",
        "class_name": "c"})";
    // In order: class_name is missing, the page is on another host, a picture is on another host,
    // and image1 is a number. Unlike a notice, a link is refused as a whole for one bad picture.
    for (const char* bad :
         {R"({"url": "https://info.example/app", "image1": "a1", "image2": "a2", "schema": "s",
              "package_name": "p"})",
          R"({"url": "https://elsewhere.example/app", "image1": "a1", "image2": "a2", "schema": "s",
              "package_name": "p", "class_name": "c"})",
          R"({"url": "https://info.example/app", "image1": "https://elsewhere.example/1.png",
              "image2": "a2", "schema": "s", "package_name": "p", "class_name": "c"})",
          R"({"url": "https://info.example/app", "image1": 1, "image2": "a2", "schema": "s",
              "package_name": "p", "class_name": "c"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(
            links->takeReply(json(std::string(R"({"status": true, "link": )") + bad + "}")));
        EXPECT_TRUE(links->getList().empty());
    }
    // The same link that passes on the next line is refused here for its status alone.
    EXPECT_FALSE(links->takeReply(json(std::string(R"({"status": false, "link": )") + good + "}")));
    ASSERT_TRUE(links->takeReply(json(std::string(R"({"status": true, "link": )") + good + "}")));
    ASSERT_EQ(links->getList().size(), 1u);
    const auto& l = *links->getList()[0];
    // The reply carries no id; the first link gets 0.
    EXPECT_EQ(l.id, 0);
    EXPECT_EQ(l.image1, "https://content.example/img/iPhone/a1.png");
    EXPECT_EQ(l.image2, "https://content.example/a2.png");
    EXPECT_EQ(l.package_name, "p");
}

}  // namespace
