#pragma once
// A node that plays a ".sam" animation: one sprite child per track, posed
// every frame from the current section's frame. The node's content size is
// the stage and its anchor the stage centre, so its position places the
// middle of the animation. Opacity and colour cascade to the tracks.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/sam_timeline.h"
#include "engine/scene/node.h"

namespace engine {

class Sprite;

class SamListener {
public:
    virtual ~SamListener() = default;
    // A section's last frame has been shown for its period (for a looping
    // section: at every wrap). The listener may play another section, pause
    // or remove the node from here.
    virtual void OnAnimSectionEnd(int id, const std::string& name) = 0;
};

class SamNode : public Node {
public:
    // The file is loaded into SamCache if it is not there yet; null (and a
    // log line) when it cannot be loaded. The listener is not retained and
    // may be null.
    static SamNode* create(const std::string& file, int id, SamListener* listener);
    using Node::init;
    bool init(const std::string& file, int id, SamListener* listener);

    // Starts a section at its first frame; false when there is none of that name.
    bool playSection(const std::string& name, bool loop = false);
    void pause();
    void resume();
    bool isPaused() const { return timeline_ && timeline_->isPaused(); }
    // Running a section that has not ended, and not paused.
    bool isPlaying() const;
    bool hasSection(const std::string& name) const;
    // Multiplies the frame clock (1 = the file's fps; 0 freezes).
    void setSpeedFactor(float factor);
    float getSpeedFactor() const;

    int getCurrentFrame() const;
    const std::string& getCurrentSectionName() const;
    int getId() const { return id_; }
    void setListener(SamListener* listener) { listener_ = listener; }
    const std::string& getFileName() const { return file_; }
    // The sprite of a track in drawing order (tests and effects).
    Sprite* getTrackSprite(size_t index) const;
    size_t getTrackCount() const { return sprites_.size(); }

    void onEnter() override;
    void update(float dt) override;

protected:
    SamNode() = default;

private:
    Sprite* makeTrackSprite(const std::string& image, const std::string& sheet);
    void applyFrame();

    std::string file_;
    int id_ = 0;
    SamListener* listener_ = nullptr;
    std::shared_ptr<const SamAnimation> anim_;
    std::unique_ptr<SamTimeline> timeline_;
    std::vector<Sprite*> sprites_;  // children, held by the node tree
};

}  // namespace engine
