/*
 * Runs the pad grid of a game: initWithPanelSet builds it, and each update plays one frame. In
 * performance mode updateNoteGame puts chart notes on pads, judges taps against them, draws every
 * pad and restacks the notes; otherwise updateNoteTap takes over. padNote_ links a pad to a record
 * index in GameStatus, with -1 for a free pad, and the link lasts until the result has been shown
 * or the note is missed. Records, tallies and combos live in GameStatus, while the sheet keeps the
 * links, the drawing order and the due flags.
 */
#include "game/play/field/GameMusicSheet.h"

#include <algorithm>
#include <string>

#include "draw/RoundRectLayer.h"
#include "engine/actions/action.h"
#include "engine/base/clock.h"
#include "engine/director/director.h"
#include "game/chart/GameMusicDataManager.h"
#include "game/play/field/ComboNumberLayer.h"
#include "game/play/field/GamePanel.h"
#include "game/play/field/GameTapLayer.h"
#include "util/Random.h"
#include "util/SoundManager.h"

namespace game {

using namespace engine;
using D = GameDefine;

GameMusicSheet* GameMusicSheet::create(int panelSetId) {
    auto* s = new GameMusicSheet();
    return engine::finishCreate(s, s->initWithPanelSet(panelSetId));
}

float GameMusicSheet::getScaleByVisible() {
    return Director::getInstance()->getVisibleSize().width / DESIGN_WIDTH;
}

// The tap area is 360 design units wide and grows with the visible width: a scale of 1.5 gives
// 540.
float GameMusicSheet::getTapSize() {
    return getScaleByVisible() * 360.f;
}

bool GameMusicSheet::initWithPanelSet(int panelSetId) {
    if (!Layer::init()) {
        return false;
    }
    GameStatus* gs = GameStatus::getInstance();
    panelSetId_ = panelSetId;
    // Five by five matches the 25 pads that GameStatus tracks. A size of 0 is let through, which
    // is why getPadCenter checks for it before dividing.
    columns_ = std::clamp(gs->gridColumns, 0, 5);
    rows_ = std::clamp(gs->gridRows, 0, 5);
    playMode_ = gs->getGameType() == D::GAME_TYPE_PLAY;
    std::fill(std::begin(padNote_), std::end(padNote_), -1);

    const float width = Director::getInstance()->getVisibleSize().width;
    const float tap = getTapSize();
    const float visibleScale = getScaleByVisible();
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // getPadCenter works from contentSize_, so the size must be set before any pad is placed.
    setContentSize(Size(width, width));

    for (int pad = 0; pad < getPadCount(); ++pad) {
        GamePanel* panel = GamePanel::create(panelSetId_);
        if (!panel) {
            return false;
        }
        panel->setScale(visibleScale);
        panel->setPosition(getPadCenter(pad));
        addChild(panel, Z_PAD + pad, TAG_PAD + pad);
        panels_[pad] = panel;
        // padZ_ mirrors the z order given to addChild. setPadZ compares against it, so a wrong
        // value here would make it skip a change that is needed.
        padZ_[pad] = Z_PAD + pad;
        padSize_ = panel->getContentSize().width * visibleScale;
    }

    tapLayer_ = GameTapLayer::create(tap, columns_, rows_);
    if (!tapLayer_) {
        return false;
    }
    tapLayer_->setPosition(Vec2((width - tap) / 2.f, (width - tap) / 2.f));
    addChild(tapLayer_, 0, TAG_TAP_LAYER);

    // Tap mode returns here, so the plates and combo counters below are made for performance mode
    // only.
    if (!playMode_) {
        buildTapMode();
        return true;
    }

    const bool twoPlayers = isTwoPlayers();
    const D::GAME_DATA_LEVEL_TYPE level = gs->getDataLevel();
    for (int pad = 0; pad < getPadCount(); ++pad) {
        // The backing plate needs the packaged corner picture; without it the
        // pads simply stand on the background.
        draw::RoundRectLayer* plate = draw::RoundRectLayer::create();
        if (!plate) {
            continue;
        }
        plate->setContentSize(Size(padSize_, padSize_));
        plate->setCornerSize(padSize_ / 10.f);
        plate->setOpacity(191);
        if (twoPlayers) {
            D::PLAY_SIDE side = D::PLAY_SIDE_C;
            GameMusicDataScore::checkPlace(level, pad, side);
            plate->setColor(side == D::PLAY_SIDE_P ? Color3B(255, 180, 190)
                                                   : Color3B(100, 230, 255));
        }
        plate->setPosition(getPadCenter(pad));
        addChild(plate, Z_PLATE, TAG_PLATE + pad);
    }

    const Vec2 centre(width / 2.f, width / 2.f);
    for (int i = 0; i < 2; ++i) {
        ComboNumberLayer* combo = ComboNumberLayer::create();
        if (!combo) {
            return false;
        }
        // Two players face each other: counter 0 stands a quarter of the tap area below the
        // centre, counter 1 as far above it and turned by 180 degrees. The layer and digit scales
        // multiply, so numbers below 100 are drawn at 0.75 * 4 = 3.0 here and at 0.5 * 5 = 2.5 for
        // one player.
        if (twoPlayers) {
            combo->setPosition(centre + Vec2(0.f, (i == 0 ? -tap : tap) / 4.f));
            combo->setRotation(i == 0 ? 0.f : 180.f);
            combo->setTint(Color3B(240, 240, 240));
            combo->setScale(0.75f);
            combo->setDigitScale(4.f);
        } else {
            combo->setPosition(centre);
            combo->setTint(Color3B(25, 210, 255));
            combo->setScale(0.5f);
            combo->setDigitScale(5.f);
        }
        addChild(combo, Z_COMBO, TAG_COMBO + i);
        combos_[i] = combo;
    }
    return true;
}

// Pads are numbered row by row from the lowest row, and the tap area is centred in the sheet. With
// a sheet 400 wide, a tap area of 360 and a 3 by 3 grid, cells are 120 wide; pad 4 is column 1,
// row 1, so x = (120 + 40) / 2 + 120 = 200, the middle.
Vec2 GameMusicSheet::getPadCenter(int pad) const {
    if (columns_ <= 0 || rows_ <= 0) {
        return Vec2();
    }
    const float tap = getTapSize();
    const float cellW = tap / static_cast<float>(columns_);
    const float cellH = tap / static_cast<float>(rows_);
    const int c = pad % columns_;
    const int r = pad / columns_;
    return Vec2((cellW + (contentSize_.width - tap)) / 2.f + static_cast<float>(c) * cellW,
                (cellH + (contentSize_.height - tap)) / 2.f + static_cast<float>(r) * cellH);
}

GamePanel* GameMusicSheet::getPanel(int pad) const {
    return validPad(pad) ? panels_[pad] : nullptr;
}

ComboNumberLayer* GameMusicSheet::getCombo(int index) const {
    return index == 0 || index == 1 ? combos_[index] : nullptr;
}

// Looks the chart up afresh from the current song and level. The result is null for an unknown
// song, so callers must test it.
GameMusicDataScore* GameMusicSheet::score() const {
    GameStatus* gs = GameStatus::getInstance();
    GameMusicData* song = GameMusicDataManager::getInstance()->getMusicData(gs->getMusicID());
    return song ? song->getScore(gs->getDataLevel()) : nullptr;
}

bool GameMusicSheet::isTwoPlayers() const {
    return GameStatus::getInstance()->playerType == D::GAME_PLAYER_2P;
}

// Judging reads this frame's taps and press times, so the tap state is advanced and the times are
// cleared only afterwards. Clearing them first would leave tapMusicTime with nothing but the
// frame's time.
void GameMusicSheet::update(float dt) {
    if (playMode_) {
        updateNoteGame();
    } else {
        updateNoteTap(dt);
    }
    GameStatus::getInstance()->updateTap();
    if (tapLayer_) {
        tapLayer_->clearTapTimes();
    }
}

// Gives the music time of the press itself by taking the age of the press off the frame's music
// time t, so a slow frame does not make a tap look late. Without a recorded press time it falls
// back to t.
float GameMusicSheet::tapMusicTime(int pad, float t) const {
    int64_t at = 0;
    if (!tapLayer_ || !tapLayer_->getTapTime(pad, &at)) {
        return t;
    }
    // The frame reads the clock just before the sheet runs; a press is never
    // after it, and one older than a stalled frame is not worth guessing at.
    const int64_t age =
        std::clamp<int64_t>(engine::systemClock().nowMicros() - at, 0, MAX_TAP_AGE_MICROS);
    // A press 12000 microseconds old at t = 10.000 counts as made at 9.988.
    return t - static_cast<float>(static_cast<double>(age) / 1e6);
}

// Finds the partner of a pad in an n by n grid whose size comes from the difficulty, with 2 for
// any value other than hard or normal. Two players get the pad turned by 180 degrees, one player
// the pad mirrored left to right: for n = 4, pad 1 gives 14 or 2. Pads outside the grid give -1.
// In a 3 by 3 grid the centre pad 4 is its own partner.
int GameMusicSheet::invertTapPlace(int pad) const {
    const D::GAME_DIFFICULTY_TYPE d = GameStatus::getInstance()->difficulty;
    const int n = d == D::GAME_DIFFICULTY_HARD ? 4 : d == D::GAME_DIFFICULTY_NORMAL ? 3 : 2;
    if (pad < 0 || pad >= n * n) {
        return -1;
    }
    if (isTwoPlayers()) {
        return n * n - 1 - pad;
    }
    const int c = pad % n;
    const int r = pad / n;
    return (n - 1 - c) + n * r;
}

// Draws a random free pad from one half of the grid: the upper half of the numbers for
// PLAY_SIDE_P, the lower half otherwise. With 9 pads the halves are 4 to 8 and 0 to 3. Returns -1
// when that half is full.
int GameMusicSheet::createTapPlace(int side) {
    const int count = getPadCount();
    const int from = side == D::PLAY_SIDE_P ? count / 2 : 0;
    const int to = side == D::PLAY_SIDE_P ? count : count / 2;
    int free[PAD_MAX];
    int n = 0;
    for (int pad = from; pad < to; ++pad) {
        if (padNote_[pad] == -1) {
            free[n++] = pad;
        }
    }
    return n == 0 ? -1 : free[util::Random::getInstance()->nextInt(n)];
}

// --- performance mode

bool GameMusicSheet::isLastOrSpare(int recordIndex) const {
    // With 10 notes, record 9 is the last note and record 10 the spare that lights up with it. An
    // empty chart has neither.
    GameMusicDataScore* s = score();
    const int notes = s ? static_cast<int>(s->notes.size()) : 0;
    return notes > 0 && recordIndex >= notes - 1;
}

void GameMusicSheet::playNoteSound(int noteIndex) {
    GameMusicDataScore* s = score();
    if (!s || noteIndex < 0 || noteIndex >= static_cast<int>(s->notes.size())) {
        return;
    }
    const GameMusicDataNote& note = *s->notes[static_cast<size_t>(noteIndex)];
    std::string file;
    if (GameStatus::getInstance()->getInstrumentFileName(file, note.soundType, note.soundNumber)) {
        util::SoundManager::getInstance()->playSE(file);
    }
}

void GameMusicSheet::showCombo(int side, int combo, float emphasis) {
    if (ComboNumberLayer* counter = getCombo(side)) {
        counter->setNumber(combo, true, emphasis);
    }
}

// Closes a record with its result, plays the note's sound and adds to the tallies. The judged mark
// keeps the judging loop from taking the record again while its result is on show. Misses do not
// come through here; updateNoteGame counts them itself. withCombo is false for the timing setting,
// which leaves the combo untouched.
void GameMusicSheet::judge(int recordIndex, D::NOTE_RESULT result, float t, bool withCombo) {
    GameStatus* gs = GameStatus::getInstance();
    GameStatus::S_NOTE_STATE* record = gs->getNote(recordIndex);
    if (!record) {
        return;
    }
    record->result = result;
    record->judged = true;
    record->judgeTime = t;
    playNoteSound(record->index);
    gs->addNoteResult(record->side, result);
    if (!withCombo) {
        return;
    }
    // With one player, hits on both sides feed the single combo 0.
    const int side = isTwoPlayers() ? record->side : 0;
    gs->addComboCount(side);
    const int combo = gs->getComboCount(side);
    // The closing note shows the combo whatever its value and holds it for 2 s; before that only
    // every fifth hit shows it, for 1 s.
    if (isLastOrSpare(recordIndex)) {
        showCombo(side, combo, 2.0f);
    } else if (combo % 5 == 0) {
        showCombo(side, combo, 1.0f);
    }
}

// One frame of performance mode, with steps that depend on their order. Notes are placed first so
// that they can be judged in the same frame. Judging comes before drawing, so a note hit in the
// very frame its window closes shows its result and is not counted as a miss.
void GameMusicSheet::updateNoteGame() {
    GameStatus* gs = GameStatus::getInstance();
    GameMusicDataScore* s = score();
    const float t = gs->getMusicTime();
    const int notes = s ? static_cast<int>(s->notes.size()) : 0;
    const int pads = getPadCount();
    const bool twoPlayers = isTwoPlayers();

    // 1. Place the notes whose window has opened.
    for (int i = std::max(scanFrom_, noteCursor_ + 1); i < notes; ++i) {
        const GameMusicDataNote& note = *s->notes[static_cast<size_t>(i)];
        if (t < note.time - NOTE_START_ANIMATION_DURATION) {
            break;  // chart order is time order: nothing later is due either
        }
        // Moved on before the checks below, so a note that is too late or has no valid pad is
        // passed over once and not examined again.
        scanFrom_ = i + 1;
        if (t >= note.time + NOTE_END_ANIMATION_DURATION) {
            continue;  // its window passed before it could be placed
        }
        GameStatus::S_NOTE_STATE* record = gs->getNote(i);
        if (!record || note.place < 0 || note.place >= pads) {
            continue;
        }
        noteCursor_ = i;
        record->active = true;
        record->judged = false;
        record->result = D::NOTE_RESULT_NONE;
        record->noteTime = note.time;
        record->side = note.side;
        padNote_[note.place] = i;
        if (i == notes - 1) {
            // The last note also lights its partner pad: the finale for both hands.
            const int partner = invertTapPlace(note.place);
            GameStatus::S_NOTE_STATE* spare = gs->getNote(notes);
            // The partner must be free. When a pad is its own partner it already holds the last
            // note, so no spare is lit.
            if (spare && partner >= 0 && partner < pads && padNote_[partner] == -1) {
                D::PLAY_SIDE side = D::PLAY_SIDE_C;
                // The partner pad can belong to the other player, so its side is looked up from
                // the pad and not copied from the note.
                GameMusicDataScore::checkPlace(gs->getDataLevel(), partner, side);
                spare->active = true;
                spare->judged = false;
                spare->result = D::NOTE_RESULT_NONE;
                spare->noteTime = note.time;
                spare->side = side;
                padNote_[partner] = notes;
            }
        }
    }

    // 2./3. Judge.
    for (int pad = 0; pad < pads; ++pad) {
        const int index = padNote_[pad];
        GameStatus::S_NOTE_STATE* record = index >= 0 ? gs->getNote(index) : nullptr;
        if (!record || record->judged) {
            continue;
        }
        // In the timing setting notes judge themselves: each gets the best result in the first
        // frame at or after its time, and taps are not looked at.
        if (gs->timingSetting) {
            if (record->active && t >= record->noteTime) {
                judge(index, D::NOTE_RESULT_VERY_GOOD, t, false);
            }
            continue;
        }
        if (!gs->getTapNow(pad)) {
            continue;
        }
        const float tapTime = tapMusicTime(pad, t);
        // Negative means early: a tap at 9.98 for a note at 10.00 gives -0.02. The bands are tried
        // from the best result down, and the first match wins.
        const float d = tapTime - record->noteTime;
        D::NOTE_RESULT result;
        if (d >= -NOTE_RESULT_START_TIME_VERY_GOOD && d <= NOTE_RESULT_END_TIME_VERY_GOOD) {
            result = D::NOTE_RESULT_VERY_GOOD;
        } else if (d >= -NOTE_RESULT_START_TIME_GOOD && d <= NOTE_RESULT_END_TIME_GOOD) {
            result = D::NOTE_RESULT_GOOD;
        } else if (d >= -NOTE_RESULT_START_TIME_OK && d <= NOTE_RESULT_END_TIME_OK) {
            result = D::NOTE_RESULT_OK;
        } else {
            continue;  // too early or too late: the tap does not count
        }
        judge(index, result, tapTime, true);
    }

    // 4. Show notes, results and misses.
    noteDue_ = false;
    std::fill(std::begin(padDue_), std::end(padDue_), false);
    for (int pad = 0; pad < pads; ++pad) {
        const int index = padNote_[pad];
        GameStatus::S_NOTE_STATE* record = index >= 0 ? gs->getNote(index) : nullptr;
        int type = GamePanel::PANEL_TYPE_NONE;
        int frame = -1;
        int side = -1;
        if (record) {
            side = record->side;
            if (record->judged) {
                // The result animation runs from the moment of the tap. Until it ends the pad
                // still counts as taken, so it cannot be used for the spare note.
                const float elapsed = t - record->judgeTime;
                if (elapsed >= NOTE_RESULT_ANIMATION_DURATION) {
                    padNote_[pad] = -1;
                    side = -1;
                } else {
                    type = record->result == D::NOTE_RESULT_VERY_GOOD
                               ? GamePanel::PANEL_TYPE_VERY_GOOD
                           : record->result == D::NOTE_RESULT_GOOD ? GamePanel::PANEL_TYPE_GOOD
                                                                   : GamePanel::PANEL_TYPE_OK;
                    frame = static_cast<int>(elapsed / NOTE_RESULT_ANIMATION_DURATION *
                                             GamePanel::NOTE_ANIMATION_NUM_RESULT);
                }
            } else if (t >= record->noteTime + NOTE_END_ANIMATION_DURATION) {
                // Releasing the pad makes sure that the miss is counted once, since later frames
                // reach a record only through padNote_.
                padNote_[pad] = -1;
                side = -1;
                record->result = D::NOTE_RESULT_MISS;
                gs->addNoteResult(record->side, D::NOTE_RESULT_MISS);
                const int comboSide = twoPlayers ? record->side : 0;
                // Read before the reset, because the counter shows the combo that was just lost.
                const int combo = gs->getComboCount(comboSide);
                gs->resetComboCount(comboSide);
                // Multiples of five were already shown when they were reached, and combos up to 4
                // are not announced: losing 7 shows 7, while losing 10 or 3 shows nothing new. The
                // closing note again shows the value in either case.
                if (isLastOrSpare(index)) {
                    showCombo(comboSide, combo, 2.0f);
                } else if (combo > 4 && combo % 5 != 0) {
                    showCombo(comboSide, combo, 1.0f);
                }
            } else {
                type = GamePanel::PANEL_TYPE_NOTE;
                if (t >= record->noteTime) {
                    // The animation has two parts that meet at NOTE_TAP_ANIMATION_INDEX exactly at
                    // the note's time: the frames before it are spread over the start duration,
                    // those from it on over the end duration. Halfway through the lead-in the
                    // frame is half that index.
                    frame = NOTE_TAP_ANIMATION_INDEX +
                            static_cast<int>(
                                (t - record->noteTime) / NOTE_END_ANIMATION_DURATION *
                                (GamePanel::NOTE_ANIMATION_NUM_NORMAL - NOTE_TAP_ANIMATION_INDEX));
                    if (t <= record->noteTime + NOTE_DUE_WINDOW) {
                        noteDue_ = true;
                        padDue_[pad] = true;
                    }
                } else {
                    frame =
                        static_cast<int>((NOTE_START_ANIMATION_DURATION - (record->noteTime - t)) /
                                         NOTE_START_ANIMATION_DURATION * NOTE_TAP_ANIMATION_INDEX);
                }
                // Keeps rounding at the edges of a window inside the frame range. A pad released
                // just above still has -1 and gets 0, with PANEL_TYPE_NONE.
                frame = std::clamp(frame, 0, GamePanel::NOTE_ANIMATION_NUM_NORMAL - 1);
            }
        }
        // The second player's pads are turned to face them. A released pad has side -1 and so is
        // not flipped.
        const bool flipped = twoPlayers && side == D::PLAY_SIDE_P;
        panels_[pad]->updateView(type, side, frame, flipped);
    }

    // 5. Pads nearer the bottom of the screen draw over those above them.
    stackNotePads();
}

void GameMusicSheet::setPadZ(int pad, int z) {
    if (padZ_[pad] != z) {
        padZ_[pad] = z;
        panels_[pad]->setZOrder(z);
    }
}

// Hands out rising z values to the pads that show a note, so it has to run after updateView has
// set this frame's types and sides. Pads without a note keep the z they had.
void GameMusicSheet::stackNotePads() {
    const bool twoPlayers = isTwoPlayers();
    int z = Z_PAD;
    auto stack = [&](int pad) {
        if (panels_[pad]->getType() != GamePanel::PANEL_TYPE_NOTE) {
            return;
        }
        if (twoPlayers && panels_[pad]->getSide() != D::PLAY_SIDE_P) {
            return;
        }
        setPadZ(pad, z++);
    };
    if (!twoPlayers) {
        // Rows go from the top down, so lower ones end up in front: with notes on pads 7 and 1 of
        // a 3 by 3 grid, pad 7 gets Z_PAD and pad 1 gets Z_PAD + 1.
        for (int r = rows_ - 1; r >= 0; --r) {
            for (int c = 0; c < columns_; ++c) {
                stack(c + columns_ * r);
            }
        }
    } else {
        // With two players only the notes of PLAY_SIDE_P are restacked, and in the opposite order,
        // because that player looks at the grid from the other end.
        for (int r = 0; r < rows_; ++r) {
            for (int c = columns_ - 1; c >= 0; --c) {
                stack(c + columns_ * r);
            }
        }
    }
}

}  // namespace game
