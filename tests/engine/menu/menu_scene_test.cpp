/*
 * Drives menus with simulated touches and checks which item is selected, which callback runs and
 * which touches fall through to a layer below. Touches go through the fixture's touch helpers to
 * the dispatcher, which offers them to the menu ahead of an ordinary layer at priority 0; a menu
 * that claims one follows it until it is lifted or cancelled. Much of the code covers changes made
 * in the middle of a touch, such as disabling, hiding or removing the menu or its item. The last
 * tests cover image items and the alignment of items around the menu's origin.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/director/director.h"
#include "engine/director/glview.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/menu/menu.h"
#include "engine/platform/file_utils.h"
#include "engine/render/image.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {

// View and design area are given the same size, so one point is one pixel and the touch positions
// need no conversion.
constexpr float WIN_W = 320.f;
constexpr float WIN_H = 480.f;

// Claims every touch it sees, like a full-screen game layer.
class GreedyLayer : public Layer {
public:
    // The returned layer is autoreleased: it must be added to a parent to live past the next drain
    // of the pool. Mode and priority are set before touches are enabled, so both are in place when
    // the layer registers.
    static GreedyLayer* create(int priority) {
        auto* l = new GreedyLayer();
        l->init();
        l->autorelease();
        l->setTouchMode(TouchMode::ONE_BY_ONE);
        l->setTouchPriority(priority);
        l->setTouchEnabled(true);
        return l;
    }
    bool onTouchBegan(Touch*, Event*) override {
        ++began;
        // Returning true claims the touch, which is why a matching onTouchEnded is counted later.
        return true;
    }
    void onTouchEnded(Touch*, Event*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

// Starts each test with an empty running scene and offers single-finger helpers in design
// coordinates.
class MenuSceneTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        useView(WIN_W, WIN_H, WIN_W, WIN_H, engine::ResolutionPolicy::EXACT_FIT);
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_);
        // One frame lets the new scene take the stage before a test adds nodes or sends touches.
        step();
    }

    TouchDispatcher* touches() { return Director::getInstance()->getTouchDispatcher(); }
    // Points in design space, origin bottom-left.
    void down(float x, float y) { touchDown(1, Vec2(x, y)); }
    // The short helpers share finger id 1. Tests with two fingers call touchDown and touchUp with
    // their own ids.
    void move(float x, float y) { touchMove(1, Vec2(x, y)); }
    void up(float x, float y) { touchUp(1, Vec2(x, y)); }
    // This overload hides the base class tap, so the call has to name EngineTest explicitly.
    void tap(float x, float y) { EngineTest::tap(Vec2(x, y)); }

    // A 40 x 20 item whose centre is at menu-local (x, y); counts activations.
    MenuItem* makeItem(float x, float y, int* counter) {
        // The lambda copies the pointer, not the count, so the caller's int must outlive any tap
        // on the item.
        MenuItem* item = MenuItem::create([counter](Ref*) { ++*counter; });
        item->setContentSize(Size(40.f, 20.f));
        item->setPosition(Vec2(x, y));
        return item;
    }

    Scene* scene_ = nullptr;
};

// The menu's origin is the window centre (160, 240).
TEST_F(MenuSceneTest, MenuTakesTouchBeforeOrdinaryLayerAndSwallowsIt) {
    // Priority 0 is the ordinary level; the menu has to be asked before it regardless of the order
    // in which the two were added.
    GreedyLayer* below = GreedyLayer::create(0);
    scene_->addChild(below);
    int activated = 0;
    Menu* menu = Menu::create(makeItem(0.f, 0.f, &activated));
    scene_->addChild(menu);  // added after the layer, yet asked first

    tap(160.f, 240.f);
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(below->began, 0);

    // Off every item the menu refuses the touch and the layer gets it.
    tap(10.f, 10.f);
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(below->began, 1);
    EXPECT_EQ(below->ended, 1);
}

TEST_F(MenuSceneTest, HitTestIsTheItemsOwnBoxWithInclusiveEdges) {
    int activated = 0;
    MenuItem* item = makeItem(0.f, 0.f, &activated);
    item->setScale(2.f);  // now 80 x 40 on screen, centred on (160, 240)
    scene_->addChild(Menu::create(item));

    struct Case {
        float x, y;
        bool hits;
    };
    // The scaled box runs from 120 to 200 across and 220 to 260 up, edges included. Unscaled it
    // would be 140 to 180 by 230 to 250, which leaves (190, 225) outside.
    const Case cases[] = {
        {120.f, 220.f, true},   // bottom-left corner
        {200.f, 260.f, true},   // top-right corner
        {119.f, 240.f, false},  // just left
        {160.f, 261.f, false},  // just above
        {190.f, 225.f, true},   // inside only because of the scale
    };
    // A running total: a miss leaves it as it was, so a wrong activation shows up at the case that
    // caused it.
    int expected = 0;
    for (const Case& c : cases) {
        tap(c.x, c.y);
        expected += c.hits ? 1 : 0;
        EXPECT_EQ(activated, expected) << c.x << "," << c.y;
    }
}

TEST_F(MenuSceneTest, ItemsThatCannotBeTappedLetTheTouchThrough) {
    struct Case {
        std::string name;
        // Makes the item untappable in one way; it receives the menu, the item and the node that
        // holds the menu.
        std::function<void(Menu*, MenuItem*, Node*)> spoil;
    };
    const Case cases[] = {
        {"item disabled", [](Menu*, MenuItem* i, Node*) { i->setEnabled(false); }},
        {"item hidden", [](Menu*, MenuItem* i, Node*) { i->setVisible(false); }},
        {"menu hidden", [](Menu* m, MenuItem*, Node*) { m->setVisible(false); }},
        {"ancestor hidden", [](Menu*, MenuItem*, Node* holder) { holder->setVisible(false); }},
        {"menu disabled", [](Menu* m, MenuItem*, Node*) { m->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        // Starting from an empty scene keeps one case's change out of the next, and drops items
        // whose callbacks point at the previous case's counter.
        scene_->removeAllChildren();
        GreedyLayer* below = GreedyLayer::create(0);
        scene_->addChild(below);
        // The menu sits under a node of its own, so an ancestor can be hidden without hiding the
        // layer that should receive the touch.
        Node* holder = Node::create();
        scene_->addChild(holder);
        int activated = 0;
        MenuItem* item = makeItem(0.f, 0.f, &activated);
        Menu* menu = Menu::create(item);
        holder->addChild(menu);
        c.spoil(menu, item, holder);

        tap(160.f, 240.f);
        EXPECT_EQ(activated, 0) << c.name;
        // The tap lands on the item's centre, so the layer getting it proves that the menu refused
        // the touch instead of swallowing it without effect.
        EXPECT_EQ(below->began, 1) << c.name;
    }
}

TEST_F(MenuSceneTest, SelectionFollowsTheFingerAndOnlyReleaseOnAnItemActivates) {
    int left = 0;
    int right = 0;
    // The two boxes cover x 90 to 130 and 190 to 230, both at y 230 to 250, with a gap between
    // them.
    MenuItem* a = makeItem(-50.f, 0.f, &left);  // centre (110, 240)
    MenuItem* b = makeItem(50.f, 0.f, &right);  // centre (210, 240)
    Menu* menu = Menu::create(a, b);
    scene_->addChild(menu);

    down(110.f, 240.f);
    EXPECT_TRUE(a->isSelected());
    // The menu claimed the touch on the way down, so it keeps receiving the moves and shifts the
    // selection from one item to the other.
    move(210.f, 240.f);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    move(160.f, 100.f);  // off every item
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_FALSE(b->isSelected());
    up(160.f, 100.f);
    // The sum covers both counters: lifting off the items must activate neither the first one
    // touched nor the last one selected.
    EXPECT_EQ(left + right, 0);

    // Sliding back onto an item before lifting still counts.
    down(110.f, 240.f);
    move(160.f, 100.f);
    // (205, 245) is off-centre but inside the second box. The item under the finger at release
    // counts, not the one first pressed.
    move(205.f, 245.f);
    up(205.f, 245.f);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 1);
    EXPECT_FALSE(b->isSelected());

    // Switching the menu off while the finger is down cancels the tap.
    down(210.f, 240.f);
    // Enabled state has to be respected at release too, since the touch was claimed while the menu
    // was still on.
    menu->setEnabled(false);
    up(210.f, 240.f);
    EXPECT_EQ(right, 1);
    menu->setEnabled(true);
    down(210.f, 240.f);
    // The same rule for the item: one hidden after the press must not fire on release, even with
    // the finger still over its place.
    b->setVisible(false);
    up(210.f, 240.f);
    EXPECT_EQ(right, 1);
    b->setVisible(true);

    // A cancelled touch unselects without activating.
    down(210.f, 240.f);
    touchCancel(1, Vec2(210.f, 240.f));
    EXPECT_FALSE(b->isSelected());
    // Tracking must end along with the selection, or the menu would go on treating the cancelled
    // finger as its own.
    EXPECT_FALSE(menu->isTracking());
    EXPECT_EQ(right, 1);
}

TEST_F(MenuSceneTest, OneFingerAtATime) {
    int activated = 0;
    Menu* menu = Menu::create(makeItem(0.f, 0.f, &activated));
    scene_->addChild(menu);
    GreedyLayer* below = GreedyLayer::create(0);
    scene_->addChild(below);

    touchDown(1, Vec2(160.f, 240.f));
    // The second finger also lands on the item, so it is refused because the menu is busy and not
    // because it missed.
    touchDown(2, Vec2(165.f, 240.f));
    EXPECT_EQ(below->began, 1);  // the second finger was refused by the menu
    // Lifting the finger that the menu does not track must neither activate the item nor end the
    // first finger's tap.
    touchUp(2, Vec2(165.f, 240.f));
    EXPECT_EQ(activated, 0);
    touchUp(1, Vec2(160.f, 240.f));
    EXPECT_EQ(activated, 1);
}

TEST_F(MenuSceneTest, TouchesSwitchedOffMidTapDoNotJamTheMenu) {
    int activated = 0;
    Menu* menu = Menu::create(makeItem(0.f, 0.f, &activated));
    scene_->addChild(menu);
    down(160.f, 240.f);
    // Once touches are off, the release can't complete the tap. The menu has to forget the finger
    // itself; otherwise the final tap would be refused like a second finger.
    menu->setTouchEnabled(false);
    up(160.f, 240.f);
    menu->setTouchEnabled(true);
    EXPECT_EQ(activated, 0);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    tap(160.f, 240.f);
    EXPECT_EQ(activated, 1);
}

TEST_F(MenuSceneTest, RegistrationsMadeByACallbackTakeEffectAfterTheDispatch) {
    int second = 0;
    // Declared outside the lambda and captured by reference, so the test can examine the menu that
    // the callback creates.
    Menu* follower = nullptr;
    int first = 0;
    MenuItem* opener = MenuItem::create([&](Ref*) {
        ++first;
        // A new menu registered while the touch is being delivered: it must
        // not disturb this dispatch, but must see the next touch.
        follower = Menu::create(makeItem(0.f, 60.f, &second));
        scene_->addChild(follower, 10);
    });
    opener->setContentSize(Size(40.f, 20.f));
    Menu* menu = Menu::create(opener);
    scene_->addChild(menu);

    tap(160.f, 240.f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    ASSERT_NE(follower, nullptr);
    // The cast selects the TargetedTouchDelegate base, whose address can differ from that of the
    // menu object, so the dispatcher is asked about the right pointer.
    EXPECT_TRUE(touches()->isRegistered(static_cast<TargetedTouchDelegate*>(follower)));

    // The follower's item is centred at 240 + 60 = 300. The opener's box ends at y 250, so this
    // tap can't reach it and first stays at 1.
    tap(160.f, 300.f);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
}

TEST_F(MenuSceneTest, CallbackMayRemoveItsOwnMenu) {
    int activated = 0;
    // Captured by reference while still null, and assigned before the tap, so the callback sees
    // the finished menu.
    Menu* menu = nullptr;
    MenuItem* closer = MenuItem::create([&](Ref*) {
        ++activated;
        // Runs while the menu is still handling the release. Menu and item have to stay alive
        // until that call returns, although the scene has let go of them.
        menu->removeFromParent();
    });
    closer->setContentSize(Size(40.f, 20.f));
    menu = Menu::create(closer);
    scene_->addChild(menu);

    tap(160.f, 240.f);
    EXPECT_EQ(activated, 1);
    step();  // the autorelease pool drains; nothing refers to the menu now
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    // Tapping the same place again shows that no registration for the removed menu is left behind;
    // a stale one would call into a destroyed object.
    tap(160.f, 240.f);
    EXPECT_EQ(activated, 1);
}

TEST_F(MenuSceneTest, ItemRemovedUnderTheFingerIsReleasedUnselected) {
    int activated = 0;
    MenuItem* item = makeItem(0.f, 0.f, &activated);
    // The extra reference keeps the item alive after it leaves the menu, so its state and
    // reference count can still be read.
    item->retain();
    Menu* menu = Menu::create(item);
    scene_->addChild(menu);
    down(160.f, 240.f);
    item->removeFromParent();
    // Checked before the finger lifts: removing the item has to clear the selection at once, not
    // at the next touch event.
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    up(160.f, 240.f);
    EXPECT_EQ(activated, 0);
    EXPECT_FALSE(item->isSelected());
    step();                                    // drains the autorelease pool
    EXPECT_EQ(item->getReferenceCount(), 1u);  // the menu holds nothing any more
    item->release();
}

TEST_F(MenuSceneTest, LeavingTheStageWithAFingerDownNeverActivates) {
    int activated = 0;
    MenuItem* item = makeItem(0.f, 0.f, &activated);
    Menu* menu = Menu::create(item);
    // Held by the test so that the menu and its item can be examined after leaving the scene, and
    // released only after the late touch has been sent.
    menu->retain();
    scene_->addChild(menu);
    down(160.f, 240.f);
    EXPECT_TRUE(item->isSelected());
    menu->removeFromParent();
    // Leaving the scene must unselect the item straight away, as the menu may get no further event
    // for this finger.
    EXPECT_FALSE(item->isSelected());
    up(160.f, 240.f);
    EXPECT_EQ(activated, 0);
    menu->release();
}

TEST_F(MenuSceneTest, TargetSelectorCallbackReceivesTheItem) {
    // Stands for a target object with a member function as its callback; last records the sender
    // so it can be compared with the item.
    struct Owner : public Layer {
        Ref* last = nullptr;
        void onTap(Ref* sender) { last = sender; }
    };
    Owner owner;
    MenuItem* item = MenuItem::create(&owner, &Owner::onTap);
    item->setContentSize(Size(40.f, 20.f));
    scene_->addChild(Menu::create(item));
    tap(160.f, 240.f);
    EXPECT_EQ(owner.last, item);
}

TEST_F(MenuSceneTest, SpriteItemShowsTheImageForItsState) {
    // Plain nodes with a size are enough here, since the item deals with the size and visibility
    // of its images and not their content.
    auto image = [](float w, float h) {
        Node* n = Node::create();
        n->setContentSize(Size(w, h));
        return n;
    };
    Node* normal = image(60.f, 30.f);
    Node* selected = image(60.f, 30.f);
    Node* disabled = image(60.f, 30.f);
    MenuItemSprite* item = MenuItemSprite::create(normal, selected, disabled);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(60.f, 30.f));
    scene_->addChild(Menu::create(item));

    // Lists the visible images as letters, so one comparison checks both that the right image is
    // up and that the other two are hidden.
    auto shown = [&] {
        return std::string(normal->isVisible() ? "N" : "") + (selected->isVisible() ? "S" : "") +
               (disabled->isVisible() ? "D" : "");
    };
    EXPECT_EQ(shown(), "N");
    down(160.f, 240.f);
    EXPECT_EQ(shown(), "S");
    up(160.f, 240.f);
    EXPECT_EQ(shown(), "N");
    item->setEnabled(false);
    EXPECT_EQ(shown(), "D");
    item->setEnabled(true);
    EXPECT_EQ(shown(), "N");

    // Without a disabled image the normal one stays up; without a normal
    // image there is no item.
    Node* only = image(10.f, 10.f);
    // A selected image is optional. Disabling an item that has nothing to show for that state must
    // not leave it blank.
    MenuItemSprite* plain = MenuItemSprite::create(only, nullptr);
    plain->setEnabled(false);
    EXPECT_TRUE(only->isVisible());
    EXPECT_EQ(MenuItemSprite::create(nullptr, image(1.f, 1.f)), nullptr);
    EXPECT_EQ(MenuItemSprite::create(normal, nullptr), nullptr);  // already in an item
}

TEST_F(MenuSceneTest, ImageItemLoadsItsPicturesByName) {
    std::string dir = std::string(TAPBAND_BINARY_DIR) + "/engine_ui_pictures/";
    ASSERT_TRUE(FileUtils::createDirectories(dir));
    // 12 x 8 pixels of four bytes each, 384 in all, with every byte 255: an opaque white picture.
    std::vector<uint8_t> rgba(12 * 8 * 4, 255);
    Image picture;
    ASSERT_TRUE(picture.initWithRawData(rgba.data(), 12, 8));
    ASSERT_TRUE(picture.saveToFile(dir + "button.png"));

    int activated = 0;
    MenuItemImage* item =
        MenuItemImage::create(dir + "button.png", dir + "button.png", [&](Ref*) { ++activated; });
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(12.f, 8.f));
    scene_->addChild(Menu::create(item));
    // The item takes the picture's size, so its box runs from 154 to 166 and 236 to 244; this
    // point is one unit inside the top-right corner.
    tap(165.f, 243.f);
    EXPECT_EQ(activated, 1);

    // Any named picture that is missing fails the item, so callers can skip it.
    EXPECT_EQ(MenuItemImage::create(dir + "missing.png", dir + "button.png"), nullptr);
    EXPECT_EQ(MenuItemImage::create(dir + "button.png", dir + "missing.png"), nullptr);
    EXPECT_EQ(MenuItemImage::create(dir + "button.png", "", dir + "missing.png"), nullptr);
    EXPECT_NE(MenuItemImage::create(dir + "button.png", ""), nullptr);
}

TEST_F(MenuSceneTest, AlignmentCentresItemsOnTheMenuOrigin) {
    auto sized = [](float w, float h) {
        MenuItem* i = MenuItem::create();
        i->setContentSize(Size(w, h));
        return i;
    };
    // The three sizes differ in both directions, so an alignment that mixed up width and height or
    // spaced by centres would give wrong positions.
    MenuItem* a = sized(10.f, 20.f);
    MenuItem* b = sized(30.f, 40.f);
    MenuItem* c = sized(50.f, 60.f);
    c->setScale(0.5f);  // counts as 25 x 30
    Menu* menu = Menu::create(a, nullptr, b, c);
    // The null argument between the items is skipped and does not end the list, so b and c are
    // added too.
    ASSERT_EQ(menu->getChildrenCount(), 3u);

    // Stacking starts at +50, half the total, and goes down. a is centred at 50 - 10 = 40; b
    // starts at 25 and is centred at 5; c starts at -20 and its scaled height of 30 puts it at
    // -35.
    menu->alignItemsVerticallyWithPadding(5.f);  // total 20 + 40 + 30 + 10 = 100
    EXPECT_EQ(a->getPosition(), Vec2(0.f, 40.f));
    EXPECT_EQ(b->getPosition(), Vec2(0.f, 5.f));
    EXPECT_EQ(c->getPosition(), Vec2(0.f, -35.f));

    // Now left to right from -42.5: a is centred at -37.5, b starts at -22.5 and is centred at
    // -7.5, and c starts at 17.5, so half its scaled width of 25 gives 30. The other coordinate
    // goes back to 0, clearing the vertical layout.
    menu->alignItemsHorizontallyWithPadding(10.f);  // total 10 + 30 + 25 + 20 = 85
    EXPECT_EQ(a->getPosition(), Vec2(-37.5f, 0.f));
    EXPECT_EQ(b->getPosition(), Vec2(-7.5f, 0.f));
    EXPECT_EQ(c->getPosition(), Vec2(30.f, 0.f));
}

}  // namespace
