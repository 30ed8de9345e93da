// The chosen play mode survives a restart through the key-value store, a
// repeated or unknown choice changes nothing and tells nobody, and the player
// count is kept for this run only.

#include <gtest/gtest.h>

#include "engine/platform/user_default.h"
#include "music_select/select/MusicSelectStatus.h"

namespace {

using music_select::MusicSelectStatus;

class Listener : public engine::Ref {
public:
    int calls = 0;
    int onChange(MusicSelectStatus*, MusicSelectStatus::NOTIFICATION_TYPE) {
        ++calls;
        return 0;
    }
};

TEST(MusicSelectStatusTest, GameTypeIsStoredAndNotifiedOnlyWhenItChanges) {
    MusicSelectStatus* status = MusicSelectStatus::getInstance();
    EXPECT_EQ(status->getGameType(), MusicSelectStatus::GAME_TYPE_NONE);

    Listener listener;
    status->addObserver(&listener, static_cast<MusicSelectStatus::Callback>(&Listener::onChange));
    status->setGameType(1);
    status->setGameType(1);
    status->setGameType(7);
    status->setGameType(-1);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(status->getGameType(), 1);
    status->deleteObserver(&listener);

    // A new process reads the stored mode back.
    MusicSelectStatus::reset();
    EXPECT_EQ(MusicSelectStatus::getInstance()->getGameType(), 1);
}

TEST(MusicSelectStatusTest, DamagedStoredModeReadsAsNotChosen) {
    engine::UserDefault::getInstance()->setIntegerForKey("kUD_GAME_TYPE", 5);
    MusicSelectStatus::reset();
    EXPECT_EQ(MusicSelectStatus::getInstance()->getGameType(), MusicSelectStatus::GAME_TYPE_NONE);
}

TEST(MusicSelectStatusTest, PlayerTypeTakesOnlyOneOrTwoPlayers) {
    MusicSelectStatus* status = MusicSelectStatus::getInstance();
    status->setPlayerType(1);
    status->setPlayerType(2);
    EXPECT_EQ(status->getPlayerType(), 1);
    MusicSelectStatus::reset();
    EXPECT_EQ(MusicSelectStatus::getInstance()->getPlayerType(), 0);
}

}  // namespace
