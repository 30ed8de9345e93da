/*
 * Starts one chosen song directly from a set of options and describes its outcome as one line of
 * JSON. createLauncherScene first runs prepare, which installs the song's archives, compiles its
 * chart, notes the best result so far and fills GameStatus. The launcher scene then registers the
 * device, sends the start log and switches to the game scene. resultJson reads GameStatus after
 * the game and compares the results store with the best that prepare noted, so it belongs between
 * the end of a game and the next prepare. flushServerReports drives the remaining jobs on the
 * calling thread.
 */
#include "app/shell/GameSceneQuickPlay.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "app/services/GameServices.h"
#include "app/transition/EyeCatchLayer.h"
#include "app/transition/ScenePreloadSwitch.h"
#include "app/transition/SceneWithPreload.h"
#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/file_utils.h"
#include "game/chart/GameMusicData.h"
#include "game/chart/GameMusicDataManager.h"
#include "game/play/GameScene.h"
#include "game/play/GameStatus.h"
#include "game/result/GameResultGrading.h"
#include "music_select/db/MusicDB.h"
#include "server/UserAccount.h"
#include "server/Users.h"
#include "thread_worker/ThreadWorkerManager.h"
#include "util/ContentArchive.h"

namespace game {

namespace {

// A chart compiled before from the same JSON is left as it is, so a play of
// an installed song writes nothing.
bool saveChartIfChanged(const GameMusicData& song, int musicId, const std::string& dir) {
    // One file is written per level, and a missing score or failed write ends the walk with false;
    // files written for earlier levels stay.
    for (int level = GameDefine::GAME_DATA_LEVEL_TAP; level <= GameDefine::GAME_DATA_LEVEL_4X4;
         ++level) {
        const GameMusicDataScore* score = song.getScore(level);
        if (!score) {
            return false;
        }
        std::vector<uint8_t> old;
        const std::string path = dir + GameMusicDataScore::getFilename(musicId, level);
        // The stored bytes are compared with a fresh serialisation, so a changed chart is
        // rewritten even though its file name is the same.
        if (engine::FileUtils::getInstance()->getFileData(path, old) && old == score->serialize()) {
            continue;
        }
        if (!score->saveToFile(dir)) {
            return false;
        }
    }
    return true;
}

std::string writableDir() {
    std::string w = engine::FileUtils::getInstance()->getWritablePath();
    // Callers append file names directly, so the slash must be there. An empty path stays empty,
    // since adding one would turn it into the root directory.
    if (!w.empty() && w.back() != '/') {
        w += '/';
    }
    return w;
}

// The best of the song and difficulty before this play, for the JSON line.
struct S_BEFORE {
    // Tells a missing record from a stored one whose values are all 0; resultJson writes -1 for
    // the former.
    bool played = false;
    GameResultStore::S_BEST best;
};
// One instance for the whole process: prepare fills it, and the start log and resultJson read it.
S_BEFORE& before() {
    static S_BEFORE b;
    return b;
}

// Frames to wait for the host's device identifier before playing without it.
constexpr int UUID_WAIT_FRAMES = 300;
// Rounds of the job poll while the main thread waits for requests; each
// round lasts as long as the requests running in it (bounded by their timeouts).
constexpr int MAX_JOB_ROUNDS = 1000;

std::string num(int v) {
    return std::to_string(v);
}

// Whether the song has a row in the music database's catalogue.
bool inCatalogue(int musicId) {
    std::vector<music_select::ShopMusic::S_MUSIC_DATA*> musics;
    std::vector<music_select::ShopGenre::S_GENRE_DATA*> genres;
    std::vector<int> myMusics;
    std::vector<music_select::InstrumentModel::S_INSTRUMENT_DATA*> instruments;
    music_select::MusicDB* db = music_select::MusicDB::getInstance();
    bool found = false;
    // Without a database path nothing is loaded, the lists stay empty and the answer is false.
    if (!db->getPath().empty()) {
        db->loadMusicList(musics, genres, myMusics, instruments);
    }
    for (auto* m : musics) {
        // The loop runs on after a match because the loaded rows belong to this function and each
        // has to be deleted.
        found = found || m->id == musicId;
        delete m;
    }
    for (auto* g : genres) {
        delete g;
    }
    for (auto* i : instruments) {
        delete i;
    }
    return found;
}

// Starting a play reports it, as the song list screen will.
void sendStartPlayLog() {
    GameStatus* status = GameStatus::getInstance();
    const int musicId = status->getMusicID();
    const int difficulty = status->difficulty;
    // The difficulty is sent one higher than it is held, so 0 goes out as 1.
    GameServerCall call{GameServerCall::API_LOG_PLAY,
                        "save to server Play Log",
                        {{"content_id", num(musicId)},
                         {"is_start", "1"},
                         {"type", status->getGameType() == GameDefine::GAME_TYPE_PLAY ? "2" : "1"},
                         {"extra_val_01", num(difficulty + 1)}}};
    // A song outside the catalogue has no stored value: the log is not built.
    if (inCatalogue(musicId)) {
        // This is the best from before the play, as prepare noted it. Only this last parameter
        // depends on the catalogue; the report itself goes out either way.
        const GameResultStore::S_BEST& b = before().best;
        call.params.push_back(
            {"extra_val_02", num(GameDefine::getGameResultValue(b.tapResult, b.playResult))});
    }
    if (GameServices::current().server) {
        GameServices::current().server->send(call);
    }
}

// Covered by the curtain while the device registers and the game scene
// loads, then switches to it.
class QuickPlayLauncherScene final : public SceneWithPreload {
public:
    static QuickPlayLauncherScene* create() {
        auto* s = new QuickPlayLauncherScene();
        return engine::finishCreate(s, s->init());
    }
    bool init() override {
        if (!SceneWithPreload::init()) {
            return false;
        }
        setName("QuickPlayLauncherScene");
        // Without a curtain the scene still works, so a null here does not fail init.
        if (EyeCatchLayer* curtain = EyeCatchLayer::create(GameScene::curtainKind())) {
            const engine::Size size = engine::Director::getInstance()->getVisibleSize();
            const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
            curtain->setPosition(origin.x + size.width / 2.f, origin.y + size.height / 2.f);
            addChild(curtain);
        }
        return true;
    }
    void onEnter() override {
        SceneWithPreload::onEnter();
        // The identifier comes from the host a little later; a host that
        // cannot give one leaves the registration to a stored user id.
        if (Tovalo::Users::checkUuidStored() || !users_->getUuidAsync()) {
            registerDevice();
            return;
        }
        schedule(
            [this](float) {
                // The limit is reached on the 300th call, about 5 seconds at 60 frames a second.
                if (Tovalo::Users::checkUuidStored() || ++uuidFrames_ >= UUID_WAIT_FRAMES) {
                    // The poll is removed before registering, so that registerDevice, which blocks
                    // this thread, is not entered again on a later frame.
                    unschedule("quick_play_uuid");
                    registerDevice();
                }
            },
            "quick_play_uuid");
    }
    // Both polls and the observer refer to this scene, so they must be gone once it leaves. The
    // calls are made whichever stage the launch had reached.
    void onExit() override {
        unschedule("quick_play_uuid");
        unschedule("quick_play_wait");
        util::UserAccount::getInstance()->deleteObserver(this);
        SceneWithPreload::onExit();
    }
    // The launcher has nothing of its own to load and reports itself complete at once; the wait
    // for the game scene is left to switch_.
    void preloadAsync() override {}
    float progressPreload() override { return 1.f; }
    bool isLoaded() override { return true; }

private:
    QuickPlayLauncherScene() : users_(Tovalo::TovaloUsers::create()) {}

