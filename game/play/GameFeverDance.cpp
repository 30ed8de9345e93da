/*
 * Animates the three fever figures of one or two sides, one frame per update call. For each side
 * update first turns a pending tap into a run, then lets the current state choose a step function,
 * which poses the figures through the pointers in Frame and keeps timers, jump phases and
 * positions in states_. Standing becomes a song dance once the fever is reached; that dance runs
 * out into standing, swaying or marching, and a run ends in standing. setHome belongs before the
 * first update, because dances swing around home and runs stop there.
 */
#include "game/play/GameFeverDance.h"

#include <algorithm>

namespace game {

namespace {
float clamp01(float x) {
    return std::clamp(x, 0.f, 1.f);
}

// One figure's turn of a looping dance: while looping it keeps moving and its
// timer wraps at cycle; otherwise it finishes the cycle it is in and stops.
// False for a figure that is not moving (nothing to animate this frame).
bool advanceDanceCycle(GameFeverDance::S_FEVER_CHARA& c, bool looping, float dt, float cycle) {
    if (looping) {
        c.jumping = c.moving = true;
    } else {
        c.jumping = false;
        if (!c.moving) {
            return false;
        }
    }
    c.timer += dt;
    // With a cycle of 1.5, a timer of 1.49 plus a dt of 0.03 wraps to 0.02, so the overshoot is
    // kept and the dance does not drift against dt. One cycle at most is taken off per call.
    if (c.timer > cycle) {
        if (looping) {
            c.timer -= cycle;
        } else {
            // The frame that stops the figure still returns true with timer 0, so the caller
            // places it in its start position once more; from the next frame on the result is
            // false.
            c.timer = 0.f;
            c.moving = false;
        }
    }
    return true;
}
}  // namespace

void GameFeverDance::setHome(int side, int figure, const engine::Vec2& home) {
    if (side >= 0 && side < GameDefine::PLAY_SIDE_NUM && figure >= 0 && figure < FIGURES) {
        states_[side].figures[figure].home = home;
        // The position is set too because a tap while standing starts a run from the stored
        // position, without asking the figure where it is.
        states_[side].figures[figure].position = home;
    }
}

// Changes the state and frees the side's figures for their own beat animation. The figures' own
// timers and phases stay as they are; a dance that ran out has already set the timers to 0.
void GameFeverDance::endDance(S_FEVER_STATE& st, int next, Frame& frame, int side) {
    st.state = next;
    st.timer = 0.f;
    for (GameFeverFigure* f : frame.figures[side]) {
        if (f) {
            f->setFigureBusy(false);
        }
    }
}

void GameFeverDance::update(float dt, Frame& frame) {
    const int sides = frame.twoPlayer ? 2 : 1;
    for (int side = 0; side < sides; ++side) {
        S_FEVER_STATE& st = states_[side];
        if (frame.tapped && frame.tapped[side]) {
            // Cleared even when a run is already under way, so that a tap during a run is dropped
            // and does not start another one afterwards.
            frame.tapped[side] = false;
            if (st.state != STATE_RUN_LEFT && st.state != STATE_RUN_RIGHT) {
                if (frame.twoPlayer) {
                    st.state = STATE_RUN_LEFT;
                } else {
                    // Without a random source r is 0 and the run goes left; 0.5 itself already
                    // goes right.
                    const float r = frame.random ? frame.random() : 0.f;
                    st.state = r < 0.5f ? STATE_RUN_LEFT : STATE_RUN_RIGHT;
                }
                st.timer = 0.f;
                // All figures jump at once, but only the leading one starts to move. jumpPhase is
                // kept, so a jump in progress continues without a jerk.
                for (S_FEVER_CHARA& c : st.figures) {
                    c.wrapped = false;
                    c.jumping = true;
                    c.moving = false;
                }
                // Figure 0 leads to the left and figure 2 to the right; stepRun starts the others
                // as the gap to their neighbour opens.
                st.figures[st.state == STATE_RUN_LEFT ? 0 : 2].moving = true;
                if (frame.runSound) {
                    frame.runSound();
                }
            }
        }
        switch (st.state) {
            case STATE_STAND:
                if (frame.feverReached) {
                    st.timer = 0.f;
                    // This also happens after the song has ended. No figure is moving then, so the
                    // next frame finds the dance already over and passes on to swaying or
                    // marching.
                    st.state = frame.twoPlayer ? STATE_DANCE_2P : STATE_DANCE;
                    for (int i = 0; i < FIGURES; ++i) {
                        S_FEVER_CHARA& c = st.figures[i];
                        if (GameFeverFigure* f = frame.figures[side][i]) {
                            c.position = f->getFigurePosition();
                        }
                        c.wrapped = false;
                        c.timer = 0.f;
                        c.jumpPhase = 0.f;
                        c.jumping = false;
                        c.moving = false;
                    }
                }
                break;
            case STATE_DANCE:
            case STATE_DANCE_2P:
                stepSongDance(st, dt, frame, side);
                break;
            case STATE_SWAY:
                stepSway(st, dt, frame, side);
                break;
            case STATE_RUN_LEFT:
            case STATE_RUN_RIGHT:
                stepRun(st, dt, frame, side);
                break;
            case STATE_MARCH:
                stepMarch(st, dt, frame, side);
                break;
            default:
                break;
        }
    }
}

// One player: a 1.5 s cycle in which the outer figures swing out and back while all three jump
// once per half. Two players: a 1.6 s cycle on the spot, the middle figure jumping in the first
// half and the outer ones in the second.
void GameFeverDance::stepSongDance(S_FEVER_STATE& st, float dt, Frame& frame, int side) {
    const bool oneP = st.state == STATE_DANCE;
    const float cycle = oneP ? 1.5f : 1.6f;
    const float half = cycle / 2.f;
    const float w = frame.layerSize.width;
    bool anyActive = false;
    for (int i = 0; i < FIGURES; ++i) {
        GameFeverFigure* f = frame.figures[side][i];
        if (!f) {
            continue;
        }
        S_FEVER_CHARA& c = st.figures[i];
        if (!advanceDanceCycle(c, frame.feverReached && frame.playing, dt, cycle)) {
            continue;
        }
        anyActive = true;
        if (oneP) {
            float move = 0.f;
            float jump = 0.f;
            if (c.timer < half) {
                // LEG_SCALE completes the move after 90% of the half and the clamp holds it for
                // the rest: with a half of 0.75 s, a timer of 0.3375 gives 0.5 and anything from
                // 0.675 gives 1.
                move = jump = clamp01((c.timer / half) * LEG_SCALE);
            } else {
                const float b = ((c.timer - half) / half) * LEG_SCALE;
                move = clamp01(1.f - b);
                jump = clamp01(b);
            }
            const engine::Vec2 place = c.home;
            engine::Vec2 swing = place;
            if (i == 0) {
                // On a layer 960 wide the outer figures swing 80 outwards; the middle one keeps
                // swing equal to home and jumps in place.
                swing.x -= w / 12.f;
            } else if (i == 2) {
                swing.x += w / 12.f;
            }
            c.position = engine::Vec2(place.x + move * (swing.x - place.x),
                                      place.y + move * (swing.y - place.y));
            f->setFigurePosition(c.position);
            // A figure that stopped in this frame gets no further pose, since posing would mark it
            // busy again.
            if (c.moving) {
                f->onJumpAction(jump);
                c.jumpPhase = jump;
            }
        } else {
            const bool firstHalf = c.timer < half;
            const float a = clamp01(firstHalf ? c.timer / half : (c.timer - half) / half);
            const bool jumps = firstHalf ? i == 1 : i != 1;
            if (jumps) {
                f->onJumpAction(a);
                c.jumpPhase = a;
            } else {
                f->setFigureBusy(false);
                c.jumpPhase = 0.f;
            }
        }
    }
    // The state changes only after the last figure has finished its cycle. One player sways if the
    // song is over with the fever still reached; two players march after the song whatever the
    // fever says.
    if (!anyActive) {
        if (oneP) {
            endDance(st, !frame.playing && frame.feverReached ? STATE_SWAY : STATE_STAND, frame,
                     side);
        } else {
            endDance(st, !frame.playing ? STATE_MARCH : STATE_STAND, frame, side);
        }
    }
}

void GameFeverDance::stepSway(S_FEVER_STATE& st, float dt, Frame& frame, int side) {
    constexpr float LEG = 0.8f;
    constexpr float CYCLE = 3.2f;
    const float reach = frame.layerSize.width / 6.f;
    bool anyMoving = false;
    for (int i = 0; i < FIGURES; ++i) {
        GameFeverFigure* f = frame.figures[side][i];
        if (!f) {
            continue;
        }
        S_FEVER_CHARA& c = st.figures[i];
        if (!advanceDanceCycle(c, frame.feverReached, dt, CYCLE)) {
            continue;
        }
        anyMoving = true;
        // Four legs of 0.8 s: left, back, right, back. A timer of exactly 3.2 does not wrap and
        // would give leg 4, hence the clamp. At 2.0 the leg is 2 and a is 0.4 / 0.8 / 0.9, about
        // 0.56, on the way to the right.
        const int leg = std::clamp(static_cast<int>(c.timer / LEG), 0, 3);
        const float a = clamp01(((c.timer - static_cast<float>(leg) * LEG) / LEG) * LEG_SCALE);
        const float x0 = c.home.x;
        const float froms[4] = {x0, x0 - reach, x0, x0 + reach};
        const float tos[4] = {x0 - reach, x0, x0 + reach, x0};
        c.position = engine::Vec2(froms[leg] + a * (tos[leg] - froms[leg]), c.home.y);
        f->setFigurePosition(c.position);
        if (c.moving) {
            f->onJumpAction(a);
            c.jumpPhase = a;
        } else {
            c.jumpPhase = 0.f;
        }
    }
    if (!anyMoving) {
        endDance(st, STATE_STAND, frame, side);
    }
}

void GameFeverDance::stepRun(S_FEVER_STATE& st, float dt, Frame& frame, int side) {
    const bool left = st.state == STATE_RUN_LEFT;
    const float width = frame.layerSize.width;
    bool anyMoved = false;
    bool jumpsOver = true;    // left: every jumping figure's phase is above 1
    bool jumpsPassed = true;  // right: every jumping figure passed 1 in this frame
    // Reads the live flags: figures earlier in the loop have already moved this frame, later ones
    // have not.
    auto anyMoving = [&] {
        for (int i = 0; i < FIGURES; ++i) {
            if (frame.figures[side][i] && st.figures[i].moving) {
                return true;
            }
        }
        return false;
    };
    for (int i = 0; i < FIGURES; ++i) {
        GameFeverFigure* f = frame.figures[side][i];
        if (!f) {
            continue;
        }
        S_FEVER_CHARA& c = st.figures[i];
        const float w = f->getFigureWidth();
        // A third of the full lap, so the three figures spread evenly: width 960 and w 150 give
        // 370. Neighbouring homes must not lie further apart than this, or a figure at home would
        // be started again each frame and the run would not end.
        const float gap = (width + w) / 3.f;
        if (left && i > 0 && frame.figures[side][i - 1] &&
            c.position.x - st.figures[i - 1].position.x > gap) {
            c.moving = true;
        }
        if (!left && i < FIGURES - 1 && frame.figures[side][i + 1] &&
            st.figures[i + 1].position.x - c.position.x > gap) {
            c.moving = true;
        }
        if (c.moving) {
            anyMoved = true;
            if (left) {
                c.position.x -= RUN_SPEED * dt;
                // The figure leaves fully before it reappears: with w 150 and width 960 it goes
                // out at -75 and comes back in at 1035. wrapped is needed for the stop below, as a
                // figure starting at home is past it after one step.
                if (c.position.x < -w / 2.f) {
                    c.position.x += width + w;
                    c.wrapped = true;
                }
                if (c.wrapped && c.position.x < c.home.x) {
                    c.position.x = c.home.x;
                    c.moving = false;
                }
            } else {
                c.position.x += RUN_SPEED * dt;
                if (c.position.x > width + w / 2.f) {
                    c.position.x -= width + w;
                    c.wrapped = true;
                }
                if (c.wrapped && c.position.x > c.home.x) {
                    c.position.x = c.home.x;
                    c.moving = false;
                }
            }
            f->setFigurePosition(c.position);
        }
        if (c.jumping) {
            c.jumpPhase += dt / RUN_JUMP_TIME;
            bool passed = false;
            bool over = false;
            if (c.jumpPhase > 1.f) {
                // Running left, once nobody moves, the phase stays above 1 and the figure is
                // released, so figures can finish one by one. Running right, the phase keeps
                // wrapping, and the end needs all jumping figures to pass 1 in the same frame,
                // which relies on their phases being in step.
                if (left && !anyMoving()) {
                    over = true;
                    f->setFigureBusy(false);
                } else {
                    c.jumpPhase -= 1.f;
                    passed = true;
                }
            }
            // Posing a figure that was just released would mark it busy again.
            if (!over) {
                f->onJumpAction(clamp01(c.jumpPhase));
            }
            jumpsOver = jumpsOver && c.jumpPhase > 1.f;
            jumpsPassed = jumpsPassed && passed;
        } else {
            f->setFigureBusy(false);
        }
    }
    if (!anyMoved && (left ? jumpsOver : jumpsPassed)) {
        endDance(st, STATE_STAND, frame, side);
    }
}

// Jumps every 0.8 s while moving right at a constant speed, with no wrap and no end of its own; a
// tap, handled in update, is what leads out of this state.
void GameFeverDance::stepMarch(S_FEVER_STATE& st, float dt, Frame& frame, int side) {
    for (int i = 0; i < FIGURES; ++i) {
        GameFeverFigure* f = frame.figures[side][i];
        if (!f) {
            continue;
        }
        S_FEVER_CHARA& c = st.figures[i];
        c.jumping = c.moving = true;
        c.timer += dt;
        if (c.timer > 0.8f) {
            c.timer -= 0.8f;
        }
        const float a = clamp01(c.timer / 0.8f);
        f->onJumpAction(a);
        c.jumpPhase = a;
        c.position.x += MARCH_SPEED * dt;
        f->setFigurePosition(c.position);
    }
}

}  // namespace game
