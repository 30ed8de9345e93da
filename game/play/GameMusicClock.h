#pragma once
// The game scene's music clock. It is built from the monotonic wall clock
// (double precision, never accumulated frame times) and follows the
// accompaniment: every new position the audio engine reports moves the learned
// latency by at most 0.02 s, and the clock never steps back by more than a
// tenth of the gap in one frame, so note timing stays smooth while it locks on.
// Main thread only.

#include <string>

namespace game {

// The accompaniment as the clock sees it.
class GameSceneAccompaniment {
public:
    virtual ~GameSceneAccompaniment() = default;
    virtual bool isPlaying() const = 0;
    // Seconds into the music as the audio engine reports it (0 when unknown).
    virtual float positionSeconds() const = 0;
    // Starts the music once, from its beginning.
    virtual void start() = 0;
};

// The song's accompaniment through the sound manager.
class GameSceneBgm final : public GameSceneAccompaniment {
public:
    explicit GameSceneBgm(std::string file);
    bool isPlaying() const override;
    float positionSeconds() const override;
    // Once, no loop, no fade; the volume comes up after 0.1 s.
    void start() override;
    const std::string& file() const { return file_; }

private:
    std::string file_;
};

class GameMusicClock {
public:
    static constexpr float GAME_START_TIME_SETTING_RATIO = 0.02f;  // one step of the setting
    static constexpr float DRIFT_GAIN = 0.05f;        // share of the drift taken per sample
    static constexpr float DRIFT_STEP_LIMIT = 0.02f;  // largest latency change per sample
    static constexpr float BACKWARD_RATIO = 0.1f;     // share of a backward gap taken per frame
    // Latencies and start times come from the settings file; beyond these
    // (or not finite) they are not what a device or a configuration can mean,
    // and would stall the count-in, so they are taken as 0.
    static constexpr float LATENCY_LIMIT = 10.f;
    static constexpr double START_TIME_LIMIT = 60.0;
    static constexpr int START_SETTING_LIMIT = 99;

    struct Settings {
        float secondsPerBeat = 0.5f;
        float latency = 0.f;          // learned in earlier games
        int startSetting = 0;         // the player's timing offset, in steps
        float chartStartSeconds = 0;  // where the chart's time 0 is in the music
        double globalStartTime = 0;   // configured start time of every song
    };

    // What the scene tells the clock about this frame.
    struct Frame {
        bool paused = false;
        // The count-in loops until the curtain has opened and the tutorial closed.
        bool holding = false;
        // False once the song has ended or the scene is being left.
        bool playing = true;
        float previousTime = 0;  // the music time of the last frame
    };

    // The count-in before the first frame: three beats, raised by a beat
    // until it lasts at least two beats and 1.5 s.
    static float countInLength(float secondsPerBeat);
    // The loop length while holding: the smallest multiple of a beat of at
    // least two beats and 1.5 s.
    static float holdLength(float secondsPerBeat);
    // Clamps one latency correction to the step limit.
    static float limitStep(float step);

    // Sets every field as at the start of a game; returns the first music
    // time. Settings outside their limits are replaced as said above (the
    // step count is clamped).
    float start(const Settings& settings, double now);
    // One frame; returns the music time of this frame. beat is raised when
    // the count-in looped back. The accompaniment is started here once the
    // clock reaches it.
    float update(double now, const Frame& frame, GameSceneAccompaniment& bgm, bool* beat);

    // Wall-clock bookkeeping of a pause, so that the music time continues
    // exactly where it stopped.
    void pause(double now) { pauseStart_ = now; }
    void resume(double now) { pausedTotal_ += static_cast<float>(now - pauseStart_); }

    // The timing setting moved by `steps` (+1 plus, -1 minus): the running
    // clock follows at once.
    void shiftSetting(int steps);

    bool bgmStarted() const { return bgmStarted_; }
    bool bgmPlaying() const { return bgmPlaying_; }
    // Forget the accompaniment (it was stopped).
    void clearBgm() { bgmStarted_ = bgmPlaying_ = false; }
    float latency() const { return latency_; }
    float minDrift() const { return minDrift_; }
    float maxDrift() const { return maxDrift_; }
    int bgmSamples() const { return bgmSamples_; }
    float lastBgmPosition() const { return lastBgmPosition_; }
    float rawTime() const { return rawTime_; }
    float pausedTotal() const { return pausedTotal_; }
    int startSetting() const { return startSetting_; }
    float bgmStartThreshold() const { return bgmStartThreshold_; }

private:
    float secondsPerBeat_ = 0.5f;
    double clockBase_ = 0;
    double pauseStart_ = 0;
    float pausedTotal_ = 0;
    float rawTime_ = 0;
    float latency_ = 0;
    float globalStartOffset_ = 0;
    float chartOffset_ = 0;
    float bgmStartThreshold_ = 0;
    float bgmOffset_ = 0;
    int startSetting_ = 0;
    float lastBgmPosition_ = -1000.f;
    float maxDrift_ = -1000.f;
    float minDrift_ = 1000.f;
    int bgmSamples_ = 0;
    bool bgmStarted_ = false;
    bool bgmPlaying_ = false;
};

}  // namespace game