    // The registration's request is waited for here, outside the frames, so
    // that a seeded run starts its game on the same frame whatever the
    // network does.
    void registerDevice() {
        util::UserAccount* account = util::UserAccount::getInstance();
        // Observing starts before the request, so an answer given during createUserID itself is
        // not missed.
        account->addObserver(this, &QuickPlayLauncherScene::onAccount);
        account->createUserID();
        thread_worker::ThreadWorkerManager* jobs =
            thread_worker::ThreadWorkerManager::shareObject();
        // Each round polls, waits for the running jobs and polls again, so that what they finished
        // is handled in the same round. If the rounds run out, the observer stays registered and a
        // later notification can still start the game.
        for (int round = 0; round < MAX_JOB_ROUNDS && account->isRegistering(); ++round) {
            jobs->checkThread(0.f);
            jobs->waitUntilSettled();
            jobs->checkThread(0.f);
        }
    }
    // Either way the game starts: offline it only keeps its result locally.
    int onAccount(util::UserAccount* account, util::UserAccount::NOTIFICATION_TYPE) {
        account->deleteObserver(this);
        // A second notification must not send another start log or create another game scene.
        if (started_) {
            return 0;
        }
        started_ = true;
        sendStartPlayLog();
        // A "random" pad set or background is drawn afresh for every game.
        if (const auto& choose = GameServices::current().chooseRandomLooks) {
            choose();
        }
        // The switch is polled each frame only when request returns true; onExit removes the poll
        // by its name.
        if (switch_.request(GameScene::create())) {
            schedule([this](float) { switch_.poll(); }, "quick_play_wait");
        }
        return 0;
    }

