#pragma once
// Best results kept in memory, for tests of the game that do not need the
// database on disk. The harness installs one in the default services record
// before every test.

#include <algorithm>
#include <map>
#include <utility>

#include "app/services/GameServices.h"

namespace tapband_test {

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
        best.playScore = std::max(score, best.playScore);
        best.playResult = std::max(state, best.playResult);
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

}  // namespace tapband_test
