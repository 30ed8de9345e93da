/*
 * Runs the cloud pop-ups: one base class builds, animates and closes them, and the subclasses
 * supply a picture, the question or notice choice and any music handling. Control goes from
 * initCloud through openAnimation and didOpen to an answer, then closeAnimation and didClose. The
 * hooks didStartOpening, willAnswerYes and willClose let a dialog change the background music at
 * fixed points of that path. The flags busy_, opened_ and closing_ keep the steps in order, and an
 * answer reaches the delegate only after closing has started.
 */
#include "music_select/select/dialog/ConfirmDialogs.h"

#include <algorithm>

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/menu/menu.h"
#include "engine/platform/file_utils.h"
#include "engine/sprites/sprite.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace music_select {

using engine::Vec2;
using preinstall::PreinSound;

namespace {

constexpr float OPEN_TIME = 0.2f;
constexpr float POP_TIME = 0.05f;
constexpr float BUTTON_GROW_TIME = 0.1f;
constexpr float YES_DELAY = 0.2f;
constexpr float NO_DELAY = 0.3f;
constexpr float CLOSE_TIME = 0.2f;
// Offsets count from the cloud's centre. On a 260 by 170 cloud the centre is (130, 85), so yes
// sits at (95, 57), no at (165, 57) and the text at (130, 120).
const Vec2 YES_OFFSET(-35.f, -28.f);
const Vec2 NO_OFFSET(35.f, -28.f);
constexpr float TEXT_RAISE = 35.f;

// Scale 1, 1.1, 1 in three short beats: the little bounce after a pop.
engine::FiniteTimeAction* popBounce() {
    return engine::Sequence::create(engine::ScaleTo::create(POP_TIME, 1.f),
                                    engine::ScaleTo::create(POP_TIME, 1.1f),
                                    engine::ScaleTo::create(POP_TIME, 1.f));
}

void playEffect(PreinSound::SE_SLOT slot) {
    util::SoundManager::getInstance()->playSE(slot);
}

}  // namespace

// The question flag decides two things: whether yes and no buttons are built, and whether cancel
// reports a cancel or a closed notice.
bool CloudDialog::initCloud(const std::string& className, const std::string& textPicture,
                            bool question) {
    if (!engine::Layer::init()) {
        return false;
    }
    setName(className);
    question_ = question;
    setTouchMode(engine::TouchMode::ONE_BY_ONE);
    setTouchPriority(DIALOG_TOUCH_PRIORITY);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Node* dialog = engine::Node::create();
    engine::Sprite* cloud = util::UI_Macro::createSprite("cloud_small.png");
    // The fallback size keeps the layout usable when the cloud picture is missing. With height 170
    // the centre rests at max(80, 85 + 8) = 93, which leaves 8 points below the cloud.
    const engine::Size size = cloud ? cloud->getContentSize() : engine::Size(260.f, 170.f);
    dialog->setContentSize(size);
    dialog->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Low on the screen, where small thumbs are, but never cut by its edge.
    dialog->setPosition(Vec2(win.width / 2.f, std::max(REST_Y, size.height / 2.f + 8.f)));
    addChild(dialog, TAG_DIALOG, TAG_DIALOG);

    const Vec2 centre(size.width / 2.f, size.height / 2.f);
    if (cloud) {
        cloud->setPosition(centre);
        dialog->addChild(cloud, TAG_CLOUD, TAG_CLOUD);
    }
    if (engine::Sprite* text = util::UI_Macro::createSprite(textPicture, TAG_TEXT, dialog)) {
        text->setPosition(centre + Vec2(0.f, TEXT_RAISE));
    }
    if (question) {
        engine::MenuItemSprite* yes =
            util::UI_Macro::createButton("cloud_yes.png", TAG_YES, this, &CloudDialog::onYes);
        engine::MenuItemSprite* no =
            util::UI_Macro::createButton("cloud_no.png", TAG_NO, this, &CloudDialog::onNo);
        engine::Menu* menu = engine::Menu::create(yes, no);
        menu->setPosition(Vec2(0.f, 0.f));
        if (yes) {
            yes->setPosition(centre + YES_OFFSET);
        }
        if (no) {
            no->setPosition(centre + NO_OFFSET);
        }
        dialog->addChild(menu, TAG_MENU, TAG_MENU);
    }
    return true;
}

