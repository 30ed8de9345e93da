#pragma once

#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace devserver {

// One song's best results of one user, as the combined values the game sends
// (tap result x 10 + play result), per difficulty easy, normal, hard.
struct SongStatus {
    int musicId = 0;
    int status[3] = {0, 0, 0};
};

struct PlayLog {
    long long contentId = 0;
    int isStart = 0;
    int type = 0;
    int level = 0;
    int storedValue = -1;  // -1 when the client sent none
};

struct GameResult {
    int contentId = 0;
    int level = 0;  // 1..3
    int status = 0;
    int score = 0;
    int type = 0;
    std::string deviceName;
};

// The server's state in one SQLite file: users by device id, access and play
// logs, results, and the best result per user, song and difficulty. Every
// operation takes the one lock, so the connection threads may share it.
class Store {
public:
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store();

    bool open(const std::string& path, std::string& error);

    // The user of a device, created the first time the device is seen.
    bool userForDevice(const std::string& udid, std::string& userId);
    bool userExists(const std::string& userId);
    bool logAccess(const std::string& userId, const std::string& deviceName, const std::string& os,
                   const std::string& appVersion);
    bool logPlay(const std::string& userId, const PlayLog& log);
    // Stores the result and raises the best values it beats.
    bool addResult(const std::string& userId, const GameResult& result);
    // Raises the best values from a client's list (one transaction).
    bool mergeStatus(const std::string& userId, const std::vector<SongStatus>& list);
    // Every song with a stored best value, in ascending song id.
    bool statusOf(const std::string& userId, std::vector<SongStatus>& out);

    // Row counts for tests and the log: "users", "access_log", "play_log", "results".
    long long count(const std::string& table);

private:
    bool exec(const char* sql);
    bool raise(long long user, int musicId, int difficulty, int value);

    sqlite3* db_ = nullptr;
    std::recursive_mutex lock_;
};

// Splits a combined value into its tap and play results; false when either
// lies outside 0..4.
bool splitStatus(long long value, int& tap, int& play);

}  // namespace devserver
