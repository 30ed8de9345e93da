// Reading scripts: what each line becomes, and which lines are refused before
// the game starts.

#include "app/shell/HeadlessScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Op = HeadlessScript::Op;

// Checks the reading of scripts alone: text goes into parse, and the tests look at the resulting
// commands or at the error, with no host and no scene. The first two tests are tables, one of
// lines with the command each becomes and one of lines with the message each is refused with. A
// table row gets a new HeadlessScript, so no row depends on another. The last test uses one script
// several times to cover line numbers, line endings, empty text and a file that cannot be read.
TEST(HeadlessScriptParse, GoodLinesBecomeTheirCommands) {
    // File names are made absolute while parsing, so the expected ones are built from the folder
    // the test runs in.
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        const char* line;
        Op op;
        // The defaults here and below are also expectations: a command that does not use a name,
        // frames or seconds must leave them at these values.
        std::string name = "";
        long frames = 0;
        std::vector<float> points = {};
        double seconds = 0.0;
    };
    // Spaces around a line and between its words do not matter, but log keeps the double space
    // inside its text, and a file name may contain spaces. Zero frames are accepted for frames and
    // for waits. A path is tidied as well, so "/tmp/../tmp/a.png" becomes "/tmp/a.png".
    const std::vector<Case> cases = {
        {"wait-scene GameScene", Op::WAIT_SCENE, "GameScene", HeadlessScript::DEFAULT_WAIT_FRAMES},
        {"wait-scene GameScene 600", Op::WAIT_SCENE, "GameScene", 600},
        {"wait-dialog GameResultLayer 0", Op::WAIT_DIALOG, "GameResultLayer", 0},
        {"wait-no-dialog EyeCatchLayer", Op::WAIT_NO_DIALOG, "EyeCatchLayer",
         HeadlessScript::DEFAULT_WAIT_FRAMES},
        {"\t frames   12  ", Op::FRAMES, "", 12},
        {"frames 0", Op::FRAMES, "", 0},
        {"tap 100 -20.5", Op::TAP, "", 0, {100.f, -20.5f}},
        {"drag 1 2 3.5 4 10", Op::DRAG, "", 10, {1.f, 2.f, 3.5f, 4.f}},
        {"hold 7 8 90", Op::HOLD, "", 90, {7.f, 8.f}},
        {"background 301.5", Op::BACKGROUND, "", 0, {}, 301.5},
        {"expect-scene TitleScene", Op::EXPECT_SCENE, "TitleScene"},
        {"expect-dialog ConfirmExit", Op::EXPECT_DIALOG, "ConfirmExit"},
        {"expect-no-dialog ConfirmExit", Op::EXPECT_NO_DIALOG, "ConfirmExit"},
        {"log opening the  detail", Op::LOG, "opening the  detail"},
        {"log", Op::LOG, ""},
        // Files are the rest of the line, taken relative to the current folder.
        {"dump out/state.json", Op::DUMP, cwd + "/out/state.json"},
        {"screenshot my shot.png", Op::SCREENSHOT, cwd + "/my shot.png"},
        {"screenshot /tmp/../tmp/a.png", Op::SCREENSHOT, "/tmp/a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HeadlessScript script;
        std::string error;
        ASSERT_TRUE(script.parse(c.line, &error)) << error;
        // Asserted because the next line takes the first command without looking.
        ASSERT_EQ(script.commands().size(), 1u);
        const HeadlessScript::Command& got = script.commands()[0];
        EXPECT_EQ(got.op, c.op);
        EXPECT_EQ(got.line, 1);
        EXPECT_EQ(got.name, c.name);
        EXPECT_EQ(got.frames, c.frames);
        // Only the points listed in a row are compared. Exact equality works because values such
        // as 20.5 and 3.5 have exact binary forms.
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(got.points[i], c.points[i]) << i;
        }
        EXPECT_EQ(got.seconds, c.seconds);
    }
    // Keys are tested apart from the table, whose rows have no field for them.
    HeadlessScript keys;
    std::string error;
    ASSERT_TRUE(keys.parse("key back\nkey menu\n", &error)) << error;
    ASSERT_EQ(keys.commands().size(), 2u);
    EXPECT_EQ(keys.commands()[0].key, HeadlessScript::Key::BACK);
    EXPECT_EQ(keys.commands()[1].key, HeadlessScript::Key::MENU);
}