// Opens at most once per dialog. The point is kept in from_ because closeAnimation shrinks the
// cloud back to it.
void CloudDialog::openAnimation(const Vec2& point) {
    if (busy_ || opened_ || closing_) {
        return;
    }
    busy_ = true;
    opened_ = true;
    from_ = point;
    playEffect(PreinSound::SE_DIALOG_OPEN);
    // The hook runs while busy_ is set, so no answer can come in before the music state has been
    // remembered.
    didStartOpening();

    engine::Node* dialog = getChildByTag(TAG_DIALOG);
    // The resting place set by initCloud has to be read before the next line overwrites it with
    // the starting point.
    const Vec2 rest = dialog->getPosition();
    dialog->setPosition(point);
    dialog->setScale(0.f);
    // Growing takes 0.2 s and the bounce 3 x 0.05 s, so didOpen runs after 0.35 s and answers are
    // accepted from then on.
    dialog->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(OPEN_TIME, 1.1f),
                              engine::MoveTo::create(OPEN_TIME, rest)),
        popBounce(), engine::CallFunc::create(this, &CloudDialog::didOpen)));

    // Notices have no menu and skip this part. The yes button starts growing at 0.2 s and the no
    // button at 0.3 s, so they settle at 0.45 s and 0.55 s, one after the other.
    if (engine::Node* menu = dialog->getChildByTag(TAG_MENU)) {
        const float delays[] = {YES_DELAY, NO_DELAY};
        const int tags[] = {TAG_YES, TAG_NO};
        for (int i = 0; i < 2; ++i) {
            engine::Node* button = menu->getChildByTag(tags[i]);
            if (!button) {
                continue;
            }
            button->setScale(0.f);
            button->runAction(engine::Sequence::create(
                engine::DelayTime::create(delays[i]),
                engine::ScaleTo::create(BUTTON_GROW_TIME, 1.1f), popBounce()));
        }
    }
}

void CloudDialog::didOpen() {
    busy_ = false;
    startIdleMotion();
}

// The scale loop lasts 2 s and the tilt loop about 5.1 s, so the two drift against each other and
// the motion looks less mechanical.
void CloudDialog::startIdleMotion() {
    engine::Node* dialog = getChildByTag(TAG_DIALOG);
    dialog->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(1.f, 1.05f), engine::ScaleTo::create(1.f, 1.f))));
    dialog->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::EaseInOut::create(engine::RotateTo::create(2.7532f, 5.f), 2.f),
        engine::EaseInOut::create(engine::RotateTo::create(2.345f, 0.f), 2.f))));
}

// Yes, no, an outside touch and the Back key all end up here, which makes it the one place where
// willClose has to be called. Called directly, it closes the dialog without giving the delegate an
// answer.
void CloudDialog::closeAnimation() {
    if (busy_ || closing_) {
        return;
    }
    busy_ = true;
    closing_ = true;
    willClose();
    playEffect(PreinSound::SE_DIALOG_CLOSE);
    engine::Node* dialog = getChildByTag(TAG_DIALOG);
    // The idle loops never end by themselves; left running, they would keep setting the scale
    // against the shrink.
    dialog->stopAllActions();
    dialog->runAction(
        engine::Sequence::create(engine::Spawn::create(engine::MoveTo::create(CLOSE_TIME, from_),
                                                       engine::ScaleTo::create(CLOSE_TIME, 0.f)),
                                 engine::CallFunc::create(this, &CloudDialog::didClose)));
}

void CloudDialog::didClose() {
    // closing_ stays set, so clearing busy_ here does not let the dialog open or answer again.
    busy_ = false;
    // Kept alive until the end of the frame: the closing action still runs.
    retain();
    removeFromParent();
    autorelease();
}

// The shared path for the no button, an outside touch and the Back key. closeAnimation sets the
// flags before the delegate is called, so a cancel made from inside the callback returns at once.
void CloudDialog::cancel() {
    if (busy_ || closing_) {
        return;
    }
    closeAnimation();
    if (delegate_) {
        if (question_) {
            delegate_->confirmDialogCancel(this);
        } else {
            delegate_->confirmDialogClosed(this);
        }
    }
}

void CloudDialog::onYes(engine::Ref*) {
    if (busy_ || closing_ || !question_) {
        return;
    }
    playEffect(PreinSound::SE_DIALOG_BUTTON);
    // Runs before closeAnimation, so a dialog's willAnswerYes comes ahead of its willClose.
    willAnswerYes();
    // Closing first makes the dialog busy, so an answer that reaches it
    // again while the owner handles this one is ignored.
    closeAnimation();
    if (delegate_) {
        delegate_->confirmDialogYes(this);
    }
}

// Only the button's sound is added here; cancel checks the flags again, closes and reports.
void CloudDialog::onNo(engine::Ref*) {
    if (busy_ || closing_ || !question_) {
        return;
    }
    if (playsNoSound()) {
        playEffect(PreinSound::SE_DIALOG_BUTTON);
    }
    cancel();
}

bool CloudDialog::onTouchBegan(engine::Touch*, engine::Event*) {
    // Every touch is ours while the dialog is up.
    return true;
}

void CloudDialog::onTouchEnded(engine::Touch*, engine::Event*) {
    cancel();
}

void CloudDialog::keyBackClicked() {
    cancel();
}

// --- the song download question

ConfirmDownloadView* ConfirmDownloadView::create(int musicId) {
    auto* dialog = new ConfirmDownloadView();
    return engine::finishCreate(dialog, dialog->initWithMusic(musicId));
}

bool ConfirmDownloadView::initWithMusic(int musicId) {
    musicId_ = musicId;
    return initCloud("ConfirmDownloadView", "txt_download.png", true);
}

// An empty path stands for a song that is not in the catalogue, and playSample tests for it.
std::string ConfirmDownloadView::samplePath(int musicId) {
    ShopMusic* music = ShopMusicsManager::getInstance()->getMusic(musicId);
    if (!music) {
        return {};
    }
    return engine::FileUtils::getInstance()->getWritablePath() + music->getSampleBgmFileName();
}

