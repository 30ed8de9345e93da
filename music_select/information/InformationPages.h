#pragma once
// How a screen opens the pages and apps the servers name: always behind the
// parents' gate, and only addresses on the game's servers. The screen passes
// its own opener (music select's openWebBrowser, which lays its cover and
// observes the browser).
//
// Main thread only.

#include <functional>
#include <string>

namespace engine {
class Node;
}

namespace music_select {

class AppLinkButtonLayer;

class InformationPages {
public:
    using Opener = std::function<void(const std::string& url)>;

    // The menu's notice button and the notice bar: the notice page.
    // False (nothing shown) when there is no notice page.
    static bool openNoticePage(engine::Node* screen, Opener open);
    // The menu's parents' page button.
    static bool openParentsPage(engine::Node* screen, Opener open);
    // The page the notices ask to open by itself; clears the request. The
    // delay is the caller's (InformationManager::getStartFrom).
    static bool openForcedPage(engine::Node* screen, Opener open);
    // The app-link button's answer: the linked app, behind the gate.
    static bool openAppLink(engine::Node* screen, AppLinkButtonLayer* button);
};

}  // namespace music_select
