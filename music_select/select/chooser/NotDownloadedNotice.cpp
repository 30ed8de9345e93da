/*
 * Shows a small dialog that grows in, waits for a touch or the Back key, shrinks and removes
 * itself. Two flags steer it: busy_ covers both animations, and closing_ stays set once closing
 * has begun. The close callback runs last, after the notice has left its parent.
 */
#include "music_select/select/chooser/NotDownloadedNotice.h"

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/sprites/sprite.h"
#include "util/PreinSound.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace music_select {

using engine::Vec2;
using preinstall::PreinSound;

NotDownloadedNotice* NotDownloadedNotice::create() {
    auto* notice = new NotDownloadedNotice();
    return engine::finishCreate(notice, notice->init());
}

bool NotDownloadedNotice::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    setName("InformationNotDownloaded");
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    setContentSize(win);
    engine::Node* dialog = engine::Node::create();
    dialog->ignoreAnchorPointForPosition(false);
    dialog->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(dialog, TAG_DIALOG, TAG_DIALOG);
    if (engine::Sprite* cloud =
            util::UI_Macro::createSprite("cloud_small.png", 0, TAG_CLOUD, dialog)) {
        const engine::Size size = cloud->getContentSize();
        dialog->setContentSize(size);
        cloud->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
    }
    // Read after the cloud has set it. Without a cloud picture the size is still that of an empty
    // node, and the text is placed from that.
    const engine::Size size = dialog->getContentSize();
    if (engine::Sprite* text =
            util::UI_Macro::createSprite("txt_request_download.png", 1, TAG_TEXT, dialog)) {
        text->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
    }
    dialog->setPosition(Vec2(win.width / 2.f, win.height / 2.f));
    // Held until didOpen, so a touch that ends while the dialog is still growing doesn't close it.
    busy_ = true;
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DIALOG_OPEN);
    dialog->setScale(0.f);
    dialog->runAction(engine::Sequence::create(
        engine::ScaleTo::create(OPEN_TIME, 1.1f), engine::ScaleTo::create(0.05f, 1.f),
        engine::CallFunc::create(this, &NotDownloadedNotice::didOpen)));

    setTouchMode(engine::TouchMode::ONE_BY_ONE);
    setTouchPriority(-128);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

void NotDownloadedNotice::didOpen() {
    busy_ = false;
}

// Touch and Back key both end here; the flags let only the first call through, so the sound and
// the removal happen once.
void NotDownloadedNotice::closeAnimation() {
    if (busy_ || closing_) {
        return;
    }
    busy_ = true;
    closing_ = true;
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DIALOG_CLOSE);
    getChildByTag(TAG_DIALOG)
        ->runAction(engine::Sequence::create(
            engine::ScaleTo::create(OPEN_TIME, 0.f),
            engine::CallFunc::create(this, &NotDownloadedNotice::didClose)));
}

void NotDownloadedNotice::didClose() {
    // The parent may hold the last reference, and the callback still receives this object. The
    // extra reference keeps it alive, and autorelease gives it up later instead of destroying it
    // inside its own method.
    retain();
    removeFromParent();
    if (closeCallback_) {
        // Moved to a local first, so the callback runs once and may set a new one without
        // destroying the function being run.
        auto callback = std::move(closeCallback_);
        closeCallback_ = nullptr;
        callback(this);
    }
    autorelease();
}

// Claiming the touch is what makes onTouchEnded arrive, and with swallowing on it goes no further.
bool NotDownloadedNotice::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void NotDownloadedNotice::onTouchEnded(engine::Touch*, engine::Event*) {
    closeAnimation();
}

void NotDownloadedNotice::keyBackClicked() {
    closeAnimation();
}

}  // namespace music_select
