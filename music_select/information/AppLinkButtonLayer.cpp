/*
 * Shows one randomly chosen link from the manager's list as a swinging image button. A tap goes
 * only to the delegate; opening the link is a separate call that looks the stored index up again
 * in the current list.
 */
#include "music_select/information/AppLinkButtonLayer.h"

#include "engine/actions/action_composite.h"
#include "engine/actions/action_interval.h"
#include "engine/menu/menu.h"
#include "music_select/information/AppLinkManager.h"
#include "util/BrowserLauncher.h"
#include "util/Random.h"
#include "util/UI_Macro.h"

namespace music_select {

AppLinkButtonLayer* AppLinkButtonLayer::create() {
    auto* layer = new AppLinkButtonLayer();
    return engine::finishCreate(layer, layer->init());
}

bool AppLinkButtonLayer::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    const auto& list = AppLinkManager::getInstance()->getList();
    if (list.empty()) {
        return false;
    }
    setName("AppLinkButtonLayer");
    // The empty check above has to come first, so that the range given here is at least 1.
    index_ = util::Random::getInstance()->nextInt(static_cast<int>(list.size()));
    AppLinkManager* links = AppLinkManager::getInstance();
    int id = list[index_]->id;
    engine::MenuItemSprite* button =
        util::UI_Macro::createButton(links->getImagePath(id, 1), links->getImagePath(id, 2),
                                     BUTTON_TAG, this, &AppLinkButtonLayer::onTapBuffon);
    // Without a button the layer is still created, with an empty menu and zero size.
    engine::Menu* menu = button ? engine::Menu::create(button) : engine::Menu::create();
    if (button) {
        const engine::Size size = button->getContentSize();
        button->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        setContentSize(size);
    } else {
        setContentSize(engine::Size());
    }
    menu->setPosition(engine::Vec2(0, 0));
    addChild(menu, 2, BUTTON_TAG);
    // One swing takes 0.2 + 0.4 + 0.2 = 0.8 seconds and ends at 0 degrees, where it began, so the
    // repeats join without a jump.
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::RotateTo::create(0.2f, 10.f), engine::RotateTo::create(0.4f, -10.f),
        engine::RotateTo::create(0.2f, 0.f))));
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    ignoreAnchorPointForPosition(false);
    return true;
}

void AppLinkButtonLayer::onTapBuffon(engine::Ref*) {
    if (delegate_) {
        delegate_->onAppLinkButton(this);
    }
}

bool AppLinkButtonLayer::openLinkAt(int index) {
    // The list can have changed since the index was drawn, so the range is checked at the moment
    // of opening.
    const auto& list = AppLinkManager::getInstance()->getList();
    if (index < 0 || index >= static_cast<int>(list.size())) {
        return false;
    }
    const AppLinkManager::S_LINK& l = *list[index];
    util::BrowserLauncher::getInstance()->goApp(l.url, l.schema, l.package_name, l.class_name);
    return true;
}

}  // namespace music_select
