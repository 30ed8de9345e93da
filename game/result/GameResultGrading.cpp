/*
 * Turns a score and a result state into a marked ten-question paper, the medals earned and the
 * candidate comic numbers. The functions keep no state between calls, and chance enters only
 * through the generator handed to calcAnswer(). medalLevels() asks calcMedal() first and lists
 * levels only when something was earned.
 */
#include "game/result/GameResultGrading.h"

#include <algorithm>
#include <iterator>

namespace game {

using D = GameDefine;

void GameResultGrading::calcAnswer(int score, S_ANSWER& answer, const std::function<double()>& r) {
    score = std::clamp(score, 0, 100);
    answer.score = score;
    int correct = score / 10;
    // Division gives 0 for scores 1 to 9, yet any score above zero earns one correct answer; 57
    // gives 5.
    if (score >= 1 && score <= 9) {
        correct = 1;
    }
    answer.correctCount = correct;
    std::fill(std::begin(answer.marks), std::end(answer.marks), MARK_UNDECIDED);
    for (int i = 0; i < correct; ++i) {
        std::vector<int> open;
        for (int q = 0; q < QUESTION_NUM; ++q) {
            if (answer.marks[q] == MARK_UNDECIDED) {
                open.push_back(q);
            }
        }
        const double value = std::clamp(r(), 0.0, 1.0);
        // The cap matters when r() yields 1.0: with ten open questions 0.37 picks entry 3, while
        // 1.0 would give 10 and is held at 9.
        const size_t pick = std::min(open.size() - 1,
                                     static_cast<size_t>(value * static_cast<double>(open.size())));
        answer.marks[open[pick]] = MARK_CORRECT;
    }
    for (int& mark : answer.marks) {
        if (mark == MARK_UNDECIDED) {
            mark = MARK_WRONG;
        }
    }
}

bool GameResultGrading::calcMedal(D::GAME_TYPE type, int previousBest, int resultState) {
    if (previousBest >= resultState) {
        return false;
    }
    return type == D::GAME_TYPE_PLAY ? resultState > D::GAME_RESULT_PLAYED
                                     : resultState > D::GAME_RESULT_NONE;
}

std::vector<int> GameResultGrading::medalLevels(D::GAME_TYPE type, int previousBest,
                                                int resultState) {
    std::vector<int> levels;
    if (!calcMedal(type, previousBest, resultState)) {
        return levels;
    }
    if (type != D::GAME_TYPE_PLAY) {
        levels.push_back(0);
        return levels;
    }
    // Every level passed since the previous best is listed. A best of 1 and a result of 4 give
    // levels 1, 2 and 3; from 0, k = 1 is skipped because it carries no medal.
    for (int k = std::max(previousBest, 0) + 1; k <= resultState; ++k) {
        if (k - 1 >= 1) {
            levels.push_back(k - 1);
        }
    }
    return levels;
}

const char* GameResultGrading::medalFileName(int level) {
    static const char* const names[] = {"medal_rainbow.png", "medal_bronze.png", "medal_silver.png",
                                        "medal_gold.png"};
    return level >= 0 && level <= 3 ? names[level] : "";
}

std::vector<int> GameResultGrading::mangaCandidates(int score, int resultState) {
    if (score >= 100) {
        return {4};
    }
    switch (resultState) {
        case D::GAME_RESULT_NONE:
        case D::GAME_RESULT_PLAYED:
            return {1};
        case D::GAME_RESULT_CLEAR:
            return {2};
        case D::GAME_RESULT_FULL_COMBO:
            return {5, 6, 7};
        case D::GAME_RESULT_PURFECT:
            return {3};
        default:
            return {};
    }
}

}  // namespace game
