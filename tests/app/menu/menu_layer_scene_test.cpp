// The page-corner menu on its own: the generated pictures, a bare scene and a
// recording owner.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/menu/MenuLayer.h"
#include "app/services/GameServices.h"
#include "engine/director/director.h"
#include "engine/label/label.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "tests/engine/platform/test_files.h"
#include "tests/support/layout_boxes.h"
#include "tests/support/packaged_content.h"
#include "tests/support/scene_script.h"

namespace {

using engine::Node;
using engine::Vec2;

// Only records what the menu reports, with the button types in the order of the taps, so whatever
// else happens in a test is the menu's own doing.
struct MenuEvents : MenuLayerDelegate {
    int opened = 0;
    int closed = 0;
    std::vector<int> taps;
    void onMenuOpen(MenuLayer*) override { ++opened; }
    void onMenuClose(MenuLayer*) override { ++closed; }
    void onTapMenuButton(MenuLayer*, int type) override { taps.push_back(type); }
};

// The type indexes counts directly, so it has to lie between 0 and 3.
struct MedalCatalogue : GameCatalogue {
    int counts[4] = {0, 0, 0, 0};  // by medal type: rainbow, bronze, silver, gold
    int getMedalNum(int type) override { return counts[type]; }
    void calcGameResult() override {}
};

// A subject the menu observes through the services: it tells every live
// subscriber, and knows when a subscription has been let go.
struct Subject {
    // Weak references: the handle returned by subscribe is what keeps a callback alive, so
    // dropping it ends the subscription. Expired entries stay in the list and are passed over.
    std::vector<std::weak_ptr<std::function<void()>>> subscribers;
    GameServices::Subscription subscribe(std::function<void()> onChange) {
        auto handle = std::make_shared<std::function<void()>>(std::move(onChange));
        subscribers.push_back(handle);
        return handle;
    }
    void notify() {
        for (auto& w : subscribers) {
            // The locked pointer keeps the callback alive during its own call, even if the call
            // lets go of the subscription.
            if (auto s = w.lock()) {
                (*s)();
            }
        }
    }
    int live() const {
        int n = 0;
        for (const auto& w : subscribers) {
            n += w.expired() ? 0 : 1;
        }
        return n;
    }
};

constexpr float W = 384.f;
constexpr float H = 683.f;

// Tests put menus on scene_ and read the outcome in two places: the node tree, searched by tag,
// and events_, which the menu reports to as its delegate.
class MenuLayerTest : public tapband_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (!tapband_test::usePackagedContent(dir_.path(), {"images", "SE"})) {
            GTEST_SKIP() << "no generated content in " << TAPBAND_PACKAGE_DIR;
        }
        // What the owners preload.
        for (const char* sheet : {"menu.plist", "medal.plist", "number_w.plist"}) {
            ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet))
                << sheet;
        }
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        step();
    }

    // A menu with those buttons, its corner slid in.
    MenuLayer* addMenu(const std::vector<int>& buttons, bool show = true) {
        MenuLayer* menu = MenuLayer::create();
        EXPECT_NE(menu, nullptr);
        menu->setDelegate(&events_);
        for (int type : buttons) {
            menu->addMenuButton(type);
        }
        scene_->addChild(menu);
        if (show) {
            menu->showButton();
            // Long enough for the corner to slide in. With show false the menu is left as it is
            // before showButton, when the corner takes no touch.
            run(0.6);
        }
        return menu;
    }
    // Frames of 1/100 s, so times land on whole frames.
    void run(double seconds) { steps(static_cast<int>(seconds * 100.0 + 0.5), 0.01); }
    // A menu opened and with its buttons in place.
    void openAndSettle(MenuLayer* menu) {
        menu->openMenu();
        run(1.5);
    }
    // The index counts the buttons that were built, not their types. Null means either that the
    // menu is closed, so the container is gone, or that the index is past the last button.
    static Node* button(MenuLayer* menu, int index) {
        Node* items = menu->getChildByTag(MenuLayer::TAG_MENU);
        return items ? items->getChildByTag(MenuLayer::TAG_BUTTON_FIRST + index) : nullptr;
    }
    static Vec2 centreOnScreen(Node* node) {
        const engine::Rect box = node->getBoundingBox();
        // A bounding box is in the parent's coordinates, so the parent has to do the conversion,
        // not the node itself.
        return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
    }
    // Also false for a null node, for a node that is no sprite and for a frame that is not loaded,
    // so callers need no checks of their own.
    static bool shows(Node* node, const std::string& frameName) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
        return sprite && frame && sprite->isFrameDisplayed(frame);
    }
    // The digits a count container shows, units first.
    static std::vector<int> digitsOf(Node* container) {
        std::vector<int> out;
        // Walks the digit tags upwards until one is missing. A digit that shows none of the ten
        // pictures is entered as -1, which matches no expected list. A container showing 120 gives
        // {0, 2, 1}.
        for (int i = 0;; ++i) {
            Node* digit = container->getChildByTag(MenuLayer::TAG_DIGIT_FIRST + i);
            if (!digit) {
                return out;
            }
            int value = -1;
            for (int d = 0; d < 10; ++d) {
                if (shows(digit, "number_w_" + std::to_string(d) + ".png")) {
                    value = d;
                }
            }
            out.push_back(value);
        }
    }

    // Inside the 50-point corner square, 20 points from both edges.
    static constexpr Vec2 CORNER{W - 20.f, H - 20.f};
    // Left of the buttons and above the medal panel, whose top rests at 95, so a tap here meets
    // only the cover.
    static constexpr Vec2 OFF_BUTTONS{20.f, 150.f};

    tapband_test::ScratchDir dir_;
    engine::Scene* scene_ = nullptr;
    MenuEvents events_;
};

