#pragma once
// The application object a game derives from. The host creates it, calls
// run() once the window and director exist, and reports the app going to the
// background and coming back through enterBackground()/enterForeground(),
// which call the game's handlers and then post the matching notifications.

namespace engine {

class Application {
public:
    // The one live application, or null before it is created.
    static Application* getInstance();

    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The game sets up its first scene here; false aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // Calls applicationDidFinishLaunching() once; later calls return its result.
    bool run();
    bool hasLaunched() const { return launched_; }

    // Going to the background: the game handles it first (it pauses music
    // and the frame loop), then "event_come_to_background" is posted.
    // Repeated calls without a foreground in between do nothing.
    void enterBackground();
    // Coming back: the game resumes first, then "event_come_to_foreground"
    // is posted, so observers see a running game.
    void enterForeground();
    bool isInBackground() const { return inBackground_; }

private:
    bool launched_ = false;
    bool launchResult_ = false;
    bool inBackground_ = false;
};

}  // namespace engine
