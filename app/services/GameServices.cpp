/*
 * Keeps a process-wide pointer to the table of game hooks and hands out a fallback table until
 * install() sets one. The constructor fills some entries with do-nothing versions, while others
 * stay empty, so callers such as MenuLayer test an entry before using it.
 */
#include "app/services/GameServices.h"

#include "engine/base/log.h"

namespace {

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
    // A full queue gives up its oldest call, so the most recent ones are kept, in order.
    if (pending_.size() >= CAPACITY) {
        engine::log("server: no web services; dropped unsent \"%s\"", pending_.front().tag.c_str());
        pending_.pop_front();
    }
    pending_.push_back(call);
}

GameServices::GameServices()
    : server(std::make_shared<QueuedGameServer>()),
      story(std::make_shared<NoStory>()),
      createMenuOverlay([]() -> GameMenuOverlay* { return nullptr; }),
      isStartupTaskAlive([] { return false; }),
      resetMusicSelectInitialTable([] {}),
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

// Stores the pointer without taking ownership, so the table must outlive its use. The previous one
// is returned for the caller to put back, and null returns current() to the fallback.
GameServices* GameServices::install(GameServices* services) {
    GameServices* previous = installed();
    installed() = services;
    return previous;
}