// Remembers the current music, then takes one of three ways: an unknown song changes nothing, an
// installed sample plays at once, and otherwise the music stops and waitForSample polls until the
// sample is there.
void ConfirmDownloadView::didStartOpening() {
    util::SoundManager* sound = util::SoundManager::getInstance();
    remembered_ = true;
    // Both values must be read before stopBgm or playSample changes what is current; willClose
    // restores from them.
    previousBgm_ = sound->getCurrentBgm();
    previousLoop_ = sound->getCurrentBgmLoop();
    ShopMusic* music = ShopMusicsManager::getInstance()->getMusic(musicId_);
    if (!music) {
        return;
    }
    if (music->isDownloadedLatestVersionSampleBGM()) {
        playSample();
        return;
    }
    sound->stopBgm(0.2f, false);
    // A sample download already under way is left to finish instead of being started a second
    // time.
    if (!music->isDownloadingSampleBGM()) {
        music->downloadSampleBGM();
    }
    schedule(&ConfirmDownloadView::waitForSample);
}

// Polling ends when the sample is installed, when the song is no longer in the catalogue, or when
// willClose unschedules it.
void ConfirmDownloadView::waitForSample(float) {
    ShopMusic* music = ShopMusicsManager::getInstance()->getMusic(musicId_);
    if (!music) {
        unschedule(&ConfirmDownloadView::waitForSample);
        return;
    }
    if (music->isDownloadedLatestVersionSampleBGM()) {
        unschedule(&ConfirmDownloadView::waitForSample);
        playSample();
    }
}

void ConfirmDownloadView::playSample() {
    const std::string path = samplePath(musicId_);
    util::SoundManager* sound = util::SoundManager::getInstance();
    // A sample that is already the current music is not started over.
    if (!path.empty() && sound->getCurrentBgm() != path) {
        sound->playBgm(path, true, 0.3f, 0.f);
    }
}

// Polling stops first, so that a late sample cannot replace the music restored below. When
// remembered_ is false the dialog never started opening, so it has changed no music and has none
// to restore.
void ConfirmDownloadView::willClose() {
    unschedule(&ConfirmDownloadView::waitForSample);
    if (!remembered_) {
        return;
    }
    util::SoundManager* sound = util::SoundManager::getInstance();
    // Nothing was playing before, so the sample is only stopped.
    if (previousBgm_.empty()) {
        sound->stopBgm(0.5f, false);
        return;
    }
    // Still the same music and not fading away (the sample was already the
    // current music): nothing to bring back.
    if (sound->getCurrentBgm() == previousBgm_ && sound->isPlayingBgm() && !sound->isFading()) {
        return;
    }
    sound->playBgm(previousBgm_, previousLoop_, 0.5f, 0.f);
}

// --- newer song data

ConfirmReDownload* ConfirmReDownload::create() {
    auto* dialog = new ConfirmReDownload();
    return engine::finishCreate(dialog, dialog->init());
}

bool ConfirmReDownload::init() {
    return initCloud("ConfirmReDownload", "txt_dl_new.png", true);
}

// Only notes the music here; opening this question does not change it.
void ConfirmReDownload::didStartOpening() {
    util::SoundManager* sound = util::SoundManager::getInstance();
    previousBgm_ = sound->getCurrentBgm();
    previousLoop_ = sound->getCurrentBgmLoop();
}

// Yes starts the remembered music again, while any other way of closing leaves the sound as it is.
// With no remembered music nothing is started.
void ConfirmReDownload::willAnswerYes() {
    if (!previousBgm_.empty()) {
        util::SoundManager::getInstance()->playBgm(previousBgm_, previousLoop_, 0.2f, 0.f);
    }
}

// --- the plain ones

ConfirmExit* ConfirmExit::create() {
    auto* dialog = new ConfirmExit();
    return engine::finishCreate(dialog, dialog->init());
}

bool ConfirmExit::init() {
    return initCloud("ConfirmExit", "txt_quitapp.png", true);
}

InformationTooManyDownload* InformationTooManyDownload::create() {
    auto* dialog = new InformationTooManyDownload();
    return engine::finishCreate(dialog, dialog->init());
}

// Passing false makes this a notice: it has no buttons, and a touch or the Back key closes it and
// reports confirmDialogClosed.
bool InformationTooManyDownload::init() {
    return initCloud("InformationTooManyDownload", "txt_dl_limit.png", false);
}

InformationDisconnect* InformationDisconnect::create() {
    auto* dialog = new InformationDisconnect();
    return engine::finishCreate(dialog, dialog->init());
}

bool InformationDisconnect::init() {
    return initCloud("InformationDisconnect", "txt_retry.png", false);
}

InformationNotDownloaded* InformationNotDownloaded::create() {
    auto* dialog = new InformationNotDownloaded();
    return engine::finishCreate(dialog, dialog->init());
}

bool InformationNotDownloaded::init() {
    return initCloud("InformationNotDownloaded", "txt_request_download.png", false);
}

}  // namespace music_select
