#pragma once
// The banner the game scene shows when the music ends: "clear", "full combo"
// or "perfect" in the genre's tint, flying in from far away. The delegate
// hears when the banner has gone.

#include "engine/scene/layer.h"

namespace game {

class GameResultEffect;

class GameResultEffectDelegate {
public:
    virtual ~GameResultEffectDelegate() = default;
    virtual void onEndGameResultEffect(GameResultEffect* effect) = 0;
};

class GameResultEffect : public engine::Layer {
public:
    enum ANIM_TYPE {
        ANIM_TYPE_CLEAR = 0,
        ANIM_TYPE_FULL_COMBO = 1,
        ANIM_TYPE_PURFECT = 2,
    };

    static constexpr int TAG_BANNER = 2;
    static constexpr int TAG_BANNER_ECHO = 3;  // the second copy of the clear banner
    static constexpr float CLEAR_TIME = 2.5f;
    static constexpr float COMBO_TIME = 5.0f;

    static GameResultEffect* create();
    bool init() override;

    // False, and nothing changes, while an animation of this effect runs or
    // for a type outside ANIM_TYPE.
    bool startAnimation(int type);
    bool isBusy() const { return busy_; }

    void setDelegate(GameResultEffectDelegate* delegate) { delegate_ = delegate; }
    GameResultEffectDelegate* getDelegate() const { return delegate_; }

    // "<genre id>_result_clear.png", "_result_fullcombo.png", "_result_perfect.png".
    static std::string getPictureName(int type);

protected:
    GameResultEffect() = default;

private:
    void startClear(const std::string& picture);
    void startCombo(const std::string& picture, bool spin);
    void onEndAnimation();

    bool busy_ = false;
    GameResultEffectDelegate* delegate_ = nullptr;
};

}  // namespace game
