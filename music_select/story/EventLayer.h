#pragma once
// Plays story scenes one after another: the comics of the characters
// (encounter, halfway, end, the two lessons), the opening and ending comics,
// the presents and the staff roll. Every scene runs Load, Open, OpenEnd,
// Close, CloseEnd; a tap or the Back key jumps to the pending step, and a
// scene left alone closes by itself after its wait (the staff roll's last
// picture waits for a tap). After the last scene the layer tells its
// delegate and removes itself, unless it is kept as the backdrop of the
// screen underneath (keep-on-end): then its last comic stays in place.

#include <deque>
#include <functional>
#include <set>
#include <string>

#include "engine/base/types.h"
#include "engine/scene/layer.h"
#include "music_select/story/EventManager.h"
#include "music_select/story/StaffrollLayer.h"
#include "util/PendingStep.h"

namespace music_select {

class EventLayer;

class EventLayerDelegate {
public:
    virtual ~EventLayerDelegate() = default;
    virtual void eventLayerDidPlayAnimation(EventLayer* layer) {}
    virtual void eventLayerDidCloseEventLayer(EventLayer* layer) = 0;
};

class EventLayer : public engine::Layer, public StaffrollLayerDelegate {
public:
    struct S_EVENT {
        int eventType = 0;
        int eventId = 0;
        bool showInfoWindow = false;
    };

    static constexpr float EVENT_WAIT_TIME = 5.f;
    static constexpr float EVENT_OPENNING_WAIT_TIME = 5.f;
    static const engine::Vec2 EVENT_ENCOUNTER_FACE_POS;
    static constexpr float EVENT_ENCOUNTER_FACE_SCALE = 0.9f;
    static const engine::Vec2 EVENT_ENCOUNTER_NEED_BELL_POS;
    static const engine::Vec2 EVENT_ENCOUNTER_NEED_NUMBER_POS;
    static const engine::Vec2 EVENT_ENCOUNTER_MORE_BELL_POS;
    static const engine::Vec2 EVENT_ENCOUNTER_MORE_NUMBER_POS;
    static const engine::Vec2 EVENT_MEDIAN_NEED_BELL_POS;
    static const engine::Vec2 EVENT_MEDIAN_NEED_NUMBER_POS;
    static const engine::Vec2 EVENT_MEDIAN_MORE_BELL_POS;
    static const engine::Vec2 EVENT_MEDIAN_MORE_NUMBER_POS;
    static const engine::Vec2 EVENT_EVENT_END_FACE_POS;
    static constexpr float EVENT_EVENT_END_FACE_SCALE = 0.9f;
    static constexpr bool EVENT_ENCOUNTER_FACE_SHOW = true;
    static constexpr bool EVENT_ENCOUNTER_NEED_BELL_SHOW = true;
    static constexpr bool EVENT_ENCOUNTER_NEED_NUMBER_SHOW = true;
    static constexpr bool EVENT_ENCOUNTER_MORE_BELL_SHOW = true;
    static constexpr bool EVENT_ENCOUNTER_MORE_NUMBER_SHOW = true;
    static constexpr bool EVENT_EVENT_END_SHOW = true;
    static constexpr bool EVENT_EVENT_END_FACE_SHOW = true;
    static constexpr bool EVENT_MEDIAN_NEED_BELL_SHOW = true;
    static constexpr bool EVENT_MEDIAN_NEED_NUMBER_SHOW = true;
    static constexpr bool EVENT_MEDIAN_MORE_BELL_SHOW = true;
    static constexpr bool EVENT_MEDIAN_MORE_NUMBER_SHOW = true;

    // Scene background colours by character id 0..8.
    static const engine::Color3B CHARACTER_COLORS_LIGHT[9];
    static const engine::Color3B CHARACTER_COLORS_DARK[9];

