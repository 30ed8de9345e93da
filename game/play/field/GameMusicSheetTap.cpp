// Tap mode of the music sheet: free tapping with random judgements, the idle
// pulse, the merged bonus pad and the tutorial hand.

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "draw/OffscreenTextureNode.h"
#include "draw/RectDraw.h"
#include "draw/RoundRectLayer.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/sprites/sprite.h"
#include "game/chart/GameMusicDataScore.h"
#include "game/play/field/GameMusicSheet.h"
#include "game/play/field/GamePanel.h"
#include "util/Random.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace game {

using namespace engine;
using D = GameDefine;

namespace {

// Runs the pads when no chart is being judged. The build methods create the plate, note times,
// bonus nodes and hand, and updateNoteTap then drives everything once per frame. Each frame it
// moves the note cursor to the music time, turns touches into judged records through tapJudge, and
// redraws every pad from its GameStatus record. updateBonus runs last because it compares the
// colours that redraw has just settled. The padLit_ flags link the two halves: a bonus sets them
// all, and judging a pad clears its own.
constexpr float kTwoPi = 6.2831853071795864769f;

int randomColor() {
    return util::Random::getInstance()->nextInt(2);
}

// Picks only from the three successful results, so free tapping cannot produce a miss. The index
// passed to nextInt must stay in step with the array length.
D::NOTE_RESULT randomResult() {
    static const D::NOTE_RESULT kResults[3] = {D::NOTE_RESULT_VERY_GOOD, D::NOTE_RESULT_GOOD,
                                               D::NOTE_RESULT_OK};
    return kResults[util::Random::getInstance()->nextInt(3)];
}

// Any result other than the first two maps to the OK panel, which is enough here because
// randomResult supplies only three values.
int resultPanelType(D::NOTE_RESULT r) {
    return r == D::NOTE_RESULT_VERY_GOOD ? GamePanel::PANEL_TYPE_VERY_GOOD
           : r == D::NOTE_RESULT_GOOD    ? GamePanel::PANEL_TYPE_GOOD
                                         : GamePanel::PANEL_TYPE_OK;
}

}  // namespace

// Maps two beats onto eight steps that fall from frame 15 to 11 and climb back. Beat 2.5 gives
// phase 0.25, index 2 and frame 13; beat -0.5 gives phase 0.75, index 6 and also frame 13, so the
// pulse runs on smoothly through the lead-in before beat zero.
int GameMusicSheet::idleFrame(float beat) {
    static const int kFrames[8] = {15, 14, 13, 12, 11, 12, 13, 14};
    float phase = beat >= 0.f ? std::fmod(beat, 2.f) / 2.f : 1.f - std::fmod(-beat, 2.f) / 2.f;
    // An exact negative multiple of two, such as -2, yields phase 1 and must wrap to 0. The
    // negated test also catches NaN, which would fail a plain range comparison and make the
    // integer cast undefined.
    if (!(phase >= 0.f && phase < 1.f)) {
        phase = 0.f;
    }
    return kFrames[std::clamp(static_cast<int>(phase * 8.f), 0, 7)];
}

void GameMusicSheet::buildTapMode() {
    GameStatus* gs = GameStatus::getInstance();
    const float width = contentSize_.width;
    const Vec2 centre(width / 2.f, width / 2.f);
    if (draw::RoundRectLayer* plate = draw::RoundRectLayer::create()) {
        const float tap = getTapSize();
        plate->setContentSize(Size(tap, tap));
        plate->setCornerSize(padSize_ / 10.f);
        plate->setOpacity(191);
        plate->setPosition(centre);
        addChild(plate, Z_PLATE, TAG_PLATE);
    }
    // Times are worked out once from the beats so that the per-frame cursor only compares floats.
    // The cursor stops at the first later time, so the notes need to be in ascending order.
    if (GameMusicDataScore* s = score()) {
        tapNoteTimes_.reserve(s->notes.size());
        for (const auto& note : s->notes) {
            tapNoteTimes_.push_back(s->getTime(note->beat));
        }
    }
    const bool single = getPadCount() == 1;
    if (!single) {
        buildBonus();
    }
    if (gs->tutorial) {
        hand_ = util::UI_Macro::createSprite("handpoint.png");
        // An empty sprite stands in when the image gives none, so the setup below and updateHand
        // still have a node to move.
        if (!hand_) {
            hand_ = Sprite::create();
        }
        hand_->setScale(1.5f);
        hand_->setRotation(90.f);
        hand_->setPosition(centre);
        addChild(hand_, Z_HAND, TAG_HAND);
        if (single) {
            // The four moves cancel out (+15, -15, +15, -15 in x), so the endless 1.5 second loop
            // does not drift away from the centre.
            hand_->runAction(RepeatForever::create(Sequence::create(
                {MoveBy::create(0.4f, Vec2(15.f, -15.f)), DelayTime::create(0.5f),
                 MoveBy::create(0.2f, Vec2(-15.f, 15.f)), MoveBy::create(0.2f, Vec2(15.f, -15.f)),
                 MoveBy::create(0.2f, Vec2(-15.f, 15.f))})));
        } else {
            hand_->setVisible(false);
        }
    }
}

