/*
 * Checks what the services record does when little is wired up: calls to the default server are
 * queued up to a limit, the home scene falls back to the first scene, and the current record
 * follows the life of a GameApp.
 */
#include "app/services/GameServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/GameApp.h"
#include "engine/base/log.h"

namespace {

class GameServicesTest : public ::testing::Test {
protected:
    // The sink set in a test holds a reference to that test's local vector, so it is removed even
    // when an ASSERT ends the test early.
    void TearDown() override { engine::setLogSink(nullptr); }
};

TEST_F(GameServicesTest, DefaultServerKeepsTheNewestCallsUnsentAndSaysWhatItDrops) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    QueuedGameServer server;
    // Two calls more than fit: calls 0 and 1 are dropped with one log line each, which leaves
    // "call 2" at the front.
    const int total = static_cast<int>(QueuedGameServer::CAPACITY) + 2;
    for (int i = 0; i < total; ++i) {
        server.send({GameServerCall::API_LOG_PLAY, "call " + std::to_string(i), {}});
    }
    ASSERT_EQ(server.pending().size(), QueuedGameServer::CAPACITY);
    EXPECT_EQ(server.pending().front().tag, "call 2");
    EXPECT_EQ(server.pending().back().tag, "call " + std::to_string(total - 1));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("call 0"), std::string::npos) << lines[0];
}

TEST_F(GameServicesTest, HomeIsTheHomeEntryElseTheFirstScene) {
    GameServices s;
    EXPECT_EQ(s.homeScene(), nullptr);
    int first = 0;
    int home = 0;
    s.createFirstScene = [&]() -> SceneWithPreload* {
        ++first;
        return nullptr;
    };
    s.homeScene();
    EXPECT_EQ(first, 1);
    // A set home entry that answers null is final: no first scene then.
    s.createHomeScene = [&]() -> SceneWithPreload* {
        ++home;
        return nullptr;
    };
    s.homeScene();
    EXPECT_EQ(home, 1);
    EXPECT_EQ(first, 1);
}

TEST_F(GameServicesTest, TheApplicationsRecordIsCurrentWhileItLives) {
    GameServices& fallback = GameServices::current();
    {
        GameApp app;
        EXPECT_EQ(&GameServices::current(), &app.services());
    }
    EXPECT_EQ(&GameServices::current(), &fallback);
}

}  // namespace
