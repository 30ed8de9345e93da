#pragma once
// The result screen's grading, free of any drawing: the ten-question paper
// marked for a score, which medals a result earns and which comic it shows.
// Quick play, the result screen and the catalogue's medal counts share it.

#include <functional>
#include <vector>

#include "game/chart/GameDefine.h"

namespace game {

class GameResultGrading {
public:
    static constexpr int QUESTION_NUM = 10;
    static constexpr int MARK_CORRECT = 0;
    static constexpr int MARK_WRONG = 1;
    static constexpr int MARK_UNDECIDED = -1;

    struct S_ANSWER {
        int score = 0;
        int correctCount = 0;
        int marks[QUESTION_NUM] = {};
    };

    // The paper of a score 0..100; r() gives uniform values in [0, 1).
    static void calcAnswer(int score, S_ANSWER& answer, const std::function<double()>& r);
    static bool calcMedal(GameDefine::GAME_TYPE type, int previousBest, int resultState);
    // Medal levels shown, rising: 0 rainbow, 1 bronze, 2 silver, 3 gold.
    static std::vector<int> medalLevels(GameDefine::GAME_TYPE type, int previousBest,
                                        int resultState);
    static const char* medalFileName(int level);
    // The candidates of the manga for a score and result state.
    static std::vector<int> mangaCandidates(int score, int resultState);
};

}  // namespace game