TEST_F(MenuLayerTest, PullingTheCornerPastOneHundredPointsOpensAtOnce) {
    struct Case {
        const char* name;
        Vec2 to;  // distance from the screen's corner
        bool opens;
    };
    // The distance counts from the screen's corner, not from where the finger went down. The last
    // case shows the difference: it ends at (104, 13) from the corner, 104.8 points away, but only
    // 84.3 points from the touch's start, and still has to open.
    const Case cases[] = {
        {"a short pull", {W - 60.f, H - 60.f}, false},                    // 84.9
        {"just under 100 points", {W - 94.f, H - 23.f}, false},           // 96.8
        {"past 100 points, down and left", {W - 94.f, H - 93.f}, true},   // 132.2
        {"past 100 points, straight left", {W - 104.f, H - 13.f}, true},  // 104.8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place: the menu holds a pointer to events_, so the counts go back to zero
        // while the address stays the same.
        events_ = MenuEvents();
        // The menu of the case before has to go, or it would sit on the stage with a corner in the
        // same place.
        scene_->removeAllChildren();
        MenuLayer* menu = addMenu({MenuLayer::BUTTON_HOME, MenuLayer::BUTTON_RESTART});
        touchDown(1, CORNER);
        touchMove(1, c.to);
        step();
        EXPECT_EQ(menu->isOpen(), c.opens);  // the finger is still down
        EXPECT_EQ(events_.opened, c.opens ? 1 : 0);
        if (!c.opens) {
            // The fold runs from the corner to the finger, the icon under it.
            Node* line = menu->getChildByTag(MenuLayer::TAG_FOLD_LINE);
            const Vec2 d = c.to - Vec2(W, H);
            EXPECT_NEAR(line->getContentSize().width, std::hypot(d.x, d.y), 0.01f);
            // The minus is there because atan2 grows counter-clockwise and the node's rotation
            // clockwise. For the first case, (-60, -60), atan2 gives -135 degrees, so the line
            // must stand at 135.
            EXPECT_NEAR(line->getRotation(), -std::atan2(d.y, d.x) * 180.f / 3.14159265f, 0.01f);
            EXPECT_EQ(menu->getChildByTag(MenuLayer::TAG_ICON)->getPosition(), c.to);
        }
        touchUp(1, c.to);
        step();
        EXPECT_EQ(menu->isOpen(), c.opens);
        // The hand is the answer to a tap, so a pull must not bring it up, whether it opened the
        // menu or not.
        EXPECT_EQ(menu->getChildByTag(MenuLayer::TAG_HAND), nullptr);
        if (!c.opens) {
            // Snapped back to the folded corner.
            Node* line = menu->getChildByTag(MenuLayer::TAG_FOLD_LINE);
            // At rest the fold runs from the screen's corner to the icon 25 points in from both
            // edges: the diagonal of a 25-point square, about 35.36 long, at 135 degrees.
            EXPECT_FLOAT_EQ(line->getRotation(), 135.f);
            EXPECT_NEAR(line->getContentSize().width, 25.f * 1.4142f, 1e-3f);
            EXPECT_EQ(menu->getChildByTag(MenuLayer::TAG_ICON)->getPosition(),
                      Vec2(W - 25.f, H - 25.f));
        }
    }
}

