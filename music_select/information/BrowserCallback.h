#pragma once
// What the pages in the in-app browser ask of the game. A page navigates to
// an address with a marker in it, and the host hands that address here:
//   "#sample"             play the address before the marker as a song preview
//   "#badge=N"            the notice count
//   "#se=N"               play the effect se N .mp3
//   "music_id=N"          add song N to the child's list and download it
//   "panel_add_id=N"      download pad set N
//   "background_add_id=N" download background N
// (markers are looked for in this order; the first occurrence counts, the
// number is read right after it).
//
// Only addresses on the configured servers' hosts are commands at all; any
// other address does nothing here, and numbers outside their ranges are
// ignored. The browser loads only pages on those hosts (allowNavigation).
//
// Main thread only.

#include <string>

namespace music_select {

// The scene that shows the child's list (music select) implements this; a
// page that added a song turns it to that list.
class BrowserScrollRestorer {
public:
    virtual ~BrowserScrollRestorer() = default;
    virtual void restoreScrollView() = 0;
};

class BrowserCallback {
public:
    static BrowserCallback* sharedObject();

    // Carries out the address's command; true when it was one of the
    // commands that end the address's handling (see the table above).
    bool requestUrlFromBrowser(const std::string& url);
    // Whether the address is a command for the game rather than a page.
    bool shouldOverrideUrlLoading(const std::string& url);
    // Whether the browser may load the address as a page.
    bool allowNavigation(const std::string& url);
    // The host reports the browser gone.
    void resumePlayScene();

    // Registers the native entry points of the host with this object.
    static void installEntryPoints();

    static constexpr long MAX_BADGE = 999;
    static constexpr long MAX_SE = 99999;
    static constexpr long MAX_ITEM_ID = 999999;

private:
    BrowserCallback() = default;
};

}  // namespace music_select