    // Held for the life of the scene, because the identifier is requested through it and may
    // arrive many frames later.
    engine::RefPtr<Tovalo::TovaloUsers> users_;
    ScenePreloadSwitch switch_;
    int uuidFrames_ = 0;
    bool started_ = false;
};

}  // namespace

SceneWithPreload* GameSceneQuickPlay::createLauncherScene(const S_OPTIONS& options) {
    // Null tells the caller that the song could not be prepared. Archives or charts already
    // written by then remain in the writable directory.
    if (!prepare(options)) {
        return nullptr;
    }
    return QuickPlayLauncherScene::create();
}

// Matches the exact lower-case names. On any other text out is left untouched, so a default the
// caller put there survives.
bool GameSceneQuickPlay::parseMode(const std::string& s, GameDefine::GAME_TYPE& out) {
    if (s == "tap") {
        out = GameDefine::GAME_TYPE_TAP;
    } else if (s == "play") {
        out = GameDefine::GAME_TYPE_PLAY;
    } else {
        return false;
    }
    return true;
}

// Accepts the same three names that difficultyName returns, and like parseMode leaves out alone
// when it fails.
bool GameSceneQuickPlay::parseDifficulty(const std::string& s,
                                         GameDefine::GAME_DIFFICULTY_TYPE& out) {
    if (s == "easy") {
        out = GameDefine::GAME_DIFFICULTY_EASY;
    } else if (s == "normal") {
        out = GameDefine::GAME_DIFFICULTY_NORMAL;
    } else if (s == "hard") {
        out = GameDefine::GAME_DIFFICULTY_HARD;
    } else {
        return false;
    }
    return true;
}

// Any type other than tap is named "play".
const char* GameSceneQuickPlay::modeName(GameDefine::GAME_TYPE type) {
    return type == GameDefine::GAME_TYPE_TAP ? "tap" : "play";
}

const char* GameSceneQuickPlay::difficultyName(GameDefine::GAME_DIFFICULTY_TYPE difficulty) {
    switch (difficulty) {
        case GameDefine::GAME_DIFFICULTY_NORMAL:
            return "normal";
        case GameDefine::GAME_DIFFICULTY_HARD:
            return "hard";
        // Covers easy as well as any value outside the three difficulties.
        default:
            return "easy";
    }
}

const char* GameSceneQuickPlay::resultStateName(GameDefine::GAME_RESULT_TYPE state) {
    switch (state) {
        case GameDefine::GAME_RESULT_PLAYED:
            return "played";
        case GameDefine::GAME_RESULT_CLEAR:
            return "clear";
        case GameDefine::GAME_RESULT_FULL_COMBO:
            return "full_combo";
        case GameDefine::GAME_RESULT_PURFECT:
            return "perfect";
        // A result of none and any unknown value both end here.
        default:
            return "none";
    }
}

bool GameSceneQuickPlay::installArchive(const std::string& archiveName) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The archive is looked up through the search paths but always unpacked into the writable
    // directory.
    const std::string path = files->fullPathForFilename(archiveName);
    if (path.empty() || !files->isFileExist(path)) {
        engine::log("quick play: archive %s not found", archiveName.c_str());
        return false;
    }
    const std::string dir = writableDir();
    engine::FileUtils::createDirectories(dir);
    std::string error;
    util::ContentArchive::S_REPORT report;
    if (!util::ContentArchive::install(path, dir, error, &report)) {
        engine::log("quick play: could not install %s: %s", archiveName.c_str(), error.c_str());
        return false;
    }
    // File lookups are cached, so newly unpacked files could be missed until the cache is emptied.
    // An archive that was already installed changes nothing and keeps the cache.
    if (!report.alreadyInstalled) {
        files->purgeCachedEntries();
    }
    return true;
}

