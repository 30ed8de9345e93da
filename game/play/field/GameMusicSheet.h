#pragma once
// The square play field: the grid of pads, the touch layer over it and the
// per-frame note logic. In performance mode it puts chart notes on pads,
// judges taps and misses into GameStatus, sounds each judged note and drives
// the combo counters; in tap mode every pad always shows a coloured note, a
// touch shows a random judgement and sounds the melody's current note, and
// pads that all show the same colour merge into one bonus pad.
//
// The game scene adds it (tag 74) and calls update() once per frame after
// advancing the clock; the sheet does not schedule itself.

#include <cstdint>
#include <vector>

#include "engine/render/vertex_types.h"
#include "engine/scene/layer.h"
#include "game/play/GameStatus.h"

namespace engine {
class Sprite;
}
namespace draw {
class OffscreenTextureNode;
class RectDraw;
}  // namespace draw

namespace game {

class ComboNumberLayer;
class GameMusicDataScore;
class GamePanel;
class GameTapLayer;

class GameMusicSheet : public engine::Layer {
public:
    static constexpr int PAD_MAX = GameStatus::PAD_MAX;
    static constexpr float DEFAULT_MARGIN = 12.0f;
    static constexpr float DESIGN_WIDTH = 384.0f;

    static constexpr float NOTE_START_ANIMATION_DURATION = 0.706f;
    static constexpr float NOTE_END_ANIMATION_DURATION = 0.353f;
    static constexpr float NOTE_RESULT_START_TIME_VERY_GOOD = 0.15f;
    static constexpr float NOTE_RESULT_END_TIME_VERY_GOOD = 0.1f;
    static constexpr float NOTE_RESULT_START_TIME_GOOD = 0.3f;
    static constexpr float NOTE_RESULT_END_TIME_GOOD = 0.2f;
    static constexpr float NOTE_RESULT_START_TIME_OK = 0.706f;
    static constexpr float NOTE_RESULT_END_TIME_OK = 0.353f;
    static constexpr float NOTE_RESULT_ANIMATION_DURATION = 0.53f;
    static constexpr int NOTE_TAP_ANIMATION_INDEX = 16;
    static constexpr float NOTE_DUE_WINDOW = 0.15f;
    // A press is judged at most this long before the frame that handles it.
    static constexpr int64_t MAX_TAP_AGE_MICROS = 250'000;

    // Tags and z-orders of the children.
    static constexpr int TAG_TAP_LAYER = 2;
    static constexpr int TAG_PLATE = 4;  // + pad in play mode
    static constexpr int Z_PLATE = 3;
    static constexpr int Z_PAD = 5;       // + pad
    static constexpr int TAG_PAD = 56;    // + pad
    static constexpr int TAG_COMBO = 30;  // + side
    static constexpr int Z_COMBO = 4;
    static constexpr int TAG_BONUS_NODE = 82;
    static constexpr int Z_BONUS_NODE = 31;
    static constexpr int TAG_BONUS_SPRITE = 83;
    static constexpr int Z_BONUS_SPRITE = 32;
    static constexpr int TAG_BONUS_PAD = 83;  // inside the bonus node
    static constexpr int TAG_HAND = 84;
    static constexpr int Z_HAND = 33;

    // panelSetId: the pad set chosen for this game.
    static GameMusicSheet* create(int panelSetId = 0);
    bool initWithPanelSet(int panelSetId);

    static float getScaleByVisible();
    static float getTapSize();

    void update(float dt) override;
    void updateNoteGame();
    void updateNoteTap(float dt);

    // The pad paired with pad (two players: turned 180 degrees; one player:
    // mirrored left to right); -1 when pad is outside the table.
    int invertTapPlace(int pad) const;
    // A random free pad of the side, or -1 when none is free.
    int createTapPlace(int side);

    // Centre of a pad in the sheet's space.
    engine::Vec2 getPadCenter(int pad) const;
    int getPadCount() const { return columns_ * rows_; }
    GamePanel* getPanel(int pad) const;
    GameTapLayer* getTapLayer() const { return tapLayer_; }
    ComboNumberLayer* getCombo(int index) const;

    int getNoteCursor() const { return noteCursor_; }
    int getPadNote(int pad) const { return validPad(pad) ? padNote_[pad] : -1; }
    bool isNoteDue() const { return noteDue_; }
    bool isPadDue(int pad) const { return validPad(pad) && padDue_[pad]; }
    bool isPadLit(int pad) const { return validPad(pad) && padLit_[pad]; }
    bool isBonusActive() const { return bonusActive_; }
    engine::Sprite* getHand() const { return hand_; }
    // The idle pad frame for a beat position.
    static int idleFrame(float beat);

protected:
    GameMusicSheet() = default;

private:
    bool validPad(int pad) const { return pad >= 0 && pad < getPadCount(); }
    GameMusicDataScore* score() const;
    bool isTwoPlayers() const;
    // The music time a pad was pressed at: the frame's music time t less the
    // time since the press (t itself for presses that carry no instant).
    float tapMusicTime(int pad, float t) const;
    // Judges one record at t: stores the result, sounds the note, scores it.
    void judge(int recordIndex, GameDefine::NOTE_RESULT result, float t, bool withCombo);
    void showCombo(int side, int combo, float emphasis);
    bool isLastOrSpare(int recordIndex) const;
    void stackNotePads();
    void setPadZ(int pad, int z);
    void playNoteSound(int noteIndex);

    // tap mode
    void buildTapMode();
    void buildBonus();
    void updateHand(float dt);
    void tapJudge(int pad, float t);
    void updateBonus(float t, int idle);

    int panelSetId_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    bool playMode_ = true;
    float padSize_ = 0.f;  // on screen
    int noteCursor_ = -1;
    int scanFrom_ = 0;  // first chart note that may still be placed
    int padNote_[PAD_MAX];
    bool noteDue_ = false;
    bool padDue_[PAD_MAX] = {};
    bool padLit_[PAD_MAX] = {};
    bool bonusActive_ = false;
    int bonusColor_ = 0;
    float handAngle_ = 0.f;
    float handRadius_ = 0.f;
    bool handInward_ = false;
    int padZ_[PAD_MAX] = {};

    GamePanel* panels_[PAD_MAX] = {};                  // children
    GameTapLayer* tapLayer_ = nullptr;                 // child
    ComboNumberLayer* combos_[2] = {};                 // children
    engine::Sprite* hand_ = nullptr;                   // child
    draw::OffscreenTextureNode* bonusNode_ = nullptr;  // child
    engine::Sprite* bonusSprite_ = nullptr;            // child
    GamePanel* bonusPad_ = nullptr;                    // child of the bonus node
    draw::RectDraw* bonusSquares_[PAD_MAX] = {};       // children of the bonus node
    std::vector<draw::RectDraw*> bonusLines_;          // children of the bonus node
    std::vector<float> tapNoteTimes_;                  // tap mode: note times from their beats
};

}  // namespace game
