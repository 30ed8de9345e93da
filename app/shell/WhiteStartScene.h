#pragma once
// The first scene at launch until the launch chain (splash, title, start-up
// tasks) exists: plain white while the catalogue loads (the packaged song
// list with the packaged songs granted at the first start, the database's
// list later, then the server's list when there is a server), then music
// select.

#include "app/transition/ScenePreloadSwitch.h"
#include "app/transition/SceneWithPreload.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "server/Users.h"

class WhiteStartScene : public SceneWithPreload {
public:
    static WhiteStartScene* create();
    bool init() override;
    void preloadAsync() override {}
    float progressPreload() override { return 0.f; }
    bool isLoaded() override { return true; }
    void onEnter() override;
    void onExit() override;

    // Whether the database already holds a song list (not the first start).
    static bool hasStoredList();

private:
    WhiteStartScene();

    int onCatalogue(music_select::ShopMusicsManager* shop,
                    music_select::ShopMusicsManager::NOTIFICATION_TYPE type);
    void grantPackagedSongs();
    void refreshFromServer();
    void downloadShopList();
    void goToMusicSelect();

    bool started_ = false;
    engine::RefPtr<Tovalo::TovaloUsers> users_;
    int uuidFrames_ = 0;
    ScenePreloadSwitch switch_;
};
