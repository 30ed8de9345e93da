#include "app/services/GameServices.h"

#include <map>

#include "engine/base/log.h"

namespace {

// Results of the running process, until the music database keeps them.
class MemoryResultStore : public GameResultStore {
public:
    S_BEST get(int musicId, int difficulty) const override {
        auto it = records_.find({musicId, difficulty});
        return it == records_.end() ? S_BEST{} : it->second;
    }
    bool has(int musicId, int difficulty) const override {
        return records_.count({musicId, difficulty}) > 0;
    }
    bool updateGameResult(int musicId, int difficulty, int state, int score) override {
        S_BEST& best = records_[{musicId, difficulty}];
        if (score <= best.playScore && state <= best.playResult) {
            return false;
        }
        if (score > best.playScore) {
            best.playScore = score;
        }
        if (state > best.playResult) {
            best.playResult = state;
        }
        return true;
    }
    bool updateTapResult(int musicId, int difficulty, int state) override {
        S_BEST& best = records_[{musicId, difficulty}];
        if (state <= best.tapResult) {
            return false;
        }
        best.tapResult = state;
        return true;
    }
    void forEach(const std::function<void(int, int, const S_BEST&)>& visit) const override {
        for (const auto& [key, best] : records_) {
            visit(key.first, key.second, best);
        }
    }

private:
    std::map<std::pair<int, int>, S_BEST> records_;
};

// Medals counted from the current record's results: rainbow for every song
// and difficulty played in tap mode, bronze for a clear, silver for a full
// combo or better, gold for a perfect.
class ResultTallyCatalogue : public GameCatalogue {
public:
    int getMedalNum(int medalType) override {
        if (medalType < 0 || medalType > 3) {
            return 0;
        }
        int medals[4] = {0, 0, 0, 0};
        if (const auto& results = GameServices::current().results) {
            results->forEach([&](int, int, const GameResultStore::S_BEST& best) {
                medals[0] += best.tapResult >= 1 ? 1 : 0;
                medals[1] += best.playResult >= 2 ? 1 : 0;
                medals[2] += best.playResult >= 3 ? 1 : 0;
                medals[3] += best.playResult >= 4 ? 1 : 0;
            });
        }
        return medals[medalType];
    }
    // Counted on demand: nothing to recount.
    void calcGameResult() override {}
};

class NoStory : public GameStoryEvents {
public:
    bool canDoNextStory() override { return false; }
    engine::Node* createEventLayer(bool, const std::function<void(engine::Node*)>&) override {
        return nullptr;
    }
};

GameServices*& installed() {
    static GameServices* services = nullptr;
    return services;
}

}  // namespace

void QueuedGameServer::send(const GameServerCall& call) {
    if (pending_.size() >= CAPACITY) {
        engine::log("server: no web services; dropped unsent \"%s\"", pending_.front().tag.c_str());
        pending_.pop_front();
    }
    pending_.push_back(call);
}

GameServices::GameServices()
    : openMusicDatabase([] {}),
      results(std::make_shared<MemoryResultStore>()),
      catalogue(std::make_shared<ResultTallyCatalogue>()),
      server(std::make_shared<QueuedGameServer>()),
      story(std::make_shared<NoStory>()),
      genreColor([](int, engine::Color3B&) { return false; }),
      panelInGame([] { return 0; }),
      backgroundInGame([] { return 0; }),
      chooseRandomLooks([] {}),
      partnerCharacter([] { return 3; }),
      levelUpStage([] { return 0; }),
      createMenuOverlay([]() -> GameMenuOverlay* { return nullptr; }),
      isStartupTaskAlive([] { return false; }),
      resetMusicSelectInitialTable([] {}),
      stopSampleMusic([] {}),
      notifyBrowserClosed([] {}),
      onResultOpened([] {}) {}

SceneWithPreload* GameServices::homeScene() const {
    // A home entry that gives nothing means there is nowhere to go (quick
    // play ends its session there); only an empty entry means the first scene.
    if (createHomeScene) {
        return createHomeScene();
    }
    if (createFirstScene) {
        if (SceneWithPreload* s = createFirstScene()) {
            return s;
        }
    }
    engine::log("GameServices: no scene to go home to");
    return nullptr;
}

GameServices& GameServices::current() {
    static GameServices fallback;
    GameServices* s = installed();
    return s ? *s : fallback;
}

GameServices* GameServices::install(GameServices* services) {
    GameServices* previous = installed();
    installed() = services;
    return previous;
}
