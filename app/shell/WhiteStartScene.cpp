#include "app/shell/WhiteStartScene.h"

#include <vector>

#include "engine/layers/layer_color.h"
#include "music_select/catalogue/InstrumentManager.h"
#include "music_select/db/MusicDB.h"
#include "music_select/select/MusicSelectScene.h"
#include "server/ServerSettings.h"
#include "server/UserAccount.h"
#include "server/Users.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {
// Rounds of the job poll while the lists load (each as long as its jobs).
constexpr int MAX_JOB_ROUNDS = 1000;
// Frames to wait for the host's device identifier before going on without it.
constexpr int UUID_WAIT_FRAMES = 300;
}  // namespace

using music_select::ShopMusicsManager;

WhiteStartScene* WhiteStartScene::create() {
    auto* s = new WhiteStartScene();
    return engine::finishCreate(s, s->init());
}

WhiteStartScene::WhiteStartScene() : users_(Tovalo::TovaloUsers::create()) {}

bool WhiteStartScene::init() {
    if (!SceneWithPreload::init()) {
        return false;
    }
    setName("WhiteStartScene");
    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)));
    return true;
}

bool WhiteStartScene::hasStoredList() {
    music_select::MusicDB* db = music_select::MusicDB::getInstance();
    if (db->getPath().empty()) {
        return false;
    }
    std::vector<music_select::ShopMusic::S_MUSIC_DATA*> musics;
    std::vector<music_select::ShopGenre::S_GENRE_DATA*> genres;
    std::vector<int> myMusics;
    std::vector<music_select::InstrumentModel::S_INSTRUMENT_DATA*> instruments;
    db->loadMusicList(musics, genres, myMusics, instruments);
    const bool stored = !musics.empty();
    for (auto* m : musics) {
        delete m;
    }
    for (auto* g : genres) {
        delete g;
    }
    for (auto* i : instruments) {
        delete i;
    }
    return stored;
}

void WhiteStartScene::onEnter() {
    SceneWithPreload::onEnter();
    if (started_) {
        return;
    }
    started_ = true;
    ShopMusicsManager* shop = ShopMusicsManager::getInstance();
    shop->addObserver(this,
                      static_cast<ShopMusicsManager::Callback>(&WhiteStartScene::onCatalogue));
    if (hasStoredList()) {
        shop->loadMusicListFromDB();
    } else {
        shop->loadMusicListFromAsset();
    }
    // The lists are read and copied by jobs; the main thread waits for them
    // here, outside the frames, so that a seeded run reaches music select on
    // the same frame however fast the disk is.
    thread_worker::ThreadWorkerManager* jobs = thread_worker::ThreadWorkerManager::shareObject();
    for (int round = 0; round < MAX_JOB_ROUNDS && !switch_.pending(); ++round) {
        jobs->checkThread(0.f);
        jobs->waitUntilSettled();
        jobs->checkThread(0.f);
    }
}

void WhiteStartScene::onExit() {
    ShopMusicsManager::getInstance()->deleteObserver(this);
    unschedule("white_start_uuid");
    unschedule("white_start_wait");
    SceneWithPreload::onExit();
}

int WhiteStartScene::onCatalogue(ShopMusicsManager* shop,
                                 ShopMusicsManager::NOTIFICATION_TYPE type) {
    switch (type) {
        case ShopMusicsManager::NOTIFY_ASSET_COPY_ENDED:
            grantPackagedSongs();
            refreshFromServer();
            break;
        case ShopMusicsManager::NOTIFY_ASSET_LIST_FAILED:
            // Music select still opens, with whatever the catalogue holds.
            refreshFromServer();
            break;
        case ShopMusicsManager::NOTIFY_DB_LOAD_ENDED:
            shop->chekAddPreinstallNeedDownloadMusic();
            refreshFromServer();
            break;
        case ShopMusicsManager::NOTIFY_SHOP_LIST_DOWNLOADED:
            shop->saveMusicListFromDownload();
            break;
        case ShopMusicsManager::NOTIFY_SHOP_LIST_SAVE_ENDED:
            // The pictures of the songs and genres from the server arrive
            // while music select is already shown.
            shop->donwloadIcons();
            goToMusicSelect();
            break;
        case ShopMusicsManager::NOTIFY_SHOP_LIST_DOWNLOAD_FAILED:
            goToMusicSelect();
            break;
        default:
            break;
    }
    return 0;
}

// The server's song list (with the server's own addresses) replaces the
// packaged one when there is a server; without one music select opens at once.
void WhiteStartScene::refreshFromServer() {
    if (server::ServerSettings::current().baseUrl(server::ServerSettings::BASE_API).empty()) {
        goToMusicSelect();
        return;
    }
    // The song list is asked for under the child's user id, and the user is
    // registered under the device identifier, which the host gives a little
    // later: wait for it (a host that has none leaves a stored user id).
    if (Tovalo::Users::checkUuidStored() || !users_ || !users_->getUuidAsync()) {
        downloadShopList();
        return;
    }
    schedule(
        [this](float) {
            if (Tovalo::Users::checkUuidStored() || ++uuidFrames_ >= UUID_WAIT_FRAMES) {
                unschedule("white_start_uuid");
                downloadShopList();
            }
        },
        "white_start_uuid");
}

void WhiteStartScene::downloadShopList() {
    // Offline the list request fails and the catalogue stays as loaded.
    util::UserAccount* account = util::UserAccount::getInstance();
    account->createUserID();
    thread_worker::ThreadWorkerManager* jobs = thread_worker::ThreadWorkerManager::shareObject();
    for (int round = 0; round < MAX_JOB_ROUNDS && account->isRegistering(); ++round) {
        jobs->checkThread(0.f);
        jobs->waitUntilSettled();
        jobs->checkThread(0.f);
    }
    ShopMusicsManager::getInstance()->downloadShopList();
    for (int round = 0; round < MAX_JOB_ROUNDS && !switch_.pending(); ++round) {
        jobs->checkThread(0.f);
        jobs->waitUntilSettled();
        jobs->checkThread(0.f);
    }
}

// The first start grants the packaged songs, the sample songs and the
// tutorial song, and copies the packaged instruments.
void WhiteStartScene::grantPackagedSongs() {
    ShopMusicsManager* shop = ShopMusicsManager::getInstance();
    for (int i = 0; i < music_select::PREINSTALL_MUSIC_ID_COUNT; ++i) {
        if (shop->getMusic(music_select::PREINSTALL_MUSIC_ID[i])) {
            shop->addPreinstallMusic(music_select::PREINSTALL_MUSIC_ID[i]);
        }
    }
    bool tutorialIsSample = false;
    for (int i = 0; i < music_select::PREINSTALL_SAMPLE_MUSIC_COUNT; ++i) {
        const int id = music_select::PREINSTALL_SAMPLE_MUSIC_ID[i];
        tutorialIsSample = tutorialIsSample || id == music_select::TUTORIAL_MUSIC_ID;
        if (shop->getMusic(id)) {
            shop->addPreinstallSampleMusic(id);
        }
    }
    if (!tutorialIsSample && shop->getMusic(music_select::TUTORIAL_MUSIC_ID)) {
        shop->addTutorialMusic(music_select::TUTORIAL_MUSIC_ID);
    }
    music_select::InstrumentManager::getInstance()->copyFromAsset();
}

void WhiteStartScene::goToMusicSelect() {
    ShopMusicsManager::getInstance()->deleteObserver(this);
    if (switch_.request(music_select::MusicSelectScene::create())) {
        schedule([this](float) { switch_.poll(); }, "white_start_wait");
    }
}
