#pragma once
// The play screen's parts that are built elsewhere (the music sheet, the
// count-in, the curtain, the tutorial window and the result screen) reach the
// game scene through these small interfaces and factories. A factory left
// empty leaves its part out: the scene then runs without it (the clock, the
// pause, the end of the song and the results still work), which is also what
// the logic tests use.

#include <functional>

class SceneWithPreload;

namespace engine {
class Node;
}

namespace game {

class GameSceneLayer;

// The music sheet: judges the taps of each frame after the clock advanced.
class GameSceneSheet {
public:
    virtual ~GameSceneSheet() = default;
    virtual engine::Node* sheetNode() = 0;
    virtual void updateSheet(float dt) = 0;
    // A note reached its time and is still unjudged (the tutorial pauses).
    virtual bool isNoteDue() const = 0;
    virtual bool isPadDue(int pad) const = 0;
};

// Something the scene advances once per frame after the sheet (the count-in,
// a beat character).
class GameSceneFramePiece {
public:
    virtual ~GameSceneFramePiece() = default;
    virtual engine::Node* pieceNode() = 0;
    virtual void updatePiece() = 0;
};

// A window the scene opens and that tells the scene when it is done.
class GameSceneOverlay {
public:
    virtual ~GameSceneOverlay() = default;
    virtual engine::Node* overlayNode() = 0;
    // Curtain: reveal; tutorial: show; result screen: build and animate.
    virtual void openOverlay() = 0;
};

struct GameScenePieces {
    std::function<GameSceneSheet*(GameSceneLayer*)> createMusicSheet;
    std::function<GameSceneFramePiece*(GameSceneLayer*)> createReadyGo;
    // Calls layer->didEndCloseAnimation() when revealed.
    std::function<GameSceneOverlay*(GameSceneLayer*)> createCurtain;
    // Calls layer->onCloseTutorial() when closed; null when no window is due.
    std::function<GameSceneOverlay*(GameSceneLayer*)> createTutorial;
    // Calls the layer's onResult... methods for its buttons.
    std::function<GameSceneOverlay*(GameSceneLayer*)> createResult;
    // A beat character: the frame names, its colour and scale are the
    // factory's; side is the play side it stands for.
    std::function<GameSceneFramePiece*(GameSceneLayer*, int character, bool player, int gameType,
                                       bool big, bool levelUp, int side)>
        createCharacter;
    // A band figure of kind 0..2 (drummer, conductor, cymbals); the node
    // should also be a GameFeverFigure so that the fever dance can move it.
    std::function<GameSceneFramePiece*(GameSceneLayer*, int kind, int side)> createBandFigure;

    // Where home leads (music select); when empty, the application's
    // music-select hook, else its first scene.
    std::function<SceneWithPreload*()> createHomeScene;

    static GameScenePieces& get();
};

}  // namespace game