TEST_F(MenuLayerTest, CornerTakesOneFingerAndOnlyOnceShown) {
    step("Before showButton the corner takes no touch");
    MenuLayer* menu = addMenu({MenuLayer::BUTTON_HOME}, false);
    touchDown(1, CORNER);
    touchMove(1, {W - 150.f, H - 150.f});
    touchUp(1, {W - 150.f, H - 150.f});
    step();
    EXPECT_FALSE(menu->isOpen());

    step("A second finger while one is tracked is ignored");
    menu->showButton();
    run(0.6);
    touchDown(1, CORNER);
    // Also inside the corner square, so only the rule of one finger at a time can keep the second
    // drag from opening the menu. The first finger then makes the same move and does open it.
    touchDown(2, {W - 10.f, H - 10.f});
    touchMove(2, {W - 150.f, H - 150.f});
    step();
    EXPECT_FALSE(menu->isOpen());
    touchMove(1, {W - 150.f, H - 150.f});
    step();
    EXPECT_TRUE(menu->isOpen());
    touchUp(1, {W - 150.f, H - 150.f});
    touchUp(2, {W - 150.f, H - 150.f});

    step("Taken off the stage with a finger on the corner, it takes the corner again when back");
    // Half a second outlasts the opening, during which closeMenu would be ignored; the full second
    // after it outlasts the 0.8 s of closing.
    run(0.5);
    menu->closeMenu();
    run(1.0);
    ASSERT_FALSE(menu->isOpen());
    touchDown(1, CORNER);
    // removeChild drops the scene's reference, so this one keeps the menu alive until the scene
    // holds it again.
    menu->retain();
    scene_->removeChild(menu);
    // The finger lifts while the menu is off the stage, so the menu gets no end for that touch. It
    // has to forget the finger when it leaves; otherwise the next touch would count as a second
    // finger and be ignored.
    touchUp(1, CORNER);
    scene_->addChild(menu);
    menu->release();
    step();
    touchDown(1, CORNER);
    touchMove(1, {W - 150.f, H - 150.f});
    touchUp(1, {W - 150.f, H - 150.f});
    step();
    EXPECT_TRUE(menu->isOpen());

    step("A touch outside the corner square is not the corner's");
    run(0.5);
    menu->closeMenu();
    run(1.0);
    ASSERT_FALSE(menu->isOpen());
    // 60 points from the right edge is just outside the 50-point square, although the height is
    // within it. The drag then goes far past 100 points, so only its starting place can keep the
    // menu shut.
    touchDown(1, {W - 60.f, H - 20.f});
    touchMove(1, {W - 200.f, H - 200.f});
    touchUp(1, {W - 200.f, H - 200.f});
    step();
    EXPECT_FALSE(menu->isOpen());
}

