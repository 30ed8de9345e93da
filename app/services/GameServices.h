#pragma once
// The one seam through which subsystems built elsewhere reach the game and
// the shell: the music database, the catalogue's medal tallies, the results
// storage, the web services, the story, genre colours, the pad set,
// background and characters of a game, the page-corner menu and what it
// shows, the first scene and where home is. Every entry has a safe default (an empty one means the
// game's own), so the game runs on its own; the real subsystem replaces its
// entries when it exists.
//
// `GameApp` owns the record and installs it as the current one; game code
// reads it through `GameServices::current()` and tests replace entries through
// the same accessor (and restore them by assigning a fresh `GameServices`).
// Main thread only.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/types.h"

class SceneWithPreload;

namespace engine {
class Node;
}

// Best results per song and difficulty, as the catalogue record holds them.
// Results are `GameDefine::GAME_RESULT_TYPE` values (0 none .. 4 perfect).
class GameResultStore {
public:
    struct S_BEST {
        int playResult = 0;
        int playScore = 0;
        int tapResult = 0;
    };
    virtual ~GameResultStore() = default;
    // The stored best (all 0 when the song and difficulty was never played).
    virtual S_BEST get(int musicId, int difficulty) const = 0;
    // True when the song and difficulty has a record.
    virtual bool has(int musicId, int difficulty) const = 0;
    // Keep the better of stored and new; true when something improved.
    virtual bool updateGameResult(int musicId, int difficulty, int state, int score) = 0;
    virtual bool updateTapResult(int musicId, int difficulty, int state) = 0;
    // Every record, for the medal tallies.
    virtual void forEach(
        const std::function<void(int musicId, int difficulty, const S_BEST&)>& visit) const = 0;
};

// The catalogue as the game sees it: the medal tallies derived from the
// results (0 rainbow, 1 bronze, 2 silver, 3 gold).
class GameCatalogue {
public:
    virtual ~GameCatalogue() = default;
    virtual int getMedalNum(int medalType) = 0;
    // Recount after a result was stored.
    virtual void calcGameResult() = 0;
};

// One report to the web services.
struct GameServerCall {
    enum API { API_GAME_RESULT, API_LOG_PLAY, API_HANDLER };
    API api = API_GAME_RESULT;
    std::string tag;
    std::vector<std::pair<std::string, std::string>> params;
};

// The web services: fire-and-forget reports; failures are the server's to
// ignore.
class GameServer {
public:
    virtual ~GameServer() = default;
    virtual void send(const GameServerCall& call) = 0;
};

// The default server: nothing is sent. Calls wait in a bounded queue (the
// oldest is dropped, with a log line, when it is full) so that they can be
// inspected; a real server replaces this entry.
class QueuedGameServer : public GameServer {
public:
    static constexpr size_t CAPACITY = 64;
    void send(const GameServerCall& call) override;
    const std::deque<GameServerCall>& pending() const { return pending_; }

private:
    std::deque<GameServerCall> pending_;
};

// The story events the result screen plays.
class GameStoryEvents {
public:
    virtual ~GameStoryEvents() = default;
    virtual bool canDoNextStory() = 0;
    // One event layer holding every pending story (the story index advancing
    // past each), or with tutorialEvents every tutorial event; null when
    // there is none. The layer calls onClosed once when the child closes it.
    virtual engine::Node* createEventLayer(bool tutorialEvents,
                                           const std::function<void(engine::Node*)>& onClosed) = 0;
};

// What the owner of the page-corner menu is told.
class GameMenuOverlayDelegate {
public:
    virtual ~GameMenuOverlayDelegate() = default;
    virtual void onMenuOpen() {}
    virtual void onMenuClose() {}
    virtual void onTapMenuButton(int buttonType) = 0;
};

// The page-corner menu, as its owners drive it.
class GameMenuOverlay {
public:
    enum BUTTON_TYPE { BUTTON_HOME = 1, BUTTON_RESTART = 2 };
    virtual ~GameMenuOverlay() = default;
    // The overlay's own node, which the owner adds to its layer.
    virtual engine::Node* getNode() = 0;
    virtual void setMenuDelegate(GameMenuOverlayDelegate* delegate) = 0;
    virtual void addMenuButton(int buttonType) = 0;
    virtual void setType(int gameType) = 0;
    virtual void showButton() = 0;
    virtual bool isOpen() const = 0;
    virtual void openMenu() = 0;
    virtual void closeMenu() = 0;
};