void GameMusicSheet::buildBonus() {
    const Size win = Director::getInstance()->getWinSize();
    bonusNode_ = draw::OffscreenTextureNode::create(
        static_cast<int>(win.width), static_cast<int>(win.height), PixelFormat::RGBA4444);
    if (!bonusNode_) {
        return;  // no merged pad: the bonus still lights and plays, pads stay separate
    }
    bonusNode_->setClearFlags(GL_COLOR_BUFFER_BIT);
    bonusNode_->setAutoDraw(false);
    bonusNode_->setVisible(false);
    addChild(bonusNode_, Z_BONUS_NODE, TAG_BONUS_NODE);

    const int n = columns_;
    // The merged pad spans from the outer edge of the first pad to that of the last. With cell
    // 100, pad size 90 and n = 4, big is 10 * 3 + 90 * 4 = 390. Only columns_ is used, so the
    // layout relies on a square grid.
    const float cell = getTapSize() / static_cast<float>(n);
    const float big =
        (cell - padSize_) * static_cast<float>(n - 1) + padSize_ * static_cast<float>(n);
    bonusPad_ = GamePanel::create(panelSetId_, big);
    if (bonusPad_) {
        bonusNode_->addChild(bonusPad_, 0, TAG_BONUS_PAD);
    }
    const float thickness = (cell - padSize_) / 2.f;
    // There are n - 1 gaps in each direction. Even entries are vertical strips and odd ones
    // horizontal, and updateBonus positions them by that same parity, so the order must not
    // change.
    for (int k = 0; k < 2 * (n - 1); ++k) {
        if (draw::RectDraw* line = draw::RectDraw::create()) {
            line->subtract = true;
            line->setContentSize(k % 2 == 0 ? Size(thickness, big) : Size(big, thickness));
            bonusNode_->addChild(line, 1);
            bonusLines_.push_back(line);
        }
    }
    for (int pad = 0; pad < getPadCount(); ++pad) {
        if (draw::RectDraw* square = draw::RectDraw::create()) {
            square->subtract = true;
            // The extra thickness reaches a quarter of the gap beyond each pad edge, which is
            // exactly where the strip centred in the gap begins. With a gap of 10, the strip is 5
            // wide and the square extends 2.5 per side.
            square->setContentSize(Size(padSize_ + thickness, padSize_ + thickness));
            square->setVisible(false);
            bonusNode_->addChild(square, 2, TAG_PAD + pad);
            bonusSquares_[pad] = square;
        }
    }
    bonusSprite_ = Sprite::createWithTexture(bonusNode_->getTexture());
    if (bonusSprite_) {
        // Offscreen textures have their origin at the bottom, so the image is flipped upright. The
        // blend function treats its colours as already multiplied by alpha.
        bonusSprite_->setFlipY(true);
        bonusSprite_->setBlendFunc(BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
        bonusSprite_->setAnchorPoint(Vec2());
        bonusSprite_->setVisible(false);
        addChild(bonusSprite_, Z_BONUS_SPRITE, TAG_BONUS_SPRITE);
    }
}

// Moves the hand along a spiral, out to 80% of the half width and back, at 50 units and one full
// turn per second. A single pad is skipped because its hand runs its own looping action.
void GameMusicSheet::updateHand(float dt) {
    if (!hand_ || getPadCount() <= 1) {
        return;
    }
    const Vec2 centre(contentSize_.width / 2.f, contentSize_.height / 2.f);
    // During the lead-in the hand stays hidden at the centre. Radius and angle are left untouched,
    // so movement continues from their current values once the music time reaches zero.
    if (GameStatus::getInstance()->getMusicTime() < 0.f) {
        hand_->setVisible(false);
        hand_->setPosition(centre);
        return;
    }
    hand_->setVisible(true);
    const float maxRadius = 0.8f * contentSize_.width / 2.f;
    if (!handInward_) {
        handRadius_ += 50.f * dt;
        if (handRadius_ >= maxRadius) {
            handRadius_ = maxRadius;
            handInward_ = true;
        }
    } else {
        handRadius_ -= 50.f * dt;
        if (handRadius_ <= 0.f) {
            handRadius_ = 0.f;
            handInward_ = false;
        }
    }
    handAngle_ = std::fmod(handAngle_ + 2.f * dt * (kTwoPi / 2.f), kTwoPi);
    hand_->setPosition(
        centre + Vec2(handRadius_ * std::cos(handAngle_), handRadius_ * std::sin(handAngle_)));
}

// Gives a pad a random result at music time t and uncovers it if a bonus was hiding it. The light
// is cleared before the record check, so a bonus can end even if a pad has no record.
void GameMusicSheet::tapJudge(int pad, float t) {
    padLit_[pad] = false;
    GameStatus::S_NOTE_STATE* record = GameStatus::getInstance()->getNote(pad);
    if (!record) {
        return;
    }
    record->result = randomResult();
    // A first touch keeps the colour the pad was showing. Touching again while a result is still
    // playing draws a new colour and restarts the animation.
    if (record->judged) {
        record->side = randomColor();
    }
    record->judged = true;
    record->judgeTime = t;
}

void GameMusicSheet::updateNoteTap(float dt) {
    GameStatus* gs = GameStatus::getInstance();
    GameMusicDataScore* s = score();
    const float t = gs->getMusicTime();
    const float beat = gs->getMusicBeatFromStart();
    const int pads = getPadCount();
    const int notes = static_cast<int>(tapNoteTimes_.size());

    updateHand(dt);

    if (!gs->timingSetting) {
        // Passes over every note already due without sounding it; a touch then plays the latest
        // one. With note times 1.0, 1.5 and 2.0 and t = 1.6, the cursor rests on index 1. It never
        // moves back.
        while (noteCursor_ + 1 < notes &&
               tapNoteTimes_[static_cast<size_t>(noteCursor_ + 1)] <= t) {
            ++noteCursor_;
        }
        // Touches are ignored until the beat is past zero.
        if (beat > 0.f) {
            for (int pad = 0; pad < pads; ++pad) {
                if (!gs->getTapNow(pad)) {
                    continue;
                }
                tapJudge(pad, t);
                if (noteCursor_ >= 0) {
                    // Before the first melody note there is nothing for the cursor to play, so a
                    // random rhythm sound is used instead. The emptiness check keeps nextInt from
                    // being given a zero range.
                    playNoteSound(noteCursor_);
                } else if (s && !s->rhythmSounds.empty()) {
                    const GameMusicDataSound* sound =
                        s->rhythmSounds[static_cast<size_t>(util::Random::getInstance()->nextInt(
                            static_cast<int>(s->rhythmSounds.size())))];
                    std::string file;
                    if (gs->getInstrumentFileName(file, sound->soundType, sound->soundNumber)) {
                        util::SoundManager::getInstance()->playSE(file);
                    }
                }
            }
        }
    } else {
        // In timing setting the notes play themselves and touches are not read. Every note passed
        // in this frame sounds and judges all pads, so several can fire after a long frame.
        while (noteCursor_ + 1 < notes &&
               tapNoteTimes_[static_cast<size_t>(noteCursor_ + 1)] <= t) {
            ++noteCursor_;
            playNoteSound(noteCursor_);
            for (int pad = 0; pad < pads; ++pad) {
                tapJudge(pad, t);
            }
        }
    }

    const int idle = idleFrame(beat);
    int z = Z_PAD;
    // Rows are walked from last to first with rising z, so pads in row 0 are drawn in front. This
    // also resets the order each frame.
    for (int r = rows_ - 1; r >= 0; --r) {
        for (int c = 0; c < columns_; ++c) {
            const int pad = c + columns_ * r;
            setPadZ(pad, z++);
            GamePanel* panel = panels_[pad];
            panel->setVisible(!padLit_[pad]);
            GameStatus::S_NOTE_STATE* record = gs->getNote(pad);
            if (!record) {
                continue;
            }
            // An expired result clears the colour, and the next check draws a new one at once, so
            // the pad returns to its idle note within this same frame and never reaches the panel
            // with side -1.
            if (record->judged && t - record->judgeTime >= NOTE_RESULT_ANIMATION_DURATION) {
                record->judged = false;
                record->side = -1;
            }
            if (record->side == -1) {
                record->side = randomColor();
            }
            if (record->judged) {
                // Spreads the frames evenly over the 0.53 seconds, so 0.265 seconds in is the
                // halfway frame. The clamp keeps the index in range if the music time falls behind
                // judgeTime.
                const int frame = std::clamp(
                    static_cast<int>((t - record->judgeTime) / NOTE_RESULT_ANIMATION_DURATION *
                                     GamePanel::NOTE_ANIMATION_NUM_RESULT),
                    0, GamePanel::NOTE_ANIMATION_NUM_RESULT - 1);
                panel->updateView(resultPanelType(record->result), record->side, frame, false);
            } else {
                panel->updateView(GamePanel::PANEL_TYPE_NOTE, record->side, idle, false);
            }
        }
    }

    if (pads > 1 && !gs->timingSetting) {
        updateBonus(t, idle);
    }
}

// Starts a bonus when all pads match, keeps the merged picture up to date, and ends it once every
// pad has been judged. No new match is looked for while one is active.
void GameMusicSheet::updateBonus(float /*t*/, int idle) {
    GameStatus* gs = GameStatus::getInstance();
    const int pads = getPadCount();
    if (!bonusActive_) {
        // Pad 0 sets the colour to match. A missing record or an unset side gives a negative value
        // and rules the bonus out, as does any pad still showing a result.
        const int color = gs->getNote(0) ? gs->getNote(0)->side : -1;
        bool same = color >= 0;
        for (int pad = 0; pad < pads && same; ++pad) {
            const GameStatus::S_NOTE_STATE* record = gs->getNote(pad);
            same = record && record->side == color && !record->judged;
        }
        if (same) {
            bonusActive_ = true;
            bonusColor_ = color;
            util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_TAP_BONUS);
            std::fill(padLit_, padLit_ + pads, true);
            // The redraw earlier in this frame made these panels visible, so they are hidden here
            // rather than showing for one more frame beneath the merged pad.
            for (int pad = 0; pad < pads; ++pad) {
                panels_[pad]->setVisible(false);
            }
        }
    }
    if (!bonusActive_) {
        return;
    }
    const bool anyLit = std::any_of(padLit_, padLit_ + pads, [](bool lit) { return lit; });
    if (!anyLit) {
        bonusActive_ = false;
        if (bonusNode_) {
            bonusNode_->setAutoDraw(false);
            bonusNode_->setVisible(false);
        }
        if (bonusSprite_) {
            bonusSprite_->setVisible(false);
        }
        return;
    }
    if (!bonusNode_) {
        return;
    }
    bonusNode_->setAutoDraw(true);
    bonusNode_->setVisible(true);
    // The node renders in window space: place its contents over the grid.
    const Vec2 centre =
        convertToWorldSpace(Vec2(contentSize_.width / 2.f, contentSize_.height / 2.f));
    if (bonusPad_) {
        bonusPad_->setPosition(centre);
        bonusPad_->updateView(GamePanel::PANEL_TYPE_NOTE, bonusColor_, idle, false);
    }
    const int n = columns_;
    const float cell = getTapSize() / static_cast<float>(n);
    const float big =
        (cell - padSize_) * static_cast<float>(n - 1) + padSize_ * static_cast<float>(n);
    const float thickness = (cell - padSize_) / 2.f;
    for (size_t i = 0; i < bonusLines_.size(); ++i) {
        const int k = static_cast<int>(i / 2) + 1;  // the gap after column / row k - 1
        // Gives the middle of the gap relative to the grid centre. With cell 100, pad size 90, big
        // 390 and k = 1 it is -195 + 100 - 5 = -100, midway between pad edges at -105 and -95.
        // Half the thickness is then taken off because the strip is placed by its corner.
        const float offset = -big / 2.f + static_cast<float>(k) * cell - (cell - padSize_) / 2.f;
        if (i % 2 == 0) {
            bonusLines_[i]->setPosition(
                Vec2(centre.x + offset - thickness / 2.f, centre.y - big / 2.f));
        } else {
            bonusLines_[i]->setPosition(
                Vec2(centre.x - big / 2.f, centre.y + offset - thickness / 2.f));
        }
    }
    const float squareSide = padSize_ + thickness;
    for (int pad = 0; pad < pads; ++pad) {
        if (draw::RectDraw* square = bonusSquares_[pad]) {
            const Vec2 p = convertToWorldSpace(getPadCenter(pad));
            square->setPosition(Vec2(p.x - squareSide / 2.f, p.y - squareSide / 2.f));
            // A square appears exactly where a pad has been judged since the bonus began, which is
            // where that pad's own panel is visible again.
            square->setVisible(!padLit_[pad]);
        }
    }
    if (bonusSprite_) {
        // Puts the sprite's corner at the window origin, so the window-sized texture lines up with
        // the screen wherever the sheet itself is placed.
        bonusSprite_->setPosition(convertToNodeSpace(Vec2()));
        bonusSprite_->setVisible(true);
    }
}

}  // namespace game
