/*
 * Builds three pages inside one clipped list area and slides between them. The main page shows the
 * current picks, and each list page is reached from it and leads back to it. A busy flag is held
 * from the start of a slide until pageSwitched, so a second switch can't start in between. A pick
 * isn't passed back from a list to the main page: the managers notify this layer as an observer
 * and it redraws the thumbnail. Taps that can't choose an item arrive through the delegate methods
 * and open one notice at a time.
 */
#include "music_select/select/chooser/MusicSelectPanelAndBG.h"

#include <string>

#include "draw/ColorTo.h"
#include "draw/ScissorLayer.h"
#include "engine/actions/actions.h"
#include "engine/menu/menu.h"
#include "engine/sprites/sprite.h"
#include "music_select/select/album/MusicSelectConfirmPresent.h"
#include "music_select/select/album/PopupGeometry.h"
#include "music_select/select/album/PopupParts.h"
#include "music_select/select/dialog/ConfirmDialogs.h"
#include "music_select/story/EventManager.h"
#include "util/PreinSound.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace music_select {

using engine::Vec2;

// Indexed by the PAGE values, so the order here has to follow that enum: main, pad sets,
// backgrounds.
const engine::Color3B MusicSelectPanelAndBG::PAGE_COLORS[3] = {
    {255, 100, 170}, {100, 200, 60}, {180, 100, 220}};
// Uses the same index as PAGE_COLORS; a new page needs an entry in both arrays.
const char* const MusicSelectPanelAndBG::PAGE_TITLES[3] = {
    "title_bgpanelchage.png", "title_panelchage.png", "title_bgchage.png"};

MusicSelectPanelAndBG* MusicSelectPanelAndBG::create() {
    auto* layer = new MusicSelectPanelAndBG();
    return engine::finishCreate(layer, layer->init());
}

// Every early return comes before the observers are registered, so a layer that fails here leaves
// observing_ false and the destructor has nothing to undo.
bool MusicSelectPanelAndBG::init() {
    if (!initPopup("MusicSelectPanelAndBG", popup_geometry::WINDOW_SIZE,
                   popup_geometry::HEADER_HEIGHT, popup_geometry::LIST_SIZE,
                   popup_geometry::LIST_BOTTOM, PAGE_COLORS[PAGE_MAIN])) {
        return false;
    }
    useSheet(THUMBNAIL_SHEET);
    addHeaderPictures(PAGE_TITLES[PAGE_MAIN]);
    // Sets main_, which both observer callbacks use without a null check, so it has to run before
    // they are registered below.
    buildMain();
    const engine::Size& list = getListSize();
    panelScroll_ = MusicSelectPanelScroll::create(list, this);
    backgroundScroll_ = MusicSelectBackgroundScroll::create(list, this);
    if (!panelScroll_ || !backgroundScroll_) {
        return false;
    }
    // The tag doubles as the z-order, which puts the lists (11 and 12) above the main page (10).
    getListClip()->addChild(panelScroll_, TAG_PANEL_SCROLL, TAG_PANEL_SCROLL);
    getListClip()->addChild(backgroundScroll_, TAG_BACKGROUND_SCROLL, TAG_BACKGROUND_SCROLL);
    for (MusicSelectTableView* scroll : {static_cast<MusicSelectTableView*>(panelScroll_),
                                         static_cast<MusicSelectTableView*>(backgroundScroll_)}) {
        // Waiting off the right edge until its page is shown.
        scroll->setPosition(Vec2(list.width * 1.5f, 0.f));
        // Hiding and switching off touch are separate steps here, and showList reverses both when
        // the list's page opens.
        scroll->setVisible(false);
        scroll->setTouchEnabled(false);
    }
    // Registered last, once the nodes the callback reaches exist. The cast turns a pointer to a
    // member of this class into the manager's own callback type.
    PanelManager::getInstance()->addObserver(
        this, static_cast<PanelManager::Callback>(&MusicSelectPanelAndBG::onChangePanel));
    BackgroundManager::getInstance()->addObserver(
        this, static_cast<BackgroundManager::Callback>(&MusicSelectPanelAndBG::onChangeBackground));
    observing_ = true;
    return true;
}