TEST_F(MenuLayerTest, TapOnTheCornerShowsTheHandAndStaysClosed) {
    MenuLayer* menu = addMenu({MenuLayer::BUTTON_HOME});
    struct Case {
        const char* name;
        Vec2 lift;
        bool hand;
    };
    // The first two lifts lie 0 and 10 points from the touch and count as taps. The third is 42.4
    // points away, too far for a tap, yet only 70.7 from the screen's corner, too near to open the
    // menu.
    const Case cases[] = {
        {"a tap", CORNER, true},
        {"a wobble of 10 points", CORNER + Vec2(-6.f, -8.f), true},
        {"a short drag", CORNER + Vec2(-30.f, -30.f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        touchDown(1, CORNER);
        touchMove(1, c.lift);
        touchUp(1, c.lift);
        step();
        EXPECT_FALSE(menu->isOpen());
        Node* hand = menu->getChildByTag(MenuLayer::TAG_HAND);
        ASSERT_EQ(hand != nullptr, c.hand);
        if (hand) {
            EXPECT_EQ(hand->getPosition(), Vec2(W, H));
            // A second tap while it shows adds no second hand.
            tap(CORNER);
            int hands = 0;
            for (Node* child : menu->getChildren()) {
                hands += child->getTag() == MenuLayer::TAG_HAND ? 1 : 0;
            }
            EXPECT_EQ(hands, 1);
            run(0.5);
            // Comparing the node itself shows that the second tap did not replace the hand with a
            // new one either.
            EXPECT_EQ(menu->getChildByTag(MenuLayer::TAG_HAND), hand);
            // It slides 50 points in, fades and goes.
            run(0.5);
            EXPECT_EQ(menu->getChildByTag(MenuLayer::TAG_HAND), nullptr);
        }
    }
}

TEST_F(MenuLayerTest, ButtonsSitOnTheOvalInOrderAndMissingPicturesLeaveNoGap) {
    // Type 7 has no picture: four buttons are built.
    MenuLayer* menu = addMenu({MenuLayer::BUTTON_HOME, 7, MenuLayer::BUTTON_RESTART,
                               MenuLayer::BUTTON_MEMORY, MenuLayer::BUTTON_PANEL});
    openAndSettle(menu);
    // 384 * 0.34375 is 132 points across; the upright radius is 1.1 times that, 145.2. The centre
    // lies at (192, 391.5), 50 points above the middle of the page.
    const float r = W * 0.34375f;
    const Vec2 c(W / 2.f, H / 2.f + 50.f);
    struct Expect {
        int type;
        Vec2 at;
    };
    // Four buttons stand 90 degrees apart, starting on top and going counter-clockwise: (192,
    // 536.7), (60, 391.5), (192, 246.3) and (324, 391.5). Had type 7 been given a place, the
    // spacing would be 72 degrees and the places after the first would be off.
    const Expect expected[] = {
        {MenuLayer::BUTTON_HOME, c + Vec2(0.f, 1.1f * r)},     // 90 degrees: on top
        {MenuLayer::BUTTON_RESTART, c + Vec2(-r, 0.f)},        // 180
        {MenuLayer::BUTTON_MEMORY, c + Vec2(0.f, -1.1f * r)},  // 270
        {MenuLayer::BUTTON_PANEL, c + Vec2(r, 0.f)},           // 0
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto* b = dynamic_cast<MenuButton*>(button(menu, i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getButtonType(), expected[i].type);
        EXPECT_NEAR(b->getPosition().x, expected[i].at.x, 0.01f);
        EXPECT_NEAR(b->getPosition().y, expected[i].at.y, 0.01f);
        EXPECT_TRUE(b->isVisible());
        EXPECT_FLOAT_EQ(b->getScale(), 1.f);
    }
    // The four built buttons take indexes 0 to 3 without a gap, so the fifth requested type has no
    // node of its own.
    EXPECT_EQ(button(menu, 4), nullptr);
}

TEST_F(MenuLayerTest, EveryButtonTellsTheOwnerItsTypeAndCloses) {
    // Type 7 is left out because it has no picture, so from there on place and type differ: index
    // 7 holds type 8.
    const std::vector<int> types = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12};
    MenuLayer* menu = addMenu(types);
    for (size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(types[i]);
        openAndSettle(menu);
        // Closing removes the button container, so the button must be fetched again after every
        // opening.
        Node* b = button(menu, static_cast<int>(i));
        ASSERT_NE(b, nullptr);
        tapAndStep(centreOnScreen(b));
        // An assertion and not an expectation, because back() on an empty list would be undefined.
        ASSERT_EQ(events_.taps.size(), i + 1);
        EXPECT_EQ(events_.taps.back(), types[i]);
        EXPECT_EQ(events_.closed, static_cast<int>(i + 1));
        // Outlasts the 0.8 s of closing; an openMenu before the end would be ignored and the next
        // round would find no buttons.
        run(1.0);
        EXPECT_FALSE(menu->isOpen());
    }
    EXPECT_EQ(events_.opened, static_cast<int>(types.size()));
}

TEST_F(MenuLayerTest, OpenAndCloseRunTheirCourseAndIgnoreTouchesMeanwhile) {
    MenuLayer* menu = addMenu({MenuLayer::BUTTON_HOME, MenuLayer::BUTTON_RESTART});
    // The name is empty while the menu is closed and "MenuLayer" from the opening until it has
    // fully folded away, so it is checked at each stage below.
    EXPECT_EQ(menu->getName(), "");
    step("Opening: a tap on the cover and a close are ignored for 0.3 s");
    menu->openMenu();
    EXPECT_EQ(menu->getName(), "MenuLayer");
    EXPECT_TRUE(menu->isAnimating());
    EXPECT_FALSE(menu->getChildByTag(MenuLayer::TAG_ICON)->isVisible());
    ASSERT_NE(menu->getChildByTag(MenuLayer::TAG_COVER), nullptr);
    ASSERT_NE(menu->getChildByTag(MenuLayer::TAG_CHARACTER), nullptr);
    ASSERT_NE(menu->getChildByTag(MenuLayer::TAG_BELL), nullptr);
    run(0.1);
    tapAndStep(OFF_BUTTONS);
    // Both calls fall inside the opening time. The close must not count, and the second open must
    // not report to the owner again, so opened stays at 1.
    menu->closeMenu();
    menu->openMenu();
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(events_.opened, 1);
    EXPECT_EQ(events_.closed, 0);
    // Together with the 0.1 s above and the tap this gets past the 0.3 s of opening.
    run(0.3);
    EXPECT_FALSE(menu->isAnimating());

    step("Open: the cover dims to half and the medal panel has risen");
    run(1.2);
    // Half of 255, cut to a whole number.
    EXPECT_EQ(menu->getChildByTag(MenuLayer::TAG_COVER)->getOpacity(), 127);
    EXPECT_EQ(menu->getChildByTag(MenuLayer::TAG_MEDAL_PANEL)->getPosition(), Vec2(W / 2.f, 95.f));

    step("Closing: buttons, cover, a second close and a new open do nothing");
    tapAndStep(OFF_BUTTONS);  // the cover closes the menu
    EXPECT_EQ(events_.closed, 1);
    EXPECT_TRUE(menu->isAnimating());
    // The buttons are still on the stage while the menu closes, so the tap really lands on one and
    // has to be refused rather than miss.
    tapAndStep(centreOnScreen(button(menu, 0)));
    tapAndStep(OFF_BUTTONS);
    menu->closeMenu();
    menu->openMenu();
    EXPECT_TRUE(events_.taps.empty());
    EXPECT_EQ(events_.closed, 1);
    EXPECT_EQ(events_.opened, 1);
    EXPECT_EQ(menu->getName(), "MenuLayer");

    step("Closed after 0.8 s: nothing of the open menu is left, the corner is back");
    run(0.8);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_FALSE(menu->isAnimating());
    EXPECT_EQ(menu->getName(), "");
    // The parts of the open menu are removed, not hidden; a part left behind would be there twice
    // after the next opening.
    for (int tag : {MenuLayer::TAG_COVER, MenuLayer::TAG_CHARACTER, MenuLayer::TAG_MENU,
                    MenuLayer::TAG_BELL, MenuLayer::TAG_MEDAL_PANEL}) {
        EXPECT_EQ(menu->getChildByTag(tag), nullptr) << tag;
    }
    EXPECT_TRUE(menu->getChildByTag(MenuLayer::TAG_ICON)->isVisible());
    // The corner slides in again after the closing, so its icon is back in its resting place only
    // after this wait.
    run(0.6);
    EXPECT_EQ(menu->getChildByTag(MenuLayer::TAG_ICON)->getPosition(), Vec2(W - 25.f, H - 25.f));
    touchDown(1, CORNER);
    touchMove(1, {W - 150.f, H - 150.f});
    touchUp(1, {W - 150.f, H - 150.f});
    step();
    EXPECT_TRUE(menu->isOpen());
}

TEST_F(MenuLayerTest, MedalPanelShowsTheCataloguesCounts) {
    auto catalogue = std::make_shared<MedalCatalogue>();
    catalogue->counts[3] = 7;     // gold
    catalogue->counts[2] = 120;   // silver
    catalogue->counts[1] = 0;     // bronze
    catalogue->counts[0] = 1000;  // rainbow
    GameServices::current().catalogue = catalogue;
    MenuLayer* menu = addMenu({MenuLayer::BUTTON_HOME});
    openAndSettle(menu);
    Node* panel = menu->getChildByTag(MenuLayer::TAG_MEDAL_PANEL);
    ASSERT_NE(panel, nullptr);
    struct Expect {
        const char* picture;
        std::vector<int> digits;  // units first
    };
    // The panel goes from gold to rainbow, the reverse of the catalogue's type order. The four
    // counts differ in kind: one digit, three digits, zero, and a number whose last three digits
    // are all zeros.
    const Expect expected[] = {
        {"medal_gold.png", {7}},
        {"medal_silver.png", {0, 2, 1}},
        {"medal_bronze.png", {0}},
        {"medal_rainbow.png", {0}},  // the last three digits, no leading zeros
    };
    const engine::Rect room(Vec2(0.f, 0.f), panel->getContentSize());
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(expected[k].picture);
        // The medal tags follow one another from TAG_MEDAL_GOLD in the panel's order, so k is both
        // the tag's offset and the place from the left.
        Node* medal = panel->getChildByTag(MenuLayer::TAG_MEDAL_GOLD + k);
        ASSERT_NE(medal, nullptr);
        EXPECT_TRUE(shows(medal, expected[k].picture));
        // The medals split the 300-point width into five equal parts, at 60, 120, 180 and 240, two
        // thirds up the 80-point height, about 53.3.
        EXPECT_EQ(medal->getPosition(), Vec2(300.f * (k + 1) / 5.f, 80.f * 2.f / 3.f));
        ASSERT_EQ(medal->getChildren().size(), 1u);
        EXPECT_EQ(digitsOf(medal->getChildren()[0]), expected[k].digits);
        // As the generated pictures lay out: the count under its medal, both on the panel.
        const engine::Rect medalBox = tapband_test::boxIn(medal, panel);
        const engine::Rect countBox = tapband_test::boxIn(medal->getChildren()[0], panel);
        EXPECT_TRUE(tapband_test::within(medalBox, room)) << tapband_test::describe(medalBox);
        EXPECT_TRUE(tapband_test::within(countBox, room)) << tapband_test::describe(countBox);
        EXPECT_FALSE(tapband_test::overlaps(medalBox, countBox));
    }
}

TEST_F(MenuLayerTest, MedalNumbersAreTheLastThreeDigitsLaidRightToLeft) {
    struct Case {
        int count;
        std::vector<int> digits;
    };
    // Only leading zeros are dropped: 1205 is cut to 205 and keeps its inner zero, giving {5, 0,
    // 2}, while 1000 is cut to 000 and leaves a single 0.
    const Case cases[] = {{0, {0}},         {7, {7}},    {40, {0, 4}},
                          {120, {0, 2, 1}}, {1000, {0}}, {1205, {5, 0, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // createMedalNumber needs no menu: it is called on the class and hangs the container it
        // returns under the given parent.
        Node* parent = Node::create();
        Node* number = MenuLayer::createMedalNumber(c.count, parent);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getParent(), parent);
        EXPECT_EQ(digitsOf(number), c.digits);
        // Units at the right edge, each higher digit touching the one before.
        float right = number->getContentSize().width;
        // right is the edge the next digit has to touch. It starts at the container's width and
        // moves to each digit's left side in turn.
        for (size_t i = 0; i < c.digits.size(); ++i) {
            const engine::Rect box =
                number->getChildByTag(MenuLayer::TAG_DIGIT_FIRST + static_cast<int>(i))
                    ->getBoundingBox();
            EXPECT_NEAR(box.getMaxX(), right, 1e-3f);
            EXPECT_NEAR(box.getMinY(), 0.f, 1e-3f);
            right = box.getMinX();
        }
        // After the highest digit the edge must have come down to 0, so the container is exactly
        // as wide as its digits.
        EXPECT_NEAR(right, 0.f, 1e-3f);
    }
}

TEST_F(MenuLayerTest, BadgeFollowsTheNoticeCount) {
    int notices = 3;
    Subject noticeSubject;
    GameServices& services = GameServices::current();
    services.noticeBadgeCount = [&] { return notices; };
    services.observeNotices = [&](std::function<void()> f) {
        return noticeSubject.subscribe(std::move(f));
    };
    MenuLayer* menu = addMenu({MenuLayer::BUTTON_NEWS, MenuLayer::BUTTON_HOME});
    Node* corner = menu->getChildByTag(MenuLayer::TAG_ICON);
    // A missing badge and an invisible one both read as "hidden". The badge is looked up on every
    // call because it is taken away while the menu is open.
    auto badgeText = [&]() -> std::string {
        Node* badge = corner->getChildByTag(MenuLayer::TAG_BADGE);
        if (!badge || !badge->isVisible()) {
            return "hidden";
        }
        auto* label =
            dynamic_cast<engine::Label*>(badge->getChildByTag(MenuLayer::TAG_BADGE_NUMBER));
        return label ? label->getString() : "no label";
    };
    step("Off until the owner turns it on");
    // Asks for the node itself, since badgeText would not tell a missing badge from a hidden one.
    EXPECT_EQ(corner->getChildByTag(MenuLayer::TAG_BADGE), nullptr);
    menu->setShowInfoNumber(true);
    EXPECT_EQ(badgeText(), "3");

    step("Each change of the notices redraws it; none hides it");
    notices = 12;
    // The count has to change first: the redraw that notify sets off asks noticeBadgeCount for the
    // new number.
    noticeSubject.notify();
    EXPECT_EQ(badgeText(), "12");
    notices = 0;
    noticeSubject.notify();
    EXPECT_EQ(badgeText(), "hidden");
    notices = 2;
    noticeSubject.notify();
    EXPECT_EQ(badgeText(), "2");

    step("Gone while the menu is open; the notice button carries the count");
    openAndSettle(menu);
    EXPECT_EQ(corner->getChildByTag(MenuLayer::TAG_BADGE), nullptr);
    auto* news = dynamic_cast<engine::MenuItemSprite*>(button(menu, 0));
    ASSERT_NE(news, nullptr);
    bool counted = false;
    // The badge hangs on the button's normal picture and the number inside the badge, so the
    // search looks for the label one level below each child.
    for (Node* child : news->getNormalImage()->getChildren()) {
        if (auto* label =
                dynamic_cast<engine::Label*>(child->getChildByTag(MenuLayer::TAG_BADGE_NUMBER))) {
            counted = label->getString() == "2";
        }
    }
    EXPECT_TRUE(counted);

    step("Back after closing; the observation ends with the layer");
    menu->closeMenu();
    // Just past the 0.8 s of closing, when the corner gets its badge back.
    run(0.85);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(badgeText(), "2");
    EXPECT_EQ(noticeSubject.live(), 1);
    // Leaving the stage must drop the menu's handle. The subject's weak reference then expires and
    // live() falls to 0, so later changes no longer reach the layer.
    scene_->removeChild(menu);
    EXPECT_EQ(noticeSubject.live(), 0);
}

TEST_F(MenuLayerTest, IconSetFollowsTheChosenPlayModeUntilTheOwnerSetsOne) {
    int chosen = 1;
    Subject modeSubject;
    GameServices& services = GameServices::current();
    // The number in the picture's name is not the mode: mode 1 shows icon_menu1 and mode 0 shows
    // icon_menu2.
    services.selectedGameType = [&] { return chosen; };
    services.observeGameType = [&](std::function<void()> f) {
        return modeSubject.subscribe(std::move(f));
    };
    MenuLayer* menu = addMenu({MenuLayer::BUTTON_HOME});
    Node* corner = menu->getChildByTag(MenuLayer::TAG_ICON);
    EXPECT_TRUE(shows(corner, "icon_menu1.png"));
    chosen = 0;
    modeSubject.notify();
    EXPECT_TRUE(shows(corner, "icon_menu2.png"));
    // The launch point goes with the icon set: the middle of the page, (192, 341.5), for type 0,
    // and 30 right and 25 up from there, (222, 366.5), for type 1.
    EXPECT_EQ(menu->launchPoint(), Vec2(W / 2.f, H / 2.f));
    // The game scene sets its own type: the chosen mode no longer counts.
    menu->setType(1);
    EXPECT_TRUE(shows(corner, "icon_menu1.png"));
    EXPECT_EQ(menu->launchPoint(), Vec2(W / 2.f + 30.f, H / 2.f + 25.f));
    chosen = 0;
    // The chosen mode is still 0, so a menu that went on following it would switch back to
    // icon_menu2 here.
    modeSubject.notify();
    EXPECT_TRUE(shows(corner, "icon_menu1.png"));
    openAndSettle(menu);
    // The character of the open menu comes from the same set as the corner icon, so the owner's
    // type has to reach it too.
    EXPECT_TRUE(shows(menu->getChildByTag(MenuLayer::TAG_CHARACTER), "icon_menu1_3.png"));
}

}  // namespace
