#pragma once
// The band's fever dance: once the score reaches the fever mark the three
// band figures of each side dance with the song, celebrate after it, and run
// across the screen when one of them is tapped. Driven by the music clock
// (dt is the music-time advance of the frame). Main thread only.

#include <functional>

#include "engine/base/types.h"
#include "game/chart/GameDefine.h"

namespace game {

// What the dance needs of a band figure (a beat character).
class GameFeverFigure {
public:
    virtual ~GameFeverFigure() = default;
    virtual engine::Vec2 getFigurePosition() const = 0;
    virtual void setFigurePosition(const engine::Vec2& position) = 0;
    // Unscaled content width.
    virtual float getFigureWidth() const = 0;
    // Poses the figure at this point of a jump, 0..1 (marks it busy).
    virtual void onJumpAction(float amount) = 0;
    // Busy figures skip their own beat animation and taps.
    virtual void setFigureBusy(bool busy) = 0;
};

class GameFeverDance {
public:
    static constexpr float RUN_SPEED = 400.f;
    static constexpr float MARCH_SPEED = 300.f;
    static constexpr float RUN_JUMP_TIME = 0.9f;
    static constexpr float LEG_SCALE = 1.f / 0.9f;
    static constexpr int FIGURES = 3;

    enum STATE : int {
        STATE_STAND = 0,
        STATE_SWAY = 1,
        STATE_DANCE_2P = 2,
        STATE_DANCE = 3,
        STATE_RUN_LEFT = 5,
        STATE_RUN_RIGHT = 6,
        STATE_MARCH = 8,
    };

    struct S_FEVER_CHARA {
        bool jumping = false;
        bool moving = false;
        float timer = 0.f;
        float jumpPhase = 0.f;
        engine::Vec2 position;
        engine::Vec2 home;
        bool wrapped = false;
    };

    struct S_FEVER_STATE {
        int state = STATE_STAND;
        float timer = 0.f;
        S_FEVER_CHARA figures[FIGURES];
    };

    // The world of one frame.
    struct Frame {
        bool twoPlayer = false;
        bool feverReached = false;
        bool playing = true;     // the song is in progress
        engine::Size layerSize;  // W x H
        // figures[side][i]; null where a figure does not exist.
        GameFeverFigure* figures[GameDefine::PLAY_SIDE_NUM][FIGURES] = {};
        // feverCharacterShown of each side: read and cleared.
        bool* tapped = nullptr;
        std::function<float()> random;   // [0, 1)
        std::function<void()> runSound;  // the fever character's effect
    };

    void setHome(int side, int figure, const engine::Vec2& home);
    void update(float dt, Frame& frame);
    const S_FEVER_STATE& getState(int side) const { return states_[side]; }

private:
    void endDance(S_FEVER_STATE& st, int next, Frame& frame, int side);
    void stepSongDance(S_FEVER_STATE& st, float dt, Frame& frame, int side);
    void stepSway(S_FEVER_STATE& st, float dt, Frame& frame, int side);
    void stepRun(S_FEVER_STATE& st, float dt, Frame& frame, int side);
    void stepMarch(S_FEVER_STATE& st, float dt, Frame& frame, int side);

    S_FEVER_STATE states_[GameDefine::PLAY_SIDE_NUM];
};

}  // namespace game
