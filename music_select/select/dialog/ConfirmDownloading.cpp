/*
 * Covers the screen while a panel or background download runs, then shows a cloud with the result.
 * The call to check subscribes to one manager, whose end notification passes through downloadEnded
 * to openSuccess or openFailed. The state_ field lets only the first result through and refuses to
 * close before there is one. After that a touch or the Back key starts closeAnimation, which
 * unsubscribes, fades everything out and tells the delegate.
 */
#include "music_select/select/dialog/ConfirmDownloading.h"

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/layers/layer_color.h"
#include "engine/sprites/sprite.h"
#include "music_select/select/dialog/MusicSelectIndicator.h"
#include "util/UI_Macro.h"

namespace music_select {

using engine::Vec2;

namespace {

constexpr float FADE_TIME = 0.2f;
constexpr uint8_t COVER_OPACITY = 127;

}  // namespace

ConfirmDownloading* ConfirmDownloading::create() {
    auto* dialog = new ConfirmDownloading();
    return engine::finishCreate(dialog, dialog->init());
}

// Covers the case where the layer is destroyed without closeAnimation, so that the manager does
// not go on calling a dead observer.
ConfirmDownloading::~ConfirmDownloading() {
    stopObserving();
}

bool ConfirmDownloading::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    setName("ConfirmDownloading");
    setTouchMode(engine::TouchMode::ONE_BY_ONE);
    setTouchPriority(DIALOG_TOUCH_PRIORITY);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The cover starts fully transparent and fades to 127 of 255, about half black, so the screen
    // below stays visible but dimmed.
    engine::LayerColor* cover = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    addChild(cover, TAG_COVER, TAG_COVER);
    cover->runAction(engine::FadeTo::create(FADE_TIME, COVER_OPACITY));

    MusicSelectIndicator* indicator = MusicSelectIndicator::create();
    indicator->setPosition(Vec2(win.width / 2.f, win.height / 2.f));
    indicator->setOpacity(0);
    addChild(indicator, TAG_INDICATOR, TAG_INDICATOR);
    indicator->runAction(engine::FadeIn::create(FADE_TIME));
    return true;
}

// One dialog watches one download: once checkType_ is set, further calls do nothing. A type that
// is neither panel nor background leaves it at 0, so a later call can still subscribe.
void ConfirmDownloading::check(int type) {
    if (checkType_ != 0) {
        return;
    }
    if (type == CHECK_PANEL) {
        checkType_ = type;
        PanelManager::getInstance()->addObserver(
            this, static_cast<PanelManager::Callback>(&ConfirmDownloading::onPanelNotification));
    } else if (type == CHECK_BACKGROUND) {
        checkType_ = type;
        BackgroundManager::getInstance()->addObserver(
            this, static_cast<BackgroundManager::Callback>(
                      &ConfirmDownloading::onBackgroundNotification));
    }
}

// checkType_ tells which manager holds the subscription. Resetting it to 0 makes a second call
// harmless, which matters because both closeAnimation and the destructor call this.
void ConfirmDownloading::stopObserving() {
    if (checkType_ == CHECK_PANEL) {
        PanelManager::getInstance()->deleteObserver(this);
    } else if (checkType_ == CHECK_BACKGROUND) {
        BackgroundManager::getInstance()->deleteObserver(this);
    }
    checkType_ = 0;
}

int ConfirmDownloading::onPanelNotification(PanelManager*, PanelManager::NOTIFICATION_TYPE type) {
    // A successful download also selects the item; only the end counts.
    if (type == PanelManager::NOTIFICATION_DOWNLOAD_SUCCEEDED ||
        type == PanelManager::NOTIFICATION_DOWNLOAD_FAILED) {
        downloadEnded(type == PanelManager::NOTIFICATION_DOWNLOAD_SUCCEEDED);
    }
    return 0;
}