TEST(HeadlessScriptParse, BadLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* line;
        const char* message;  // what the error says after "script line 3: "
    };
    // An unknown command is quoted alone, and command names are case-sensitive. Wrong arguments
    // give the line without its trailing spaces, then the usage, so "dump   " yields "dump: dump
    // wants FILE". Numbers must be plain: nan, inf, 1e3 or +3 as a count, and a count too large to
    // hold are refused. A drag or a hold needs at least one frame.
    const std::vector<Case> cases = {
        {"tapp 1 2", "unknown command \"tapp\""},
        {"Tap 1 2", "unknown command \"Tap\""},
        {"wait-scene", "wait-scene: wait-scene wants NAME [max-frames]"},
        {"wait-scene A 10 20", "wait-scene A 10 20: wait-scene wants NAME [max-frames]"},
        {"wait-dialog A -1", "wait-dialog A -1: wait-dialog wants NAME [max-frames]"},
        {"wait-no-dialog A 1.5", "wait-no-dialog A 1.5: wait-no-dialog wants NAME [max-frames]"},
        {"frames", "frames: frames wants N"},
        {"frames 1e3", "frames 1e3: frames wants N"},
        {"frames +3", "frames +3: frames wants N"},
        {"frames 99999999999999999999", "frames 99999999999999999999: frames wants N"},
        {"tap 1", "tap 1: tap wants X Y"},
        {"tap 1 2 3", "tap 1 2 3: tap wants X Y"},
        {"tap 1 y", "tap 1 y: tap wants X Y"},
        {"tap nan 2", "tap nan 2: tap wants X Y"},
        {"tap 1 inf", "tap 1 inf: tap wants X Y"},
        {"drag 1 2 3 4", "drag 1 2 3 4: drag wants X1 Y1 X2 Y2 FRAMES"},
        {"drag 1 2 3 4 0", "drag 1 2 3 4 0: drag wants X1 Y1 X2 Y2 FRAMES"},
        {"hold 1 2", "hold 1 2: hold wants X Y FRAMES"},
        {"hold 1 2 0", "hold 1 2 0: hold wants X Y FRAMES"},
        {"key home", "key home: key wants back|menu"},
        {"key back menu", "key back menu: key wants back|menu"},
        {"screenshot", "screenshot: screenshot wants FILE"},
        {"dump   ", "dump: dump wants FILE"},
        {"background -1", "background -1: background wants SECONDS"},
        {"background soon", "background soon: background wants SECONDS"},
        {"expect-scene", "expect-scene: expect-scene wants NAME"},
        {"expect-dialog A B", "expect-dialog A B: expect-dialog wants NAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HeadlessScript script;
        std::string error;
        // Good lines, a blank one and a comment come first: the count is of
        // every line of the file, and nothing of the script is kept.
        EXPECT_FALSE(script.parse(
            std::string("frames 1\n\n# ") + c.line + "\n" + c.line + "\n" + "frames 2\n", &error));
        EXPECT_EQ(error, std::string("script line 4: ") + c.message);
        EXPECT_TRUE(script.commands().empty());
    }
}

TEST(HeadlessScriptParse, BlankLinesAndCommentsAreSkippedAndLinesKeepTheirNumbers) {
    HeadlessScript script;
    std::string error;
    ASSERT_TRUE(script.parse(
        "# a journey\r\n\r\n   \nwait-scene GameScene\r\n  # indented\nframes 3", &error))
        << error;
    ASSERT_EQ(script.commands().size(), 2u);
    EXPECT_EQ(script.commands()[0].line, 4);
    EXPECT_EQ(script.commands()[0].name, "GameScene");  // no carriage return left
    EXPECT_EQ(script.commands()[0].source, "wait-scene GameScene");
    EXPECT_EQ(script.commands()[1].line, 6);
    EXPECT_EQ(script.commands()[1].frames, 3);

    // The same object held two commands a moment ago. Empty text is a valid script, and parsing it
    // replaces the old commands instead of adding to them.
    EXPECT_TRUE(script.parse("", &error));
    EXPECT_TRUE(script.commands().empty());
    // A file that cannot be opened is reported through the same false and error text as a bad
    // line, and the error names the path.
    EXPECT_FALSE(script.load("/nonexistent/run.script", &error));
    EXPECT_NE(error.find("/nonexistent/run.script"), std::string::npos) << error;
}

}  // namespace
