// The page commands of the in-app browser: markers are looked for in their
// order, the first occurrence counts, numbers are range-checked, and only
// addresses on the game's servers are commands at all.

#include "music_select/information/BrowserCallback.h"

#include <gtest/gtest.h>

#include "engine/base/ref.h"
#include "music_select/information/InformationManager.h"
#include "music_select/unlockables/PanelManager.h"
#include "tests/music_select/information/information_fixture.h"
#include "util/SoundManager.h"

namespace {

using music_select::BrowserCallback;
using music_select::InformationManager;

class BadgeWatcher : public engine::Ref {
public:
    int onInformation(InformationManager*, InformationManager::NOTIFICATION_TYPE type) {
        if (type == InformationManager::NOTIFICATION_BADGE) {
            ++badgeNotes;
        }
        return 0;
    }
    int badgeNotes = 0;
};

class BrowserCallbackTest : public tapband_test::InformationTest {
protected:
    BrowserCallback* cb() { return BrowserCallback::sharedObject(); }
    bool sampleStarted() { return util::SoundManager::getInstance()->isSampleDownloading(); }
};

TEST_F(BrowserCallbackTest, WhichAddressesAreCommands) {
    struct Case {
        const char* url;
        bool override;
    } cases[] = {
        {"https://info.example/p#sample", true},
        {"https://info.example/p#sample&more", false},  // a sample marker not at the end
        {"https://info.example/p#sample#badge=1", true},
        {"https://info.example/p#badge=", true},
        {"https://info.example/p?music_id=3", true},
        {"https://info.example/p#se=2", true},
        {"https://info.example/p?panel_add_id=2", true},
        {"https://info.example/p?background_add_id=2", true},
        {"https://info.example/p", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(cb()->shouldOverrideUrlLoading(c.url), c.override);
    }
    // Pages load only from the servers.
    EXPECT_TRUE(cb()->allowNavigation("https://info.example/page"));
    EXPECT_TRUE(cb()->allowNavigation("https://content.example/img/x.png"));
    EXPECT_TRUE(cb()->allowNavigation("about:blank"));
    EXPECT_FALSE(cb()->allowNavigation("https://elsewhere.example/"));
    EXPECT_FALSE(cb()->allowNavigation("https://info.example.elsewhere.example/"));
    EXPECT_FALSE(cb()->allowNavigation("file:///etc/passwd"));
}

TEST_F(BrowserCallbackTest, MarkersInOrderWithTheirNumbers) {
    InformationManager* info = InformationManager::getInstance();
    BadgeWatcher watcher;
    info->addObserver(&watcher,
                      static_cast<InformationManager::Callback>(&BadgeWatcher::onInformation));

    // The sample comes first and ends the handling: the rest is not read.
    EXPECT_TRUE(cb()->requestUrlFromBrowser("https://content.example/s/16.mp3#sample#badge=5"));
    EXPECT_TRUE(sampleStarted());
    EXPECT_EQ(info->getBadge(), 0);
    step();  // no download service: the sample ends on the next frame

    EXPECT_TRUE(cb()->requestUrlFromBrowser("https://info.example/p#badge=7#badge=9"));
    EXPECT_EQ(info->getBadge(), 7);
    EXPECT_EQ(watcher.badgeNotes, 1);
    EXPECT_TRUE(cb()->requestUrlFromBrowser("https://info.example/p#badge=x"));
    EXPECT_EQ(info->getBadge(), 0);  // no digits reads as 0
    EXPECT_EQ(watcher.badgeNotes, 2);
    for (const char* bad : {"https://info.example/p#badge=-1", "https://info.example/p#badge=1000",
                            "https://info.example/p#badge=99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(cb()->requestUrlFromBrowser(bad));
        EXPECT_EQ(watcher.badgeNotes, 2);  // out of range: nothing changes
    }

    // An effect goes on to the other markers; a pad set ends with the browser closed.
    EXPECT_TRUE(cb()->requestUrlFromBrowser("https://info.example/p#se=3"));
    EXPECT_EQ(closes(), 0u);

    EXPECT_TRUE(cb()->requestUrlFromBrowser("https://info.example/p#se=3&panel_add_id=2"));
    EXPECT_EQ(closes(), 1u);
    // A song alone does its work (here: no such song) and yields false.
    EXPECT_FALSE(cb()->requestUrlFromBrowser("https://info.example/p?music_id=12345"));
    EXPECT_EQ(closes(), 2u);
    EXPECT_TRUE(cb()->requestUrlFromBrowser("https://info.example/p?background_add_id=1"));
    EXPECT_EQ(closes(), 3u);
    EXPECT_FALSE(cb()->requestUrlFromBrowser("https://info.example/plain"));
    EXPECT_EQ(closes(), 3u);
    info->deleteObserver(&watcher);
}

TEST_F(BrowserCallbackTest, AddressesOffTheServersAreNoCommands) {
    InformationManager* info = InformationManager::getInstance();
    for (const char* url :
         {"https://elsewhere.example/p#badge=5", "https://info.example@elsewhere.example/p#badge=5",
          "httpx://info.example/p#badge=5", "javascript:x//info.example/#badge=5",
          "https://elsewhere.example/p?panel_add_id=1", "https://elsewhere.example/s.mp3#sample"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(cb()->requestUrlFromBrowser(url));
    }
    EXPECT_EQ(info->getBadge(), 0);
    EXPECT_EQ(closes(), 0u);
    EXPECT_FALSE(sampleStarted());
    EXPECT_FALSE(music_select::PanelManager::getInstance()->isDownloading());
}

}  // namespace