MusicSelectPanelAndBG::~MusicSelectPanelAndBG() {
    // The managers were given a bare pointer to this layer, so it must be taken back before the
    // layer is gone.
    if (observing_) {
        PanelManager::getInstance()->deleteObserver(this);
        BackgroundManager::getInstance()->deleteObserver(this);
    }
}

// Lays both sections out from the list's size. With a list 300 high the section tops are 272 and
// 132, and the thumbnails and change buttons sit 95 lower, at 177 and 37.
void MusicSelectPanelAndBG::buildMain() {
    const engine::Size& list = getListSize();
    main_ = engine::Node::create();
    main_->setContentSize(list);
    // With the anchor in the middle, the node's position is the page's centre. The slides in
    // showList and showMain count on that when they move it to plus or minus half the list width.
    main_->ignoreAnchorPointForPosition(false);
    main_->setAnchorPoint(Vec2(0.5f, 0.5f));
    main_->setPosition(Vec2(list.width / 2.f, list.height / 2.f));
    getListClip()->addChild(main_, TAG_MAIN, TAG_MAIN);

    const float cx = list.width / 2.f;
    // Two sections, pad sets above backgrounds: a title, the current
    // thumbnail on the left and its change button on the right.
    const float sectionTop[2] = {list.height - 28.f, list.height / 2.f - 18.f};
    popup_parts::sprite("title_panel.png", main_, Vec2(cx, sectionTop[0]), 1, TAG_PANEL_TITLE);
    popup_parts::sprite("title_bg.png", main_, Vec2(cx, sectionTop[1]), 1, TAG_BACKGROUND_TITLE);
    // The ids are read once, for the first drawing; later changes reach the pictures through
    // onChangePanel and onChangeBackground.
    const int panelId = PanelManager::getInstance()->getSelectedID();
    const int bgId = BackgroundManager::getInstance()->getSelectedID();
    // If the picture can't be made the page simply goes without it, and the change callback then
    // finds no child under this tag and does nothing.
    if (engine::Sprite* pad =
            popup_parts::sprite("panel_thumbnail_" + std::to_string(panelId) + ".png", main_,
                                Vec2(cx - 65.f, sectionTop[0] - 95.f), 1, TAG_PANEL_PICTURE)) {
        pad->setScale(1.2f);
    }
    if (engine::Sprite* bg =
            popup_parts::sprite(BackgroundManager::getInstance()->getImageFilename(bgId), main_,
                                Vec2(cx - 65.f, sectionTop[1] - 95.f), 1, TAG_BACKGROUND_PICTURE)) {
        bg->setScale(1.2f);
    }
    engine::MenuItemSprite* panelChange = util::UI_Macro::createButton(
        "btn_change.png", TAG_PANEL_CHANGE, this, &MusicSelectPanelAndBG::onButtonPanel);
    engine::MenuItemSprite* bgChange = util::UI_Macro::createButton(
        "btn_change.png", TAG_BACKGROUND_CHANGE, this, &MusicSelectPanelAndBG::onButtonBG);
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(Vec2(0.f, 0.f));
    if (panelChange) {
        panelChange->setPosition(Vec2(cx + 70.f, sectionTop[0] - 95.f));
        menu->addChild(panelChange, 0, TAG_PANEL_CHANGE);
    }
    if (bgChange) {
        bgChange->setPosition(Vec2(cx + 70.f, sectionTop[1] - 95.f));
        menu->addChild(bgChange, 0, TAG_BACKGROUND_CHANGE);
    }
    // showList and pageSwitched find the menu by this tag to switch it off and on.
    main_->addChild(menu, 2, TAG_MAIN_MENU);
}