class GameServices {
public:
    GameServices();

    // --- the data backbone
    // Opens the music database at launch; the shell's entry also sets
    // `results` to the database's store.
    std::function<void()> openMusicDatabase;
    // Best results per song and difficulty; null until the database is open
    // (a game then stores nothing).
    std::shared_ptr<GameResultStore> results;
    // Medal tallies; null until the shell installs the catalogue's (a game
    // then recounts nothing).
    std::shared_ptr<GameCatalogue> catalogue;
    // Result and play-log reports (default: `QueuedGameServer`).
    std::shared_ptr<GameServer> server;

    // --- the story and the look of a game
    // Default: no story is ever pending.
    std::shared_ptr<GameStoryEvents> story;
    // The colour of a genre; false when unknown (the view keeps its default).
    // Empty: no genre has a colour.
    std::function<bool(int genreId, engine::Color3B& out)> genreColor;
    // The pad set and background of the coming game (empty: 0 and 0).
    std::function<int()> panelInGame;
    std::function<int()> backgroundInGame;
    // A fresh random pad set and background, before a game, a retry or the
    // next difficulty (empty: nothing to choose from).
    std::function<void()> chooseRandomLooks;
    // The play-mode partner (ids below 2 become 3; empty: 3) and the
    // level-up stage of character 1 (empty: 0, no level-up art). The shell
    // sets these entries to the unlockables managers.
    std::function<int()> partnerCharacter;
    std::function<int()> levelUpStage;
    // The page-corner menu of the game scene; null (the default) for none.
    std::function<GameMenuOverlay*()> createMenuOverlay;

    // --- what the page-corner menu shows
    // The play mode chosen on music select, which picks the menu's icon set
    // (empty: -1, none chosen yet).
    std::function<int()> selectedGameType;
    // Unread notices, counted on the menu's badge and notice button (empty: 0).
    std::function<int()> noticeBadgeCount;
    // Calls onChange after each change of the chosen play mode, or of the
    // notices, for as long as the returned handle is kept (empty entry or
    // null handle: never).
    using Subscription = std::shared_ptr<void>;
    std::function<Subscription(std::function<void()> onChange)> observeGameType;
    std::function<Subscription(std::function<void()> onChange)> observeNotices;

    // --- the launch chain and music select
    // The first scene at launch and at every restart (empty: the shell's own).
    std::function<SceneWithPreload*()> createFirstScene;
    // The scene the splash hands over to (empty: the splash stays).
    std::function<SceneWithPreload*()> createTitleScene;
    // Home: where the game, its result screen, its pause menu and a device
    // pause go back to (empty: the first scene).
    std::function<SceneWithPreload*()> createHomeScene;
    // True while the title scene's start-up tasks exist (no restart then).
    std::function<bool()> isStartupTaskAlive;
    // The notice and app-link lists the start-up chain fetches; each calls
    // done once when its download has ended, whatever the outcome (empty:
    // done at once, nothing fetched).
    std::function<void(std::function<void()> done)> downloadInformation;
    std::function<void(std::function<void()> done)> downloadAppLinks;
    // The opening story event, worked out as start-up ends (empty: none).
    std::function<void()> calcInitEvent;
    std::function<void()> resetMusicSelectInitialTable;
    // Stops a song's sample streamed from the content server (the shell
    // hands it the sound manager's stop).
    std::function<void()> stopSampleMusic;
    std::function<void()> notifyBrowserClosed;

    // --- quick play
    // Called once the result screen (or the setting's end menu) has opened.
    std::function<void()> onResultOpened;
    // Every game of this session plays itself.
    bool autoplay = false;

    // The home scene by the rule above: the home entry's scene when the entry
    // is set (null from it means nowhere to go), else the first scene; null
    // (with a log line) when neither is set.
    SceneWithPreload* homeScene() const;

    // The record in use: the one installed, else a process-wide default.
    static GameServices& current();
    // Installs a record (null: back to the process-wide default); returns
    // the one installed before.
    static GameServices* install(GameServices* services);
};