// The steps build on each other: files first, then the chart compiled from them, then the status,
// then the load that proves the chart usable. The first failure returns false, and what earlier
// steps did is not undone.
bool GameSceneQuickPlay::prepare(const S_OPTIONS& o) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    char name[64];
    // Song 12 gives "score12.json". The longest name built in this buffer, an instrument archive
    // with an 11-character number, takes 32 characters and fits.
    std::snprintf(name, sizeof name, "score%d.json", o.musicId);
    const std::string chartPath = files->fullPathForFilename(name);
    if (o.musicId < 0 || chartPath.empty() || !files->isFileExist(chartPath)) {
        engine::log("quick play: song %d is not packaged (no %s)", o.musicId, name);
        return false;
    }
    std::snprintf(name, sizeof name, "music%d_common.zip", o.musicId);
    if (!installArchive(name)) {
        return false;
    }
    std::snprintf(name, sizeof name, "instrument%d_common.zip", o.instrumentId);
    if (!installArchive(name)) {
        return false;
    }
    std::unique_ptr<GameMusicData> song =
        GameMusicData::loadMusicDataFromJson(o.musicId, chartPath);
    if (!song || !saveChartIfChanged(*song, o.musicId, writableDir())) {
        engine::log("quick play: the chart of song %d could not be compiled", o.musicId);
        return false;
    }
    // Needed even when both archives were already installed, because the compiled chart files may
    // have just been written.
    files->purgeCachedEntries();

    // Taken before the game, since afterwards the store may already hold the new result. Without a
    // store the values are reset, so nothing from an earlier song is carried over.
    if (const GameResultStore* results = GameServices::current().results.get()) {
        before().played = results->has(o.musicId, o.difficulty);
        before().best = results->get(o.musicId, o.difficulty);
    } else {
        before() = S_BEFORE{};
    }

    GameStatus* status = GameStatus::getInstance();
    status->setMusicID(o.musicId);
    status->setGameType(o.type);
    // Only the play mode takes the requested number of players; a tap game is set to one whatever
    // the options say.
    status->playerType =
        o.type == GameDefine::GAME_TYPE_PLAY ? o.players : GameDefine::GAME_PLAYER_1P;
    status->difficulty = o.difficulty;
    status->instrumentId = o.instrumentId;
    status->tutorial = o.tutorial;
    status->timingSetting = o.timingSetting;
    status->menuHidden = false;
    status->readStartTimeSetting();
    // The data level is asked of the status, so this has to follow the settings above.
    GameMusicDataManager::getInstance()->loadMusicData(o.musicId, status->getDataLevel());
    GameMusicData* loaded = GameMusicDataManager::getInstance()->getMusicData(o.musicId);
    // A song can be loaded and still lack the score for the level about to be played, so both are
    // checked.
    if (!loaded || !loaded->getScore(status->getDataLevel())) {
        engine::log("quick play: the compiled chart of song %d did not load", o.musicId);
        return false;
    }
    return true;
}