// Gives null for the main page, which is not a list. Both callers use the result unchecked, so
// they must ask only for a list page.
MusicSelectTableView* MusicSelectPanelAndBG::listOf(int page) const {
    if (page == PAGE_PANEL) {
        return panelScroll_;
    }
    if (page == PAGE_BACKGROUND) {
        return backgroundScroll_;
    }
    return nullptr;
}

// Takes a valid PAGE value, since it indexes both arrays unchecked. The tint runs for PAGE_TIME,
// the same time as the slide, and the corner picture matches what onCornerButton does on that
// page.
void MusicSelectPanelAndBG::setPageLook(int page) {
    getWindow()->runAction(draw::ColorTo::create(PAGE_TIME, PAGE_COLORS[page]));
    if (auto* title = dynamic_cast<engine::Sprite*>(getHeader()->getChildByTag(TAG_TITLE))) {
        util::UI_Macro::updateSprite(title, PAGE_TITLES[page], false, 0.f);
    }
    setCornerPicture(page == PAGE_MAIN ? "btn_close.png" : "btn_back.png");
}

void MusicSelectPanelAndBG::showPanel() {
    showList(PAGE_PANEL);
}

void MusicSelectPanelAndBG::showBackground() {
    showList(PAGE_BACKGROUND);
}

// A list opens only from the main page, so going from one list to the other means passing through
// showMain.
void MusicSelectPanelAndBG::showList(int page) {
    if (isBusy() || isClosing() || page_ != PAGE_MAIN) {
        return;
    }
    setBusy(true);
    // Changed at the start of the slide, so getPage already names the new page while it is still
    // moving in.
    page_ = page;
    setPageLook(page);
    const engine::Size& list = getListSize();
    // Both nodes travel one full width. In a list 300 wide the main page goes from x 150 to -150
    // while the list goes from 450 to 150, so they stay side by side on the way.
    main_->runAction(engine::Sequence::create(
        engine::MoveTo::create(PAGE_TIME, Vec2(-list.width / 2.f, list.height / 2.f)),
        engine::Hide::create()));
    // Keeps the change buttons from answering until pageSwitched turns the menu on again, back on
    // the main page.
    if (auto* menu = dynamic_cast<engine::Menu*>(main_->getChildByTag(TAG_MAIN_MENU))) {
        menu->setEnabled(false);
    }
    MusicSelectTableView* scroll = listOf(page);
    scroll->setVisible(true);
    scroll->setTouchEnabled(true);
    scroll->setPosition(Vec2(list.width * 1.5f, 0.f));
    scroll->runAction(engine::MoveTo::create(PAGE_TIME, Vec2(list.width / 2.f, 0.f)));
    util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_DECIDE);
    // The wait runs on this layer and lasts as long as the slides, so the busy flag is dropped
    // when they are due to end.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(PAGE_TIME),
        engine::CallFunc::create(this, &MusicSelectPanelAndBG::pageSwitched)));
}

void MusicSelectPanelAndBG::showMain() {
    if (isBusy() || isClosing() || page_ == PAGE_MAIN) {
        return;
    }
    setBusy(true);
    // Must be fetched before page_ is reset, because listOf gives null for the main page.
    MusicSelectTableView* scroll = listOf(page_);
    page_ = PAGE_MAIN;
    setPageLook(PAGE_MAIN);
    const engine::Size& list = getListSize();
    // Touch goes off at once, so the list can't be used while it slides away; it is hidden only at
    // the end of the move.
    scroll->setTouchEnabled(false);
    scroll->runAction(engine::Sequence::create(
        engine::MoveTo::create(PAGE_TIME, Vec2(list.width * 1.5f, 0.f)), engine::Hide::create()));
    // The Hide at the end of showList's slide left the page invisible, so it has to be shown
    // before it moves in.
    main_->setVisible(true);
    main_->runAction(engine::MoveTo::create(PAGE_TIME, Vec2(list.width / 2.f, list.height / 2.f)));
    runAction(engine::Sequence::create(
        engine::DelayTime::create(PAGE_TIME),
        engine::CallFunc::create(this, &MusicSelectPanelAndBG::pageSwitched)));
}

