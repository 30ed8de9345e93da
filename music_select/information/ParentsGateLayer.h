#pragma once
// The parents' gate: before a page, an app or another program opens from a
// child's tap, a grown-up holds a button for three seconds and then types the
// answer of a sum written out in words ("seven plus five") on number keys.
// A small child does not pass by chance: letting go early starts the hold
// again, a wrong answer closes the gate, and reading is needed for the sum.
// The configuration's information gate value turns the gate on or off (on
// when never set).
//
// The layer covers the whole screen and swallows every touch under it.

#include <functional>
#include <string>

#include "engine/layers/layer_color.h"

namespace engine {
class Label;
}

namespace music_select {

class ParentsGateLayer : public engine::LayerColor {
public:
    enum PHASE { PHASE_HOLD = 0, PHASE_QUESTION = 1, PHASE_DONE = 2 };
    static constexpr float HOLD_SECONDS = 3.f;
    static constexpr int TOUCH_PRIORITY = -200;
    static constexpr const char* GATE_KEY = "kUD_INFORMATION_LOCK";
    static constexpr int GATE_Z_ORDER = 10000;

    static ParentsGateLayer* create();
    bool init() override;

    // Whether the gate is on (the stored information gate value; on by default).
    static bool isEnabled();
    // Runs action at once when the gate is off (null comes back); otherwise
    // shows a gate over parent and runs action once it is passed (the gate
    // comes back). A refused or closed gate runs nothing.
    static ParentsGateLayer* runGuarded(engine::Node* parent, std::function<void()> action);

    void setOnPassed(std::function<void()> onPassed) { onPassed_ = std::move(onPassed); }
    void setOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

    PHASE getPhase() const { return phase_; }
    int getAnswer() const { return first_ + second_; }
    // "seven plus five"
    const std::string& getQuestion() const { return question_; }
    static std::string numberWord(int n);
    // Where to touch, in world (design) points.
    engine::Vec2 holdButtonPoint() const;
    engine::Vec2 keyPoint(int digit) const;
    engine::Vec2 closeButtonPoint() const;

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    // Back closes the gate, opening nothing.
    void keyBackClicked() override;
    void update(float dt) override;

private:
    ParentsGateLayer() = default;
    engine::LayerColor* addBox(const engine::Rect& rect, const engine::Color4B& color,
                               const std::string& text, float fontSize);
    void showQuestion();
    void pressKey(int digit);
    void endHold();
    void finish(bool passed);
    int keyAt(const engine::Vec2& local) const;

    PHASE phase_ = PHASE_HOLD;
    int first_ = 0;
    int second_ = 0;
    std::string question_;
    std::string typed_;
    bool holding_ = false;
    float held_ = 0.f;
    engine::Touch* holdTouch_ = nullptr;
    engine::Rect panel_;
    engine::Rect holdRect_;
    engine::Rect closeRect_;
    engine::Rect keyRects_[10];
    engine::LayerColor* holdBar_ = nullptr;
    engine::Node* holdGroup_ = nullptr;
    engine::Node* questionGroup_ = nullptr;
    engine::Label* message_ = nullptr;
    engine::Label* typedLabel_ = nullptr;
    std::function<void()> onPassed_;
    std::function<void()> onClosed_;
};

}  // namespace music_select
