/*
 * Drives start-up as a chain of numbered steps held by one singleton: a step records itself in
 * step_, starts work elsewhere, and the notification or callback that ends that work starts the
 * next step. The step is recorded before the work is started, so an end reported inside the same
 * call already finds the right number. The packaged installs run when the stored app version is
 * not the running one, and count their songs before moving on. checkTimer watches from the side
 * and can cut the chain short, and endAll is the common exit. parseConfigJson is static and uses
 * none of the chain's state; its results go to UserDefault and to the colour, BGM and panel
 * managers.
 */
#include "app/title/InitialTask.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>
#include <vector>

#include "app/services/GameServices.h"
#include "engine/base/log.h"
#include "engine/base/scheduler.h"
#include "engine/director/director.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "music_select/catalogue/GenreColorManager.h"
#include "music_select/catalogue/InstrumentModel.h"
#include "music_select/install/AdditionalPacks.h"
#include "server/CreateURL.h"
#include "server/DeviceInformation.h"
#include "thread_worker/DownloadJsonRequest.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace title {

namespace {

using music_select::InstrumentManager;
using music_select::ShopMusic;
using music_select::ShopMusicsManager;

// Names the timer for both schedule and unschedule; the two calls must use the same key or the
// destructor would leave the timer running.
constexpr const char* TIMER_KEY = "InitialTask::checkTimer";

// Returned by reference so that getInstance and deleteInstance can write the pointer as well as
// read it.
InitialTask*& instance() {
    static InitialTask* task = nullptr;
    return task;
}

// Numbers the tasks from 1 upwards. doneInStep compares these numbers, which tells a new task from
// a deleted one even if both lived at the same address.
unsigned& serialCounter() {
    static unsigned serial = 0;
    return serial;
}

std::string withoutSpaces(std::string s) {
    std::erase(s, ' ');
    return s;
}

// compare clamps the length to the text, so a text shorter than the prefix simply fails to match.
// An empty prefix matches everything, which is why considerStartTime tests for empty parts itself.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A configuration number as an int: finite and within [low, high], else false.
bool toInt(double value, int low, int high, int& out) {
    // The upper test allows for the truncation below: with high at INT_MAX, 2147483647.9 still
    // passes and becomes INT_MAX, while 2147483648 is refused. The cast is undefined for values
    // outside int, so this test has to come first.
    if (!std::isfinite(value) || value < static_cast<double>(low) ||
        value >= static_cast<double>(high) + 1.0) {
        return false;
    }
    out = static_cast<int>(value);  // truncates towards zero
    return true;
}

// "r,g,b" with empty or missing parts as 0; false when a part is not a
// decimal integer that fits an int.
bool parseColour(const std::string& text, int rgb[3]) {
    std::vector<std::string_view> parts;
    std::string_view rest(text);
    // Splits at each comma and keeps empty parts, so "255,,16" gives "255", "" and "16". A text
    // without a comma is one part, and an empty text is one empty part.
    for (;;) {
        size_t comma = rest.find(',');
        parts.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    // Reads three parts at most; a fourth is ignored. "12" gives 12,0,0. On a false return rgb may
    // be partly filled, so callers must use it only after true.
    for (int i = 0; i < 3; ++i) {
        rgb[i] = 0;
        if (i >= static_cast<int>(parts.size()) || parts[i].empty()) {
            continue;
        }
        std::string_view p = parts[i];
        // from_chars does not accept a leading plus sign, so it is taken off first; "+5" then
        // reads as 5.
        if (p.front() == '+') {
            p.remove_prefix(1);
        }
        int v = 0;
        auto r = std::from_chars(p.data(), p.data() + p.size(), v, 10);
        // The end pointer must reach the end of the part, otherwise "12x" would pass as 12. A
        // blank inside a part, as in "1, 2", fails for the same reason.
        if (r.ec != std::errc() || r.ptr != p.data() + p.size()) {
            return false;
        }
        rgb[i] = v;
    }
    return true;
}

// The best "start_time" entry so far. The sizes are the lengths of its matched prefixes, by which
// the next candidate is ranked.
struct StartTimeMatch {
    bool found = false;
    size_t model = 0;
    size_t device = 0;
    size_t os = 0;
    double value = 0.0;
};

// Offers one entry to the running best match. The text is "model os name", split at the first two
// spaces, with the last two parts optional; each part given must be a prefix of the device's own
// value. Two spaces in a row leave the os part empty, so "AB12  Xy" asks for a model and a name
// under any os version.
void considerStartTime(const std::string& confStr, double value,
                       const InitialTask::S_DEVICE& device, StartTimeMatch& best) {
    // The limit itself is allowed: 5.0 and -5.0 pass, 5.5 is dropped. NaN needs the isfinite test,
    // since comparing it with the limit gives false.
    if (!std::isfinite(value) || std::fabs(value) > START_TIME_LIMIT) {
        return;
    }
    std::string model = confStr;
    std::string os;
    std::string name;
    if (size_t sp = model.find(' '); sp != std::string::npos) {
        os = model.substr(sp + 1);
        model.resize(sp);
        if (size_t sp2 = os.find(' '); sp2 != std::string::npos) {
            name = os.substr(sp2 + 1);
            os.resize(sp2);
        }
    }
    // An entry without a model is refused, so no entry can apply to every device by leaving it
    // out.
    if (model.empty() || !startsWith(device.model, model) ||
        (!os.empty() && !startsWith(device.osVersion, os)) ||
        (!name.empty() && !startsWith(device.deviceName, name))) {
        return;
    }
    // The longer model prefix wins, then the longer name, then the longer os version. For a device
    // model "AB12", the entry "AB12" beats "AB 9" because 4 is more than 2, whatever the os part
    // says. On a full tie the later entry replaces the earlier one, through the >= on the os
    // length.
    bool wins =
        !best.found || model.size() > best.model ||
        (model.size() == best.model &&
         (name.size() > best.device || (name.size() == best.device && os.size() >= best.os)));
    if (wins) {
        best = {true, model.size(), name.size(), os.size(), value};
    }
}

}  // namespace

// --- the singleton

InitialTask* InitialTask::getInstance() {
    InitialTask*& p = instance();
    if (!p) {
        p = new InitialTask();
    }
    return p;
}

bool InitialTask::isInstance() {
    return instance() != nullptr;
}

// Clears the pointer before the release, so anything that runs during destruction finds no
// instance instead of a dying one.
void InitialTask::deleteInstance() {
    if (InitialTask* p = instance()) {
        instance() = nullptr;
        p->release();
    }
}

// Registers for the notifications that carry the chain from step to step. Nothing starts yet: the
// timer runs from here on, but checkTimer returns at once until startInitialize has set started_.
InitialTask::InitialTask() : serial_(++serialCounter()) {
    ShopMusicsManager::getInstance()->addObserver(
        this, static_cast<ShopMusicsManager::Callback>(&InitialTask::onShopMusicsManager));
    InstrumentManager::getInstance()->addObserver(this, &InitialTask::onInstrumentManager);
    util::UserAccount::getInstance()->addObserver(this, &InitialTask::onUserAccount);
    InitialTask* self = this;
    engine::Director::getInstance()->getScheduler()->schedule(
        this, TIMER_KEY, [self](float dt) { self->checkTimer(dt); }, 0.f,
        engine::Scheduler::REPEAT_FOREVER, 0.f, false);
}

// The timer's lambda and the observer lists refer to this object, so all of them are undone here.
InitialTask::~InitialTask() {
    engine::Director::getInstance()->getScheduler()->unschedule(this, TIMER_KEY);
    ShopMusicsManager::getInstance()->deleteObserver(this);
    InstrumentManager::getInstance()->deleteObserver(this);
    util::UserAccount::getInstance()->deleteObserver(this);
    // onShopMusic unhooks a song only when its copy ends. Songs still copying at this point have
    // the task as observer, so the whole map is walked.
    for (const auto& [id, music] : ShopMusicsManager::getInstance()->getMusicMap()) {
        music->deleteObserver(this);
    }
}

// --- progress

void InitialTask::setProgress(float fraction) {
    if (step_ > STEP_END) {
        return;
    }
    fraction = std::fmin(std::fmax(fraction, 0.f), 1.f);
    progress_ = std::fmin((static_cast<float>(step_) + fraction) / STEP_COUNT, 1.f);
}

// The bar jumps to the start of the step, so a skipped step moves it further: going from 7
// straight to 9 takes it from 7/13 to 9/13. STEP_IDLE leaves the progress as it is.
void InitialTask::setStep(int step) {
    step_ = step;
    if (step <= STEP_END) {
        progress_ = static_cast<float>(step) / STEP_COUNT;
    }
}

// Adds up frame times and acts once past the limit. What it does depends on whether the catalogue
// has been read from the database: after that step the chain can end at once, before it the load
// has to happen first.
void InitialTask::checkTimer(float dt) {
    if (!started_ || ended_ || timedOut_) {
        return;
    }
    elapsed_ += dt;
    if (elapsed_ <= INITIAL_MAX_TIME) {
        return;
    }
    // Any later step may be dropped where it stands. endAll moves step_ to STEP_END, so the answer
    // still awaited no longer matches its step.
    if (step_ > STEP_LOAD_MUSICLIST_DB) {
        engine::log("InitialTask: time limit in step %d", step_);
        endAll();
        return;
    }
    // From here the timer stays quiet, and the flag makes the end of the database load go to
    // endAll instead of the user step. If that load is already running, setting the flag is all
    // that is needed.
    timedOut_ = true;
    if (step_ == STEP_CHECK_APP_VERSION) {
        // The packaged installs did not finish in time: the version stays
        // unstored, so the next launch installs again; the catalogue is what
        // the database holds.
        engine::log("InitialTask: time limit during the packaged installs");
        loadMusiclistFromDB();
    }
}

// --- step 0: the packaged content at a first start or after an update

void InitialTask::startInitialize() {
    if (started_ || ended_) {
        return;
    }
    started_ = true;
    elapsed_ = 0.f;
    checkAppVersionUp();
}

// Chooses between the short way, straight to the database, and the packaged installs. An empty
// version never counts as unchanged, so it leads to the installs.
void InitialTask::checkAppVersionUp() {
    setStep(STEP_CHECK_APP_VERSION);
    std::string version;
    util::DeviceInformation::getAppVersion(version);
    std::string stored = engine::UserDefault::getInstance()->getStringForKey(APP_VERSION_KEY, "");
    if (!version.empty() && version == stored) {
        loadMusiclistFromDB();
        return;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The packaged configuration is applied before any network step, so its settings exist even
    // offline; the server's reply in a later step goes through the same parser and can replace
    // them.
    if (files->isFileExist("configs.json")) {
        picojson::value doc;
        std::string text = files->getStringFromFile("configs.json");
        // picojson::parse returns its error text, so an empty result means success.
        if (picojson::parse(doc, text).empty()) {
            parseConfigJson(doc);
        } else {
            engine::log("InitialTask: the packaged configuration is not JSON");
        }
    }
    expectedInstalls_ = finishedInstalls_ = 0;
    installFailed_ = false;
    ShopMusicsManager::getInstance()->loadMusicListFromAsset();
}

// Starts one packaged install and counts it. The observer, the old data version and the count are
// all in place before the add call, because the copy may end during it. A song the catalogue does
// not have is skipped uncounted, so the chain does not wait for it.
void InitialTask::requestPreinstall(int id, bool (ShopMusicsManager::*add)(int)) {
    ShopMusicsManager* catalogue = ShopMusicsManager::getInstance();
    ShopMusic* music = catalogue->getMusic(id);
    if (!music) {
        return;
    }
    music->addObserver(this, &InitialTask::onShopMusic);
    versionsBefore_[id] = music->data.data_inner_version;
    ++expectedInstalls_;
    (catalogue->*add)(id);
}

// Requests every packaged song, then waits for onShopMusic to count the ends. Runs after the
// packaged list has been copied, since the songs are looked up in the catalogue.
void InitialTask::installPreinstallMusic() {
    ShopMusicsManager* catalogue = ShopMusicsManager::getInstance();
    expectedInstalls_ = finishedInstalls_ = 0;
    versionsBefore_.clear();
    // A copy that ends while the requests are still going out must not move
    // the chain on before the rest are counted.
    requesting_ = true;
    for (int i = 0; i < music_select::PREINSTALL_MUSIC_ID_COUNT; ++i) {
        requestPreinstall(music_select::PREINSTALL_MUSIC_ID[i],
                          &ShopMusicsManager::addPreinstallMusic);
    }
    // Remembers whether the tutorial song was already among the samples, so that it is not
    // requested and counted a second time below.
    bool tutorialIsSample = false;
    for (int i = 0; i < music_select::PREINSTALL_SAMPLE_MUSIC_COUNT; ++i) {
        int id = music_select::PREINSTALL_SAMPLE_MUSIC_ID[i];
        tutorialIsSample = tutorialIsSample || id == music_select::TUTORIAL_MUSIC_ID;
        requestPreinstall(id, &ShopMusicsManager::addPreinstallSampleMusic);
    }
    if (!tutorialIsSample && catalogue->getMusic(music_select::TUTORIAL_MUSIC_ID)) {
        ShopMusic* music = catalogue->getMusic(music_select::TUTORIAL_MUSIC_ID);
        music->addObserver(this, &InitialTask::onShopMusic);
        versionsBefore_[music->getID()] = music->data.data_inner_version;
        ++expectedInstalls_;
        catalogue->addTutorialMusic(music_select::TUTORIAL_MUSIC_ID);
    }
    requesting_ = false;
    // Covers the case where no further notification will move the chain: nothing was requested (0
    // of 0), or each copy ended while requesting_ held onShopMusic back.
    if (finishedInstalls_ >= expectedInstalls_ && step_ == STEP_CHECK_APP_VERSION) {
        copyInstrumentsFromAsset();
    }
}

// Counts the end of one song's copy, good or bad. A failed song still counts as finished, so it
// cannot hold up the chain; it only sets installFailed_, which keeps the version from being
// stored.
int InitialTask::onShopMusic(ShopMusic* music, ShopMusic::NOTIFICATION_TYPE type) {
    if (type != ShopMusic::NOTIFY_COPY_DATA_ENDED) {
        return 0;
    }
    // Unhooked before the step test, so a copy that ends after the time limit also lets go of the
    // task.
    music->deleteObserver(this);
    if (step_ != STEP_CHECK_APP_VERSION) {
        return 0;
    }
    // Done when the copy says so, or when the song's data version moved.
    auto before = versionsBefore_.find(music->getID());
    // A song without a record gets -1. With a record of 3 and a version of 4 now, the song counts
    // as installed even if the copy does not report success.
    const int was = before == versionsBefore_.end() ? -1 : before->second;
    const bool installed =
        music->isCopyMusicDataSucceeded() ||
        (music->isInstalledAnyVersionMusicData() && music->data.data_inner_version != was);
    if (!installed) {
        engine::log("InitialTask: packaged song %d was not installed", music->getID());
        installFailed_ = true;
    }
    // The increment stands first in the condition so that it happens even while requesting_ is
    // set.
    if (++finishedInstalls_ >= expectedInstalls_ && !requesting_) {
        copyInstrumentsFromAsset();
    }
    return 0;
}

void InitialTask::copyInstrumentsFromAsset() {
    InstrumentManager::getInstance()->copyFromAsset();
}

// Closes step 0 once the instruments have been copied: checks each one, stores the app version
// only if no song or instrument failed, and goes on to the database in either case.
void InitialTask::endPackagedInstalls() {
    InstrumentManager* instruments = InstrumentManager::getInstance();
    for (int id : instruments->getIDList()) {
        music_select::InstrumentModel* model = instruments->getInstrument(id);
        if (model && !model->isInstalledAnyVersion()) {
            engine::log("InitialTask: packaged instrument %d was not installed", id);
            installFailed_ = true;
        }
    }
    std::string version;
    util::DeviceInformation::getAppVersion(version);
    if (installFailed_) {
        // Kept unstored so that the next launch copies the packaged data again.
        engine::log("InitialTask: packaged installs incomplete; retried at the next launch");
    } else {
        engine::UserDefault::getInstance()->setStringForKey(APP_VERSION_KEY, version);
        // Written out at once, so that a launch broken off during the later steps does not repeat
        // the installs.
        engine::UserDefault::getInstance()->flush();
    }
    loadMusiclistFromDB();
}

// --- step 1 and the server steps

void InitialTask::loadMusiclistFromDB() {
    setStep(STEP_LOAD_MUSICLIST_DB);
    ShopMusicsManager::getInstance()->loadMusicListFromDB();
}

// Whatever notification the account sends in this step leads on to logAccess, so a failure to get
// a user does not stop the chain.
void InitialTask::checkUserID() {
    setStep(STEP_CHECK_USER_ID);
    util::UserAccount::getInstance()->createUserID();
}

// The reply's content is not used; endLogAccess only waits for the job to be over. Without a URL,
// or when the job is not accepted, the next step is started right here.
void InitialTask::logAccess() {
    setStep(STEP_LOG_ACCESS);
    std::string url;
    if (!util::CreateURL::getInstance()->createURL(url, util::CreateURL::API_LOG_ACCESS, nullptr)) {
        synchroConfig();
        return;
    }
    thread_worker::DownloadJsonRequest* job = thread_worker::DownloadJsonRequest::create();
    job->setRequestType(thread_worker::HTTP_REQUEST_GET);
    job->setUrl(url);
    job->setTag("logAccess");
    job->setEndCallback(this, &InitialTask::endLogAccess);
    if (!thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(job)) {
        synchroConfig();
    }
}

int InitialTask::endLogAccess(thread_worker::ThreadJob*) {
    if (step_ == STEP_LOG_ACCESS) {
        synchroConfig();
    }
    return 0;
}

void InitialTask::synchroConfig() {
    setStep(STEP_SYNCHRO_CONFIG);
    std::string url;
    if (!util::CreateURL::getInstance()->createURL(url, util::CreateURL::API_APP_CONFIGS,
                                                   nullptr)) {
        downloadMusiclist();
        return;
    }
    thread_worker::DownloadJsonRequest* job = thread_worker::DownloadJsonRequest::create();
    job->setRequestType(thread_worker::HTTP_REQUEST_GET);
    job->setUrl(url);
    job->setTag("synchroConfig");
    job->setEndCallback(this, &InitialTask::endSynchroConfig);
    if (!thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(job)) {
        downloadMusiclist();
    }
}

// The cast relies on synchroConfig being the one place that sets this callback, and always on a
// DownloadJsonRequest. A failed request skips the parsing and keeps the settings already stored.
int InitialTask::endSynchroConfig(thread_worker::ThreadJob* job) {
    if (step_ != STEP_SYNCHRO_CONFIG) {
        return 0;
    }
    if (job->isSucceed()) {
        parseConfigJson(static_cast<thread_worker::DownloadJsonRequest*>(job)->getJsonValue());
    }
    downloadMusiclist();
    return 0;
}

void InitialTask::downloadMusiclist() {
    setStep(STEP_DOWNLOAD_MUSICLIST);
    // Cleared here and set by the list notification; endDownloadInstrument reads it after the
    // instruments are done.
    listDownloaded_ = false;
    ShopMusicsManager::getInstance()->downloadShopList();
}

void InitialTask::downloadInstrument() {
    setStep(STEP_DOWNLOAD_INSTRUMENT);
    InstrumentManager::getInstance()->downloadData();
}

// Saves the new shop list only if both the list and the instruments arrived. If either failed, the
// downloaded data is dropped and step 8 is skipped, so the icons are fetched for the catalogue as
// it was.
void InitialTask::endDownloadInstrument(bool succeeded) {
    if (succeeded && listDownloaded_) {
        saveMusicListFromDownload();
        return;
    }
    ShopMusicsManager::getInstance()->deleteDownloadedData();
    downloadMusicIcon();
}

void InitialTask::saveMusicListFromDownload() {
    setStep(STEP_SAVE_MUSICLIST);
    ShopMusicsManager::getInstance()->saveMusicListFromDownload();
}

void InitialTask::downloadMusicIcon() {
    setStep(STEP_DOWNLOAD_ICON);
    ShopMusicsManager::getInstance()->donwloadIcons();
}

void InitialTask::synchroGameStatus() {
    setStep(STEP_SYNCHRO_GAME_STATUS);
    ShopMusicsManager::getInstance()->synchroGameStatus();
}

// Builds a callback that holds no pointer to the task, only its serial and step. When called it
// looks the singleton up again: if task 1 was deleted and task 2 made meanwhile, the serials
// differ and the call does nothing. The step test also makes a second call harmless once the chain
// has moved on.
std::function<void()> InitialTask::doneInStep(int step, void (InitialTask::*next)()) {
    unsigned serial = serial_;
    return [serial, step, next] {
        InitialTask* task = instance();
        if (task && task->serial_ == serial && task->step_ == step) {
            (task->*next)();
        }
    };
}

void InitialTask::downloadInformation() {
    setStep(STEP_DOWNLOAD_INFORMATION);
    const GameServices& services = GameServices::current();
    // A service that is not set counts as done, so the chain also runs without it; downloadAppLink
    // does the same.
    if (!services.downloadInformation) {
        downloadAppLink();
        return;
    }
    services.downloadInformation(
        doneInStep(STEP_DOWNLOAD_INFORMATION, &InitialTask::downloadAppLink));
}

void InitialTask::downloadAppLink() {
    setStep(STEP_DOWNLOAD_APP_LINK);
    const GameServices& services = GameServices::current();
    if (!services.downloadAppLinks) {
        endAll();
        return;
    }
    services.downloadAppLinks(doneInStep(STEP_DOWNLOAD_APP_LINK, &InitialTask::endAll));
}

// Reached from the last step, from the time limit, or from the database load after a time-out; the
// first call wins. The BGM and panel downloads are started but not waited for. ended_ is set last,
// so isEndInitialize turns true only after calcInitEvent has returned.
void InitialTask::endAll() {
    if (ended_) {
        return;
    }
    setStep(STEP_END);
    common::AdditionalBGM::getInstance()->download();
    common::AdditionalPanel::getInstance()->download();
    if (const auto& calc = GameServices::current().calcInitEvent) {
        calc();
    }
    progress_ = 1.f;
    ended_ = true;
}

// --- notifications

int InitialTask::onShopMusicsManager(ShopMusicsManager*,
                                     ShopMusicsManager::NOTIFICATION_TYPE type) {
    switch (type) {
        case ShopMusicsManager::NOTIFY_ASSET_COPY_ENDED:
            if (step_ == STEP_CHECK_APP_VERSION) {
                installPreinstallMusic();
            }
            break;
        case ShopMusicsManager::NOTIFY_ASSET_LIST_FAILED:
            if (step_ == STEP_CHECK_APP_VERSION) {
                // Without the packaged list the database is all there is; the
                // version stays unstored so the next launch tries again, and
                // the server steps may still bring a list.
                engine::log("InitialTask: the packaged song list could not be loaded");
                loadMusiclistFromDB();
            }
            break;
        case ShopMusicsManager::NOTIFY_DB_LOAD_ENDED:
            if (step_ == STEP_LOAD_MUSICLIST_DB) {
                ShopMusicsManager::getInstance()->chekAddPreinstallNeedDownloadMusic();
                // After a time-out the catalogue is loaded but the user and server steps are left
                // out.
                if (timedOut_) {
                    endAll();
                } else {
                    checkUserID();
                }
            }
            break;
        case ShopMusicsManager::NOTIFY_SHOP_LIST_DOWNLOADED:
        case ShopMusicsManager::NOTIFY_SHOP_LIST_DOWNLOAD_FAILED:
            if (step_ == STEP_DOWNLOAD_MUSICLIST) {
                // A failed list does not skip the instruments; the result is only remembered for
                // endDownloadInstrument.
                listDownloaded_ = type == ShopMusicsManager::NOTIFY_SHOP_LIST_DOWNLOADED;
                downloadInstrument();
            }
            break;
        case ShopMusicsManager::NOTIFY_SHOP_LIST_SAVE_ENDED:
            if (step_ == STEP_SAVE_MUSICLIST) {
                downloadMusicIcon();
            }
            break;
        case ShopMusicsManager::NOTIFY_ICON_PROGRESS:
            if (step_ == STEP_DOWNLOAD_ICON) {
                setProgress(ShopMusicsManager::getInstance()->getDownloadIconProgress());
            }
            break;
        case ShopMusicsManager::NOTIFY_ICON_ENDED:
            if (step_ == STEP_DOWNLOAD_ICON) {
                synchroGameStatus();
            }
            break;
        case ShopMusicsManager::NOTIFY_SYNCHRO_ENDED:
            if (step_ == STEP_SYNCHRO_GAME_STATUS) {
                downloadInformation();
            }
            break;
        default:
            break;
    }
    return 0;
}

int InitialTask::onInstrumentManager(InstrumentManager* manager,
                                     InstrumentManager::NOTIFICATION_TYPE type) {
    switch (type) {
        case InstrumentManager::NOTIFY_COPY_ENDED:
            if (step_ == STEP_CHECK_APP_VERSION) {
                endPackagedInstalls();
            }
            break;
        case InstrumentManager::NOTIFY_DOWNLOAD_PROGRESS:
            if (step_ == STEP_DOWNLOAD_INSTRUMENT) {
                setProgress(manager->downloadProgress());
            }
            break;
        case InstrumentManager::NOTIFY_DOWNLOAD_ENDED:
        case InstrumentManager::NOTIFY_DOWNLOAD_ENDED_NO_NETWORK:
            if (step_ == STEP_DOWNLOAD_INSTRUMENT) {
                // Ending without a network counts as a failure, so the downloaded list is not
                // saved.
                endDownloadInstrument(type == InstrumentManager::NOTIFY_DOWNLOAD_ENDED);
            }
            break;
    }
    return 0;
}

int InitialTask::onUserAccount(util::UserAccount*, util::UserAccount::NOTIFICATION_TYPE) {
    if (step_ == STEP_CHECK_USER_ID) {
        logAccess();
    }
    return 0;
}

// --- configuration

InitialTask::S_DEVICE InitialTask::currentDevice() {
    S_DEVICE d;
    util::DeviceInformation::getDeviceName(d.model);
    util::DeviceInformation::getOsVersion(d.osVersion);
    util::DeviceInformation::getDeviceDetailName(d.deviceName);
    d.model = withoutSpaces(d.model);
    d.deviceName = withoutSpaces(d.deviceName);
    return d;
}

void InitialTask::parseConfigJson(const picojson::value& json) {
    parseConfigJson(json, currentDevice());
}

// Applies the "config" array, provided "status" is true. Values go to the stores as the entries
// are read, except the start time, which depends on comparing all entries and is written after the
// loop. Unknown keys are passed over.
void InitialTask::parseConfigJson(const picojson::value& json, const S_DEVICE& device) {
    if (!json.is<picojson::object>()) {
        return;
    }
    const picojson::object& doc = json.get<picojson::object>();
    auto status = doc.find("status");
    auto config = doc.find("config");
    if (status == doc.end() || !status->second.is<bool>() || !status->second.get<bool>() ||
        config == doc.end() || !config->second.is<picojson::array>()) {
        return;
    }
    engine::UserDefault* store = engine::UserDefault::getInstance();
    StartTimeMatch startTime;
    for (const picojson::value& element : config->second.get<picojson::array>()) {
        // An element of the wrong shape ends the loop. The entries before it stay applied, and the
        // saving after the loop still takes place.
        if (!element.is<picojson::object>()) {
            break;
        }
        const picojson::object& e = element.get<picojson::object>();
        auto key = e.find("conf_key");
        auto value = e.find("conf_value");
        auto text = e.find("conf_str");
        if (key == e.end() || !key->second.is<std::string>() || value == e.end() ||
            !value->second.is<double>() || text == e.end() || !text->second.is<std::string>()) {
            break;
        }
        const std::string& k = key->second.get<std::string>();
        const double v = value->second.get<double>();
        const std::string& s = text->second.get<std::string>();
        int n = 0;
        if (k == "info_gate") {
            if (std::isfinite(v)) {
                store->setBoolForKey(INFORMATION_LOCK_KEY, v != 0.0);
            }
        } else if (k == "genre_color") {
            int rgb[3];
            // Here conf_value is the genre number and conf_str its colour. Parts outside 0 to 255
            // keep their low eight bits: 256 becomes 0 and 300 becomes 44.
            if (toInt(v, 0, INT_MAX, n) && parseColour(s, rgb)) {
                music_select::GenreColorManager::getInstance()->setGenre(
                    n, static_cast<uint8_t>(rgb[0] & 0xff), static_cast<uint8_t>(rgb[1] & 0xff),
                    static_cast<uint8_t>(rgb[2] & 0xff));
            }
        } else if (k == "BGM") {
            if (toInt(v, 0, INT_MAX, n)) {
                common::AdditionalBGM::getInstance()->setServerVersion(n, s);
            }
        } else if (k == "P") {
            if (toInt(v, 0, INT_MAX, n)) {
                common::AdditionalPanel::getInstance()->setServerVersion(n, s);
            }
        } else if (k == "start_time") {
            considerStartTime(s, v, device, startTime);
        }
    }
    // Without a matching entry nothing is written, so a start time stored earlier stays in force.
    if (startTime.found) {
        store->setDoubleForKey(START_TIME_KEY, startTime.value);
    }
    store->flush();
    music_select::GenreColorManager::getInstance()->saveToDB();
}

}  // namespace title