// Ends both kinds of slide. The menu comes back only when the main page is the one that arrived.
void MusicSelectPanelAndBG::pageSwitched() {
    setBusy(false);
    if (page_ == PAGE_MAIN) {
        if (auto* menu = dynamic_cast<engine::Menu*>(main_->getChildByTag(TAG_MAIN_MENU))) {
            menu->setEnabled(true);
        }
    }
}

// Steps back one level at a time: a list returns to the main page, and the main page closes the
// pop-up. During a slide the step back is refused by showMain's busy check.
void MusicSelectPanelAndBG::onCornerButton() {
    if (page_ == PAGE_MAIN) {
        closeAnimation();
    } else {
        showMain();
    }
}

// Shares its tag with the present pop-up, so while either is up a further tap opens nothing.
void MusicSelectPanelAndBG::openNotDownloaded() {
    if (getNotice()) {
        return;
    }
    if (InformationNotDownloaded* notice = InformationNotDownloaded::create()) {
        notice->setDelegate(this);
        addChild(notice, TAG_NOTICE, TAG_NOTICE);
        notice->openAnimation(Vec2(getContentSize().width / 2.f, getContentSize().height / 2.f));
    }
}

void MusicSelectPanelAndBG::openPresent(int storyIndex) {
    if (getNotice()) {
        return;
    }
    const EventManager::S_STORY_DATA* story = EventManager::getInstance()->getStoryData(storyIndex);
    // A story step that is unknown or has a negative present index has nothing to show, so the tap
    // ends here without a pop-up.
    if (!story || story->presentIndex < 0) {
        return;
    }
    if (MusicSelectConfirmPresent* present =
            MusicSelectConfirmPresent::create(story->presentIndex)) {
        present->setPosition(Vec2(getContentSize().width / 2.f, getContentSize().height / 2.f));
        addChild(present, TAG_NOTICE, TAG_NOTICE);
    }
}

void MusicSelectPanelAndBG::panelScrollConfirmNotDownloaded(MusicSelectPanelScroll*) {
    openNotDownloaded();
}

void MusicSelectPanelAndBG::panelScrollConfirmLocked(MusicSelectPanelScroll*, int storyIndex) {
    openPresent(storyIndex);
}

void MusicSelectPanelAndBG::backgroundScrollConfirmNotDownloaded(MusicSelectBackgroundScroll*) {
    openNotDownloaded();
}

void MusicSelectPanelAndBG::backgroundScrollConfirmLocked(MusicSelectBackgroundScroll*,
                                                          int storyIndex) {
    openPresent(storyIndex);
}

// Reacts only to a change of selection. The main page may be hidden behind a list at this time,
// but it is still in the tree, so it already has the new picture when it slides back.
int MusicSelectPanelAndBG::onChangePanel(PanelManager* manager,
                                         PanelManager::NOTIFICATION_TYPE type) {
    if (type != PanelManager::NOTIFICATION_CHANGE_SELECT) {
        return 0;
    }
    if (auto* pad = dynamic_cast<engine::Sprite*>(main_->getChildByTag(TAG_PANEL_PICTURE))) {
        util::UI_Macro::updateSprite(
            pad, "panel_thumbnail_" + std::to_string(manager->getSelectedID()) + ".png", false,
            0.f);
    }
    return 0;
}

int MusicSelectPanelAndBG::onChangeBackground(BackgroundManager* manager,
                                              BackgroundManager::NOTIFICATION_TYPE type) {
    if (type != BackgroundManager::NOTIFICATION_CHANGE_SELECT) {
        return 0;
    }
    // The file name comes from the manager, as in buildMain, so both places show the same picture
    // for an id.
    if (auto* bg = dynamic_cast<engine::Sprite*>(main_->getChildByTag(TAG_BACKGROUND_PICTURE))) {
        util::UI_Macro::updateSprite(bg, manager->getImageFilename(manager->getSelectedID()), false,
                                     0.f);
    }
    return 0;
}

}  // namespace music_select
