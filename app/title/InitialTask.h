#pragma once
// The start-up chain the title scene runs: the first-run installs of the
// packaged content, the catalogue from the database, the user, the access
// log, the configuration, the shop list with its instruments and icons, the
// result synchronisation, the notices and the app links, one step after
// another. Every step tolerates failure and leads to the next; a time limit
// on the engine clock ends the chain once the catalogue is loaded, whatever
// a server step is still waiting for.
//
// Main thread only: the steps are jobs and catalogue operations whose
// callbacks and notifications come back on the main thread. Each callback
// acts only in the step it belongs to, so a late answer of an abandoned
// step changes nothing.

#include <picojson.h>

#include <functional>
#include <map>
#include <string>

#include "engine/base/ref.h"
#include "music_select/catalogue/InstrumentManager.h"
#include "music_select/catalogue/ShopMusic.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "server/UserAccount.h"

namespace thread_worker {
class ThreadJob;
}

namespace title {

// Seconds after the start at which the chain gives up waiting.
constexpr float INITIAL_MAX_TIME = 60.f;
// The configured start-time offset is kept within this many seconds either
// way; an entry beyond it is ignored.
constexpr double START_TIME_LIMIT = 5.0;

class InitialTask : public engine::Ref {
public:
    enum STEP_TYPE {
        STEP_CHECK_APP_VERSION = 0,
        STEP_LOAD_MUSICLIST_DB = 1,
        STEP_CHECK_USER_ID = 2,
        STEP_LOG_ACCESS = 3,
        STEP_SYNCHRO_CONFIG = 5,
        STEP_DOWNLOAD_MUSICLIST = 6,
        STEP_DOWNLOAD_INSTRUMENT = 7,
        STEP_SAVE_MUSICLIST = 8,
        STEP_DOWNLOAD_ICON = 9,
        STEP_SYNCHRO_GAME_STATUS = 10,
        STEP_DOWNLOAD_INFORMATION = 11,
        STEP_DOWNLOAD_APP_LINK = 12,
        STEP_END = 13,
        STEP_IDLE = 14,
    };
    static constexpr int STEP_COUNT = 13;

    // The device facts a "start_time" entry is matched against.
    struct S_DEVICE {
        std::string model;       // spaces removed
        std::string osVersion;   // as the host gives it
        std::string deviceName;  // spaces removed
    };

    static constexpr const char* APP_VERSION_KEY = "kUD_APP_VERSION";
    static constexpr const char* START_TIME_KEY = "kUD_START_TIME";
    static constexpr const char* INFORMATION_LOCK_KEY = "kUD_INFORMATION_LOCK";

    static InitialTask* getInstance();
    static bool isInstance();
    // Releases the singleton; the next getInstance makes a new one.
    static void deleteInstance();
    // Tests, between cases.
    static void reset() { deleteInstance(); }

    // Starts the chain once; ignored when started or ended.
    void startInitialize();
    bool isStarted() const { return started_; }
    bool isEndInitialize() const { return ended_; }
    bool isTimedOut() const { return timedOut_; }
    float getProgress() const { return progress_; }
    int getStep() const { return step_; }
    float getElapsed() const { return elapsed_; }
    // A fraction of the current step.
    void setProgress(float fraction);
    void setStep(int step);

    // Applies a configuration document (the packaged "configs.json" or the
    // "app/configs" reply); anything malformed is skipped.
    static void parseConfigJson(const picojson::value& json);
    static void parseConfigJson(const picojson::value& json, const S_DEVICE& device);
    // The host's facts, prepared for matching.
    static S_DEVICE currentDevice();

    // Every frame while started: the time limit.
    void checkTimer(float dt);

    // --- the steps, in order
    void checkAppVersionUp();
    void installPreinstallMusic();
    void copyInstrumentsFromAsset();
    void loadMusiclistFromDB();
    void checkUserID();
    void logAccess();
    void synchroConfig();
    void downloadMusiclist();
    void downloadInstrument();
    void saveMusicListFromDownload();
    void downloadMusicIcon();
    void synchroGameStatus();
    void downloadInformation();
    void downloadAppLink();
    void endAll();

    ~InitialTask() override;

private:
    InitialTask();

    int onShopMusicsManager(music_select::ShopMusicsManager* manager,
                            music_select::ShopMusicsManager::NOTIFICATION_TYPE type);
    int onShopMusic(music_select::ShopMusic* music,
                    music_select::ShopMusic::NOTIFICATION_TYPE type);
    int onInstrumentManager(music_select::InstrumentManager* manager,
                            music_select::InstrumentManager::NOTIFICATION_TYPE type);
    int onUserAccount(util::UserAccount* account, util::UserAccount::NOTIFICATION_TYPE type);
    int endLogAccess(thread_worker::ThreadJob* job);
    int endSynchroConfig(thread_worker::ThreadJob* job);
    void endPackagedInstalls();
    void endDownloadInstrument(bool succeeded);
    // A done callback for a list fetched through the services, live only
    // while this chain is in that step.
    std::function<void()> doneInStep(int step, void (InitialTask::*next)());
    void requestPreinstall(int id, bool (music_select::ShopMusicsManager::*add)(int));

    bool started_ = false;
    bool ended_ = false;
    float progress_ = 0.f;
    int step_ = STEP_IDLE;
    int expectedInstalls_ = 0;
    int finishedInstalls_ = 0;
    bool installFailed_ = false;
    bool requesting_ = false;
    std::map<int, int> versionsBefore_;  // song -> installed data version at the request
    bool listDownloaded_ = false;
    bool timedOut_ = false;
    float elapsed_ = 0.f;
    unsigned serial_ = 0;
};

}  // namespace title
