#pragma once
// The instrument row of the song detail: a "random" slot first, then every
// installed instrument. A swipe moves the row by one slot; a tap on a slot
// previews that instrument and brings it to the centre. The slot that comes
// to the centre is reported (-1 for random); so is every tapped one.

#include <functional>
#include <vector>

#include "engine/scene/layer.h"

namespace music_select {

class MusicDetailInstrumentChooser : public engine::Layer {
public:
    // (instrument id, its node); -1 for the random slot.
    using Listener = std::function<void(int, engine::Node*)>;
    static constexpr float SLOT_SPACING = 86.f;
    static constexpr float SWIPE_DISTANCE = 24.f;
    static constexpr float SIDE_SCALE = 0.7f;
    static constexpr float MOVE_TIME = 0.2f;

    static MusicDetailInstrumentChooser* create(float width);

    void setOnCentered(Listener listener) { onCentered_ = std::move(listener); }
    void setOnSelected(Listener listener) { onSelected_ = std::move(listener); }
    const std::vector<int>& getIds() const { return ids_; }
    int getCenteredIndex() const { return centre_; }
    // Brings slot index to the centre (and reports it when it changes).
    void centreIndex(int index);
    engine::Node* slotNode(int index) const;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

protected:
    MusicDetailInstrumentChooser() = default;
    bool initWithWidth(float width);

private:
    bool contains(engine::Touch* touch) const;
    void layout(bool animated);

    std::vector<int> ids_;
    engine::Node* row_ = nullptr;
    int centre_ = 0;
    Listener onCentered_;
    Listener onSelected_;
};

}  // namespace music_select