    enum TAG {
        TAG_FRAME_BG = 2,  // the turning rays behind every scene
        TAG_COMIC = 3,     // the container of a scene's pictures
        TAG_SPLASH_BG = 4,
        TAG_SPLASH = 5,
        TAG_CAPTION = 6,
        TAG_STAFFROLL = 6,
        TAG_FRAME = 7,
        TAG_BALLOON = 8,
        TAG_INFO_WINDOW = 9,
        TAG_PANEL_FIRST = 10,  // opening and ending panels 10..13
        TAG_CREDIT_CHARACTER = 14,
        TAG_CREDIT_TITLE = 15,
        TAG_CREDIT_CONTINUES = 16,
        TAG_NEW = 17,
        TAG_THUMBNAIL = 18,
    };
    enum ACTION_TAG {
        ACTION_BG_FADE_IN = 3,
        ACTION_BG_FADE_OUT = 4,
        ACTION_BG_COLOR = 5,
        ACTION_STEP = 6,
    };
    static constexpr int PANEL_COUNT = 4;

    static EventLayer* create();
    bool init() override;
    ~EventLayer() override;

    // Every story step now due, consumed in order (its present granted and
    // chosen) and queued on one layer with info windows; null when none is
    // due.
    static EventLayer* createWithDueStories(bool keepOnEnd);
    // The lesson scenes again, without consuming anything; null when there
    // are none.
    static EventLayer* createWithTutorialEvents(bool keepOnEnd);

    void setDelegate(EventLayerDelegate* delegate) { delegate_ = delegate; }
    // Called once, after the last scene (after the delegate).
    void setCloseCallback(std::function<void(EventLayer*)> callback) {
        closeCallback_ = std::move(callback);
    }
    void setKeepOnEnd(bool keep) { keepOnEnd_ = keep; }
    bool isKeepOnEnd() const { return keepOnEnd_; }

    // Queues a scene; starts playing when the queue was empty.
    void addAnimation(int eventType, int eventId, bool showInfoWindow);
    const std::deque<S_EVENT>& getQueue() const { return queue_; }
    bool isClosed() const { return closed_; }

    // Runs the pending step now; false when nothing is pending.
    bool onNextAnimation();
    bool hasPendingStep() const { return step_.isPending(); }
    // The sheets this layer holds.
    const std::set<std::string>& getLoadedPlists() const { return loadedPlists_; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;
    void staffrollEnd(StaffrollLayer* layer) override;

private:
    using Step = void (EventLayer::*)();

    EventLayer() = default;
    void setNextAnimation(Step step, bool autoRun, float delay) {
        step_.set(this, step, autoRun, delay);
    }
    void playCurrent();
    void nextEvent();
    void commonAnimationEnd();
    bool isLastOfKeptLayer() const;
    const S_EVENT& current() const { return queue_.front(); }
    int currentCharacter() const;

    // Sheets.
    bool loadPlist(const std::string& plist);
    void unloadPlist(const std::string& plist);
    void unloadAllPlists();

    // The turning rays.
    void openBG(const engine::Color3B& color);
    void openBGForce(const engine::Color3B& color);
    void closeBG();
    void closeBGForce();

    // Sound.
    static void callBGM(const std::string& file);
    static void callCharacterBGM(int characterId);

    // Comic scenes (character comics and the presents).
    engine::Node* createComic();
    void buildComic(int characterId, int stage, const std::string& caption,
                    const std::string& window);
    void addNextGoal(engine::Node* window, bool median);
    void setAnimationKomaText();
    void setAnimationKomaTextEnd();
    void setAnimationKomaTextClose();
    void loadComic();
    void openComic();
    void openComicPictures();
    void openComicEnd();
    void closeComic();
    void closeComicEnd();

    // Opening and ending.
    void loadPanels();
    void openPanel();
    void closePanels();
    void closePanelsEnd();
    engine::Vec2 panelPlace(int index, int shown) const;

    // Staff roll.
    void loadStaffroll();
    void openStaffroll2();
    void openStaffroll2End();
    void closeStaffroll();
    void closeStaffrollEnd();

    std::deque<S_EVENT> queue_;
    EventLayerDelegate* delegate_ = nullptr;
    std::function<void(EventLayer*)> closeCallback_;
    bool keepOnEnd_ = false;
    util::PendingStep<EventLayer> step_{ACTION_STEP};
    bool closed_ = false;
    std::set<std::string> loadedPlists_;
    std::string characterPlist_;  // the sheet of the scene playing
    int panelsShown_ = 0;
};

}  // namespace music_select
