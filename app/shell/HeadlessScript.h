#pragma once
// A plain-text script that drives the real game on the headless host: one
// command a line, blank lines and lines starting with '#' ignored. The whole
// script is read and checked before the game starts, so a typo on the last
// line costs no run. Coordinates are design points; every command that
// touches or presses something lets one frame run afterwards so the game has
// seen it before the next line.
//
//   wait-scene NAME [max-frames]       wait-dialog NAME [max-frames]
//   wait-no-dialog NAME [max-frames]   frames N
//   tap X Y                            drag X1 Y1 X2 Y2 FRAMES
//   hold X Y FRAMES                    key back|menu
//   screenshot FILE                    dump FILE
//   background SECONDS                 expect-scene NAME
//   expect-dialog NAME                 expect-no-dialog NAME
//   log TEXT
//
// Scenes are known by their node name (each scene names itself after its
// class); "dialogs" are the visible named nodes under the running scene.

#include <string>
#include <vector>

namespace engine {
class HeadlessHost;
}

class HeadlessScript {
public:
    // A failed wait or expectation, or a script that cannot be read.
    static constexpr int EXIT_SCRIPT_FAILED = 3;
    // How long a wait gives the game when the line does not say.
    static constexpr long DEFAULT_WAIT_FRAMES = 3600;

    enum class Op {
        WAIT_SCENE,
        WAIT_DIALOG,
        WAIT_NO_DIALOG,
        FRAMES,
        TAP,
        DRAG,
        HOLD,
        KEY,
        SCREENSHOT,
        DUMP,
        BACKGROUND,
        EXPECT_SCENE,
        EXPECT_DIALOG,
        EXPECT_NO_DIALOG,
        LOG,
    };
    enum class Key { BACK, MENU };

    struct Command {
        Op op = Op::LOG;
        int line = 0;
        // The line as written, without surrounding blanks (for messages).
        std::string source;
        // A scene or dialog name; a file (made absolute) for screenshot and
        // dump; the text of log.
        std::string name;
        // Frames to wait at most, to run, to drag or to hold.
        long frames = 0;
        // Points in design units: x, y (tap, hold) or x1, y1, x2, y2 (drag).
        float points[4] = {0.f, 0.f, 0.f, 0.f};
        double seconds = 0.0;
        Key key = Key::BACK;
    };

    // Reads a whole script; false, with "script line N: ..." (or why the
    // file could not be read) in error, at the first bad line.
    bool load(const std::string& path, std::string* error);
    bool parse(const std::string& text, std::string* error);
    const std::vector<Command>& commands() const { return commands_; }

    // Runs the commands on a host whose application has been launched.
    // Returns 0 when every line passed; EXIT_SCRIPT_FAILED, with the message
    // on stderr, at the first line that failed. When the game ends before
    // the script does, the lines left are skipped and -1 comes back (the
    // caller then exits with the game's own status) unless one of them
    // checks something, which then fails.
    int run(engine::HeadlessHost& host);

    // What the script sees of the running game.
    static std::string runningSceneName();
    // The names of the visible named nodes under the running scene, in tree
    // order; a node counts when it and all its ancestors are visible.
    static std::vector<std::string> visibleDialogs();
    static bool isDialogVisible(const std::string& name);
    // The state of the game as pretty JSON with sorted keys: "scene",
    // "dialogs", "frame", "store", "installed", "results", "myMusic".
    static std::string dumpJson(long frame);
    // Writes dumpJson atomically (a reader never sees half a file).
    static bool writeDump(const std::string& path, long frame, std::string* error);

private:
    bool parseLine(const std::string& text, int line, std::string* error);
    // False (with the message in error) when the command failed.
    bool execute(const Command& c, engine::HeadlessHost& host, std::string* error);

    std::vector<Command> commands_;
};
