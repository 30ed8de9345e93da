#pragma once
// The credits inside the staff-roll scene: eleven entries, each a job title
// and a name fading in and out in turn, over the marching band of
// "staffroll.sam" when it exists. While a finger rests on the screen the roll
// runs six times faster. After the last entry the layer removes itself and
// tells its delegate.

#include <string>

#include "engine/anim/sam_node.h"
#include "engine/scene/layer.h"

namespace music_select {

class StaffrollLayer;

class StaffrollLayerDelegate {
public:
    virtual ~StaffrollLayerDelegate() = default;
    virtual void staffrollEnd(StaffrollLayer* layer) = 0;
};

class StaffrollLayer : public engine::Layer, public engine::SamListener {
public:
    enum TAG { TAG_CREDITS = 2, TAG_JOB = 3, TAG_NAME = 4, TAG_ANIMATION = 5 };
    static constexpr int ENTRY_COUNT = 11;
    static const char* const ENTRY_KEYS[ENTRY_COUNT];
    // Job fades in, wait, name fades in, hold, both fade out, pause.
    static constexpr int PHASE_COUNT = 6;
    static const float ANIMATION_TIME[PHASE_COUNT];
    static constexpr float FAST_FORWARD = 6.f;
    // The job titles and names.
    static constexpr const char* SHEET = "event_credit.plist";
    static constexpr const char* ANIMATION_FILE = "staffroll.sam";
    static constexpr const char* ANIMATION_SECTION = "staffroll";
    // The roll's textures (the animation's pictures), dropped with the layer.
    static constexpr int TEXTURE_COUNT = 62;

    static StaffrollLayer* create();
    bool init() override;
    ~StaffrollLayer() override;

    void setDelegate(StaffrollLayerDelegate* delegate) { delegate_ = delegate; }
    // The entry showing (0..10), ENTRY_COUNT once the roll has ended.
    int getEntryIndex() const { return entry_; }
    bool isFastForward() const { return fingers_ > 0; }

    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void OnAnimSectionEnd(int id, const std::string& name) override;

    // The name of the n-th roll texture, 0 <= n < TEXTURE_COUNT.
    static std::string textureName(int n);

protected:
    StaffrollLayer() = default;

private:
    void showEntry(int index);
    void applyTime();
    void fingerUp();

    StaffrollLayerDelegate* delegate_ = nullptr;
    int entry_ = 0;
    float time_ = 0.f;  // inside the entry showing
    int fingers_ = 0;
    bool ended_ = false;
    bool animationLoaded_ = false;
    bool sheetLoaded_ = false;
};

}  // namespace music_select
