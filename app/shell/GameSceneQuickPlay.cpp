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
#include "util/ContentArchive.h"

namespace game {

namespace {

// A chart compiled before from the same JSON is left as it is, so a play of
// an installed song writes nothing.
bool saveChartIfChanged(const GameMusicData& song, int musicId, const std::string& dir) {
    for (int level = GameDefine::GAME_DATA_LEVEL_TAP; level <= GameDefine::GAME_DATA_LEVEL_4X4;
         ++level) {
        const GameMusicDataScore* score = song.getScore(level);
        if (!score) {
            return false;
        }
        std::vector<uint8_t> old;
        const std::string path = dir + GameMusicDataScore::getFilename(musicId, level);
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
    if (!w.empty() && w.back() != '/') {
        w += '/';
    }
    return w;
}

// Covered by the curtain while the game scene loads, then switches to it.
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
        // A "random" pad set or background is drawn afresh for every game.
        if (const auto& choose = GameServices::current().chooseRandomLooks) {
            choose();
        }
        if (switch_.request(GameScene::create())) {
            schedule([this](float) { switch_.poll(); }, "quick_play_wait");
        }
    }
    void onExit() override {
        unschedule("quick_play_wait");
        SceneWithPreload::onExit();
    }
    void preloadAsync() override {}
    float progressPreload() override { return 1.f; }
    bool isLoaded() override { return true; }

private:
    ScenePreloadSwitch switch_;
};

}  // namespace

SceneWithPreload* GameSceneQuickPlay::createLauncherScene(const S_OPTIONS& options) {
    if (!prepare(options)) {
        return nullptr;
    }
    return QuickPlayLauncherScene::create();
}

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

const char* GameSceneQuickPlay::modeName(GameDefine::GAME_TYPE type) {
    return type == GameDefine::GAME_TYPE_TAP ? "tap" : "play";
}

const char* GameSceneQuickPlay::difficultyName(GameDefine::GAME_DIFFICULTY_TYPE difficulty) {
    switch (difficulty) {
        case GameDefine::GAME_DIFFICULTY_NORMAL:
            return "normal";
        case GameDefine::GAME_DIFFICULTY_HARD:
            return "hard";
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
        default:
            return "none";
    }
}

bool GameSceneQuickPlay::installArchive(const std::string& archiveName) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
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
    if (!report.alreadyInstalled) {
        files->purgeCachedEntries();
    }
    return true;
}

bool GameSceneQuickPlay::prepare(const S_OPTIONS& o) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    char name[64];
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
    files->purgeCachedEntries();

    GameStatus* status = GameStatus::getInstance();
    status->setMusicID(o.musicId);
    status->setGameType(o.type);
    status->playerType =
        o.type == GameDefine::GAME_TYPE_PLAY ? o.players : GameDefine::GAME_PLAYER_1P;
    status->difficulty = o.difficulty;
    status->instrumentId = o.instrumentId;
    status->tutorial = o.tutorial;
    status->timingSetting = o.timingSetting;
    status->menuHidden = false;
    status->readStartTimeSetting();
    GameMusicDataManager::getInstance()->loadMusicData(o.musicId, status->getDataLevel());
    GameMusicData* loaded = GameMusicDataManager::getInstance()->getMusicData(o.musicId);
    if (!loaded || !loaded->getScore(status->getDataLevel())) {
        engine::log("quick play: the compiled chart of song %d did not load", o.musicId);
        return false;
    }
    return true;
}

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
        if (level < 0 || level > 3) {
            continue;
        }
        out += first ? "" : ",";
        out += "\"" + std::string(medalNames[level]) + "\"";
        first = false;
    }
    out += "]}";
    return out;
}

}  // namespace game