int ConfirmDownloading::onBackgroundNotification(BackgroundManager*,
                                                 BackgroundManager::NOTIFICATION_TYPE type) {
    if (type == BackgroundManager::NOTIFICATION_DOWNLOAD_SUCCEEDED ||
        type == BackgroundManager::NOTIFICATION_DOWNLOAD_FAILED) {
        downloadEnded(type == BackgroundManager::NOTIFICATION_DOWNLOAD_SUCCEEDED);
    }
    return 0;
}

void ConfirmDownloading::downloadEnded(bool succeeded) {
    if (succeeded) {
        openSuccess();
    } else {
        openFailed();
    }
}

// Leaving STATE_DOWNLOADING is what makes the first result final: a failure reported after a
// success returns early, and no second cloud is added.
void ConfirmDownloading::openSuccess() {
    if (state_ != STATE_DOWNLOADING) {
        return;
    }
    state_ = STATE_SUCCEEDED;
    openCloud("txt_get_download.png");
}

void ConfirmDownloading::openFailed() {
    if (state_ != STATE_DOWNLOADING) {
        return;
    }
    state_ = STATE_FAILED;
    openCloud("txt_request_download.png");
}

void ConfirmDownloading::openCloud(const char* textPicture) {
    if (engine::Node* indicator = getChildByTag(TAG_INDICATOR)) {
        // The result may arrive within the 0.2 s fade-in, so that action is stopped before the
        // indicator is hidden.
        indicator->stopAllActions();
        indicator->setVisible(false);
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Node* cloud = util::UI_Macro::createSprite("cloud_small.png");
    if (!cloud) {
        cloud = engine::Node::create();
        // Without the picture an empty node of this size still gives the text a centre, here (130,
        // 85).
        cloud->setContentSize(engine::Size(260.f, 170.f));
        cloud->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    cloud->setPosition(Vec2(win.width / 2.f, win.height / 2.f));
    addChild(cloud, TAG_CLOUD, TAG_CLOUD);
    const engine::Size size = cloud->getContentSize();
    if (engine::Sprite* text = util::UI_Macro::createSprite(textPicture, TAG_TEXT, cloud)) {
        text->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
    }
    cloud->setScale(0.f);
    cloud->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.2f, 1.1f), engine::ScaleTo::create(0.05f, 1.f),
        engine::ScaleTo::create(0.05f, 1.1f), engine::ScaleTo::create(0.05f, 1.f)));
}

// Does nothing while the download runs, so the player cannot dismiss the cover early, and nothing
// once closing has begun, so the delegate hears one answer.
void ConfirmDownloading::closeAnimation() {
    if (state_ == STATE_DOWNLOADING || state_ == STATE_CLOSING) {
        return;
    }
    state_ = STATE_CLOSING;
    stopObserving();
    if (engine::Node* cloud = getChildByTag(TAG_CLOUD)) {
        // Closing is allowed while the cloud is still bouncing, so the bounce must stop before the
        // shrink starts.
        cloud->stopAllActions();
        cloud->runAction(engine::ScaleTo::create(FADE_TIME, 0.f));
    }
    engine::Node* cover = getChildByTag(TAG_COVER);
    cover->stopAllActions();
    // The cover's fade lasts as long as the cloud's shrink, 0.2 s, so didClose removes the layer
    // when both are done.
    cover->runAction(
        engine::Sequence::create(engine::FadeTo::create(FADE_TIME, 0),
                                 engine::CallFunc::create(this, &ConfirmDownloading::didClose)));
    // The owner is told as the fade begins, with the same call for success and failure; the layer
    // stays in the scene until didClose.
    if (delegate_) {
        delegate_->confirmDialogClosed(this);
    }
}

void ConfirmDownloading::didClose() {
    // The callback runs from an action of the cover, a child of this layer, so the layer has to
    // outlive its own removal.
    retain();
    removeFromParent();
    autorelease();
}

// Touches are claimed during the download too, which keeps them from the screen below even though
// closeAnimation ignores them then.
bool ConfirmDownloading::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void ConfirmDownloading::onTouchEnded(engine::Touch*, engine::Event*) {
    closeAnimation();
}

void ConfirmDownloading::keyBackClicked() {
    closeAnimation();
}

}  // namespace music_select