// The text is joined by hand without escaping, which works because its strings are all fixed names
// and the rest are numbers or booleans.
std::string GameSceneQuickPlay::resultJson() {
    GameStatus* status = GameStatus::getInstance();
    const GameDefine::GAME_RESULT_TYPE state = status->getResultState();
    std::string out = "{\"song\":" + std::to_string(status->getMusicID());
    out += ",\"mode\":\"" + std::string(modeName(status->getGameType())) + "\"";
    out +=
        ",\"players\":" + std::to_string(status->playerType == GameDefine::GAME_PLAYER_2P ? 2 : 1);
    out += ",\"difficulty\":\"" + std::string(difficultyName(status->difficulty)) + "\"";
    out += ",\"score\":" + std::to_string(status->getGameScore());
    out += ",\"result_state\":\"" + std::string(resultStateName(state)) + "\"";
    out += ",\"counts\":{";
    const char* sides[2] = {"C", "P"};
    for (int side = 0; side < 2; ++side) {
        if (side > 0) {
            out += ",";
        }
        out += "\"" + std::string(sides[side]) + "\":{";
        out += "\"very_good\":" +
               std::to_string(status->getNoteResultCount(side, GameDefine::NOTE_RESULT_VERY_GOOD));
        out += ",\"good\":" +
               std::to_string(status->getNoteResultCount(side, GameDefine::NOTE_RESULT_GOOD));
        out += ",\"ok\":" +
               std::to_string(status->getNoteResultCount(side, GameDefine::NOTE_RESULT_OK));
        out += ",\"miss\":" +
               std::to_string(status->getNoteResultCount(side, GameDefine::NOTE_RESULT_MISS));
        out += "}";
    }
    out += "},\"medals\":[";
    static const char* const medalNames[4] = {"rainbow", "bronze", "silver", "gold"};
    bool first = true;
    for (int level :
         GameResultGrading::medalLevels(status->getGameType(), status->previousResult, state)) {
        // The level indexes the four names, so one outside 0 to 3 is skipped. Because first
        // changes only after a name is written, levels 5 and 2 give ["silver"] with no stray
        // comma.
        if (level < 0 || level > 3) {
            continue;
        }
        out += first ? "" : ",";
        out += "\"" + std::string(medalNames[level]) + "\"";
        first = false;
    }
    out += "]";
    const S_BEFORE& b = before();
    // The tap and play bests from before this game are combined into one value, or -1 when there
    // was no record.
    out += ",\"previous_result\":" +
           num(b.played ? GameDefine::getGameResultValue(b.best.tapResult, b.best.playResult) : -1);
    bool stored = false;
    if (const GameResultStore* results = GameServices::current().results.get()) {
        const GameResultStore::S_BEST now = results->get(status->getMusicID(), status->difficulty);
        // True when a record has appeared or one of its three values has changed. A score going
        // from 800 to 950 counts as stored; a weaker play that leaves the record alone does not,
        // and without a store the answer is false.
        stored = (results->has(status->getMusicID(), status->difficulty) && !b.played) ||
                 now.playResult != b.best.playResult || now.playScore != b.best.playScore ||
                 now.tapResult != b.best.tapResult;
    }
    out += std::string(",\"stored\":") + (stored ? "true" : "false");
    out += "}";
    return out;
}

// Blocks the caller for up to maxRounds rounds, so reports still pending after the last one are
// left in the queue. With 0 it returns at once.
void GameSceneQuickPlay::flushServerReports(int maxRounds) {
    thread_worker::ThreadWorkerManager* jobs = thread_worker::ThreadWorkerManager::shareObject();
    for (int round = 0; round < maxRounds; ++round) {
        jobs->checkThread(0.f);
        jobs->waitUntilSettled();
        jobs->checkThread(0.f);
        if (jobs->getPendingCount() == 0) {
            // An empty queue gets one more wait and poll, so that work still running at that
            // moment is handled before returning.
            jobs->waitUntilSettled();
            jobs->checkThread(0.f);
            return;
        }
    }
}

}  // namespace game
