#pragma once
// The wobbling button of the recommended app on music select. A tap asks the
// delegate (the music select layer), which opens the link behind the
// parents' gate (ParentsGateLayer::runGuarded, then openLink).

#include "engine/scene/layer.h"

namespace music_select {

class AppLinkButtonLayer;

class AppLinkButtonLayerDelegate {
public:
    virtual ~AppLinkButtonLayerDelegate() = default;
    virtual void onAppLinkButton(AppLinkButtonLayer* layer) = 0;
};

class AppLinkButtonLayer : public engine::Layer {
public:
    static constexpr int BUTTON_TAG = 2;
    // Null when the app-link list is empty.
    static AppLinkButtonLayer* create();
    bool init() override;

    void onTapBuffon(engine::Ref* sender);
    void setDelegate(AppLinkButtonLayerDelegate* delegate) { delegate_ = delegate; }
    int getIndex() const { return index_; }

    // Starts the chosen link (the gate has been passed); false when the
    // list no longer holds it.
    bool openLink() const { return openLinkAt(index_); }
    static bool openLinkAt(int index);

private:
    AppLinkButtonLayer() = default;
    int index_ = 0;
    AppLinkButtonLayerDelegate* delegate_ = nullptr;
};

}  // namespace music_select
