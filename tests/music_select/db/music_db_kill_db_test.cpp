// A process killed at any point while it merges a 10,000-song list and
// writes results leaves a database that opens, checks as intact, holds every
// result whose write was reported done, and holds one whole list or the
// other, never a mix.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "tests/music_select/db/db_fixture.h"

namespace {

using music_select::MusicDB;
using music_select::ParseMusicListJson;

constexpr int SONGS = 10000;

struct Written {
    int id;
    int difficulty;
    int score;
};

void killSelf(int) {
    kill(getpid(), SIGKILL);
}

// The child: merges the two lists in turn, with result writes between, and
// reports each write that returned true; a timer kills it with SIGKILL.
[[noreturn]] void work(const std::string& path, ParseMusicListJson* lists[2], int round,
                       long delayMicros, int reportFd) {
    signal(SIGALRM, killSelf);
    itimerval timer{};
    timer.it_value.tv_sec = delayMicros / 1000000;
    timer.it_value.tv_usec = delayMicros % 1000000;
    setitimer(ITIMER_REAL, &timer, nullptr);
    MusicDB db(path);
    int seq = 0;
    for (int merge = 0;; ++merge) {
        for (int k = 0; k < 10; ++k, ++seq) {
            // Scores only grow, so a later write never hides an earlier one.
            const Written w{1 + (seq * 7919) % SONGS, seq % 3, round * 1000000 + seq};
            if (db.updateGameResult(w.id, w.difficulty, seq % 5, w.score)) {
                // At most PIPE_BUF bytes: the record arrives whole or not at all.
                if (write(reportFd, &w, sizeof w) != static_cast<ssize_t>(sizeof w)) {
                    _exit(3);
                }
            }
        }
        ParseMusicListJson* list = lists[(round + merge) % 2];
        db.margeMusicGenre(list->musics, list->genres);
    }
}

class MusicDBKillTest : public db_test::DatabaseTest {};

TEST_F(MusicDBKillTest, KilledMidWriteLosesNothingThatWasReportedDone) {
    const std::string file = db()->getPath();
    ASSERT_FALSE(file.empty());
    ParseMusicListJson listA(1);
    ParseMusicListJson listB(1);
    parse(listA, db_test::songList(SONGS, "a"));
    parse(listB, db_test::songList(SONGS, "b", 1));
    ASSERT_TRUE(MusicDB(file).margeMusicGenre(listA.musics, listA.genres));
    ParseMusicListJson* lists[2] = {&listA, &listB};

    std::mt19937 rng(20261224);
    std::uniform_int_distribution<long> delay(1000, 300000);
    std::map<std::pair<int, int>, int> reported;  // best reported score per song and difficulty
    int kills = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const long delayMicros = delay(rng);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            work(file, lists, round, delayMicros, fds[1]);
        }
        close(fds[1]);
        Written w{};
        ssize_t n;
        while ((n = read(fds[0], &w, sizeof w)) == static_cast<ssize_t>(sizeof w) ||
               (n < 0 && errno == EINTR)) {
            if (n > 0) {
                int& best = reported[{w.id, w.difficulty}];
                best = std::max(best, w.score);
            }
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ++kills;

        EXPECT_EQ(query("pragma integrity_check"), "ok");
        // One whole list: every name from the same merge.
        const std::string fromA = query("select count(*) from musics where name like '% a'");
        EXPECT_TRUE(fromA == "0" || fromA == std::to_string(SONGS)) << fromA;
        EXPECT_EQ(query("select count(*) from genre_music"), std::to_string(SONGS));
        db_test::Catalogue c;
        EXPECT_TRUE(c.load(db()));
        EXPECT_EQ(c.musics.size(), static_cast<size_t>(SONGS));
        for (const auto* m : c.musics) {
            for (int d = 0; d < 3; ++d) {
                auto it = reported.find({m->id, d});
                if (it != reported.end()) {
                    ASSERT_GE(m->hi_score[d], it->second)
                        << "song " << m->id << " difficulty " << d;
                }
            }
        }
    }
    EXPECT_EQ(kills, 6);
    EXPECT_FALSE(reported.empty());
}

}  // namespace
