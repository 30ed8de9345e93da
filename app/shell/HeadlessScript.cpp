/*
 * Reads a line-based script into a list of commands, then plays them in order against a headless
 * host, stepping frames, feeding input and checking what is on screen. load hands the file's text
 * to parse, which fills commands_ through parseLine; run then passes each command to execute, so
 * loading has to come first, and an empty list simply succeeds. Scene and dialog names are read
 * fresh from the Director's running scene each time, and the waits, the expectations, the failure
 * texts and the JSON dump share those lookups. The dump gathers its other parts from the stores
 * and managers the game itself uses.
 */
#include "app/shell/HeadlessScript.h"

#include <picojson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <type_traits>
#include <variant>

#include "app/services/GameServices.h"
#include "engine/director/director.h"
#include "engine/host/host.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/scene/scene.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/db/MusicDB.h"
#include "music_select/information/AppLinkManager.h"
#include "music_select/information/InformationManager.h"
#include "music_select/story/EventManager.h"
#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/CharacterManager.h"
#include "music_select/unlockables/PanelManager.h"

namespace {

using Op = HeadlessScript::Op;

// One script word with its operation and the argument text quoted when a line is refused.
struct Syntax {
    const char* word;
    Op op;
    const char* usage;  // what the arguments should be, for messages
};

// parseLine looks words up here and syntaxOf goes the other way for messages. A new command needs
// a row here, a case in parseLine and one in execute, and an entry in isCheck if it tests the
// state of the game.
const Syntax SYNTAX[] = {
    {"wait-scene", Op::WAIT_SCENE, "NAME [max-frames]"},
    {"wait-dialog", Op::WAIT_DIALOG, "NAME [max-frames]"},
    {"wait-no-dialog", Op::WAIT_NO_DIALOG, "NAME [max-frames]"},
    {"frames", Op::FRAMES, "N"},
    {"tap", Op::TAP, "X Y"},
    {"drag", Op::DRAG, "X1 Y1 X2 Y2 FRAMES"},
    {"hold", Op::HOLD, "X Y FRAMES"},
    {"key", Op::KEY, "back|menu"},
    {"screenshot", Op::SCREENSHOT, "FILE"},
    {"dump", Op::DUMP, "FILE"},
    {"background", Op::BACKGROUND, "SECONDS"},
    {"expect-scene", Op::EXPECT_SCENE, "NAME"},
    {"expect-dialog", Op::EXPECT_DIALOG, "NAME"},
    {"expect-no-dialog", Op::EXPECT_NO_DIALOG, "NAME"},
    {"log", Op::LOG, "TEXT"},
};

// Parsed commands take their op from this same table, so for them the loop finds a row.
const Syntax& syntaxOf(Op op) {
    for (const Syntax& s : SYNTAX) {
        if (s.op == op) {
            return s;
        }
    }
    return SYNTAX[0];
}

// Tells the commands that assert something from those that merely act. run uses it once the game
// has ended: a check still to come fails the script, while leftover actions are skipped.
bool isCheck(Op op) {
    switch (op) {
        case Op::WAIT_SCENE:
        case Op::WAIT_DIALOG:
        case Op::WAIT_NO_DIALOG:
        case Op::EXPECT_SCENE:
        case Op::EXPECT_DIALOG:
        case Op::EXPECT_NO_DIALOG:
            return true;
        default:
            return false;
    }
}

std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n\v\f";
    const size_t from = s.find_first_not_of(blanks);
    // Text of nothing but blanks has no first character to keep. Past this point a non-blank
    // exists, so the backward search below finds one too.
    if (from == std::string::npos) {
        return std::string();
    }
    return s.substr(from, s.find_last_not_of(blanks) - from + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) {
        out.push_back(w);
    }
    return out;
}

// Whole numbers only: "12", not "12.5", "+12" or "1e3".
bool wholeNumber(const std::string& s, long min, long* out) {
    long v = 0;
    const char* end = s.data() + s.size();
    // from_chars takes no leading blank or plus sign and reports overflow through ec. It stops at
    // the first character it cannot use, so "12.5" leaves ptr on the dot and is refused by the ptr
    // != end test.
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || ptr != end || v < min) {
        return false;
    }
    *out = v;
    return true;
}

// Accepts what strtod reads, so fractions, signs and exponents are fine, as in "1e3". The whole
// word must be used up, and "inf", "nan" or an overflowing "1e999" is refused by the isfinite
// test.
bool finiteNumber(const std::string& s, double* out) {
    // strtod would leave end on the terminator for an empty string, which would then pass as 0.
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) {
        return false;
    }
    *out = v;
    return true;
}

// The text after the first word of a line, blanks around it dropped.
std::string restAfterWord(const std::string& line) {
    const size_t gap = line.find_first_of(" \t");
    return gap == std::string::npos ? std::string() : trim(line.substr(gap));
}

std::string sceneLabel(const std::string& name) {
    return name.empty() ? std::string("an unnamed scene") : name;
}

std::string dialogList() {
    const std::vector<std::string> dialogs = HeadlessScript::visibleDialogs();
    if (dialogs.empty()) {
        return "none";
    }
    std::string out;
    for (const std::string& d : dialogs) {
        out += (out.empty() ? "" : ", ") + d;
    }
    return out;
}

std::string situation(bool withDialogs) {
    std::string s = "running: " + sceneLabel(HeadlessScript::runningSceneName());
    if (withDialogs) {
        s += "; dialogs: " + dialogList();
    }
    return s;
}

// Walks the tree depth first, a parent before its children, and takes each visible node that has a
// name. A hidden node cuts off its whole subtree, since its children cannot be seen either. The
// starting node is not listed itself, and a name carried by two nodes appears twice.
void collectDialogs(const engine::Node* node, std::vector<std::string>& out) {
    for (const engine::Node* child : node->getChildren()) {
        if (!child->isVisible()) {
            continue;
        }
        if (!child->getName().empty()) {
            out.push_back(child->getName());
        }
        collectDialogs(child, out);
    }
}

// Null outside 0 to 2, which lets resultsJson leave such a record out instead of inventing a key
// for it.
const char* difficultyName(int d) {
    static const char* const NAMES[] = {"easy", "normal", "hard"};
    return d >= 0 && d < 3 ? NAMES[d] : nullptr;
}

picojson::value storeJson() {
    picojson::object store;
    for (const auto& [key, value] : engine::UserDefault::getInstance()->entries()) {
        // The store holds values of several types. Booleans and strings keep theirs; the rest are
        // cast to double, the number type of JSON here, so a 64-bit integer beyond 2^53 would lose
        // its last digits.
        store[key] = std::visit(
            [](const auto& v) -> picojson::value {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
                    return picojson::value(v);
                } else {
                    return picojson::value(static_cast<double>(v));
                }
            },
            value);
    }
    return picojson::value(store);
}

// Null when the database cannot be read.
picojson::value installedJson() {
    std::map<std::string, std::map<int, int>> versions;
    if (!music_select::MusicDB::getInstance()->getInstalledVersions(versions)) {
        return picojson::value();
    }
    // Shaped as kind, then id, then version. Ids become strings because JSON keys have to be.
    picojson::object installed;
    for (const auto& [kind, ids] : versions) {
        picojson::object byId;
        for (const auto& [id, version] : ids) {
            byId[std::to_string(id)] = picojson::value(static_cast<double>(version));
        }
        installed[kind] = picojson::value(byId);
    }
    return picojson::value(installed);
}

// Best results keyed by song id, then by difficulty name. Without a result store this gives an
// empty object, unlike installedJson, which gives null.
picojson::value resultsJson() {
    picojson::object results;
    const GameResultStore* store = GameServices::current().results.get();
    if (!store) {
        return picojson::value(results);
    }
    store->forEach([&results](int musicId, int difficulty, const GameResultStore::S_BEST& best) {
        const char* name = difficultyName(difficulty);
        if (!name) {
            return;
        }
        picojson::object record;
        record["playResult"] = picojson::value(static_cast<double>(best.playResult));
        record["playScore"] = picojson::value(static_cast<double>(best.playScore));
        record["tapResult"] = picojson::value(static_cast<double>(best.tapResult));
        // The lookup creates a null value the first time a song turns up, which is then made an
        // object; later difficulties join it. Song 16 with records for 0 and 2 ends up as "16":
        // {"easy": .., "hard": ..}.
        picojson::value& song = results[std::to_string(musicId)];
        if (!song.is<picojson::object>()) {
            song = picojson::value(picojson::object());
        }
        song.get<picojson::object>()[name] = picojson::value(record);
    });
    return picojson::value(results);
}

// A script may name a file in a folder that is not there yet.
void makeParentFolder(const std::string& file) {
    // The error is dropped on purpose of the flow: the write that follows fails if the folder is
    // not there, and execute reports that with the file name.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
}

}  // namespace

// If the file cannot be opened, parse is not reached and commands_ keeps what it held before.
bool HeadlessScript::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read the script " + path;
        return false;
    }
    std::ostringstream text;
    // An empty file sets the fail bit on text, not on in, so it loads as a script without
    // commands.
    text << in.rdbuf();
    if (in.bad()) {
        *error = "cannot read the script " + path;
        return false;
    }
    return parse(text.str(), error);
}

// All or nothing: the first bad line empties the list again, so a half-read script can never be
// run. Blank and comment lines are counted too, which keeps the numbers in messages equal to those
// in the file.
bool HeadlessScript::parse(const std::string& text, std::string* error) {
    commands_.clear();
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        if (!parseLine(raw, line, error)) {
            commands_.clear();
            return false;
        }
    }
    return true;
}

// Checks one line completely and appends at most one command. Arguments are settled here so that
// execute can use them without testing them again, and a mistake near the end of a script shows
// before any frame has run.
bool HeadlessScript::parseLine(const std::string& raw, int line, std::string* error) {
    const std::string source = trim(raw);
    if (source.empty() || source[0] == '#') {
        return true;
    }
    // source is not blank at this point, so w has at least one word and w[0] exists.
    const std::vector<std::string> w = words(source);
    const std::string prefix = "script line " + std::to_string(line) + ": ";
    const Syntax* syntax = nullptr;
    for (const Syntax& s : SYNTAX) {
        if (w[0] == s.word) {
            syntax = &s;
        }
    }
    if (!syntax) {
        *error = prefix + "unknown command \"" + w[0] + "\"";
        return false;
    }
    auto wrong = [&]() {
        *error = prefix + source + ": " + syntax->word + " wants " + syntax->usage;
        return false;
    };
    const size_t args = w.size() - 1;
    Command c;
    c.op = syntax->op;
    c.line = line;
    c.source = source;
    // Points and counts read from the words after the command.
    auto points = [&](size_t n) {
        // Reads w[1] to w[n] without a bounds check. The callers compare args first and rely on ||
        // stopping there when words are lacking.
        for (size_t i = 0; i < n; ++i) {
            double v = 0;
            if (!finiteNumber(w[1 + i], &v)) {
                return false;
            }
            c.points[i] = static_cast<float>(v);
        }
        return true;
    };
    switch (c.op) {
        case Op::WAIT_SCENE:
        case Op::WAIT_DIALOG:
        case Op::WAIT_NO_DIALOG:
            // The name is a single word, because a second one is read as the frame limit. A limit
            // of 0 is allowed and means one look without running a frame.
            if (args < 1 || args > 2) {
                return wrong();
            }
            c.name = w[1];
            c.frames = DEFAULT_WAIT_FRAMES;
            if (args == 2 && !wholeNumber(w[2], 0, &c.frames)) {
                return wrong();
            }
            break;
        case Op::EXPECT_SCENE:
        case Op::EXPECT_DIALOG:
        case Op::EXPECT_NO_DIALOG:
            if (args != 1) {
                return wrong();
            }
            c.name = w[1];
            break;
        case Op::FRAMES:
            if (args != 1 || !wholeNumber(w[1], 0, &c.frames)) {
                return wrong();
            }
            break;
        case Op::TAP:
            if (args != 2 || !points(2)) {
                return wrong();
            }
            break;
        case Op::DRAG:
            // At least one frame is required, because execute divides by this count to place the
            // finger along the way.
            if (args != 5 || !points(4) || !wholeNumber(w[5], 1, &c.frames)) {
                return wrong();
            }
            break;
        case Op::HOLD:
            // The minimum of 1 keeps at least one frame between the finger going down and coming
            // up.
            if (args != 3 || !points(2) || !wholeNumber(w[3], 1, &c.frames)) {
                return wrong();
            }
            break;
        case Op::KEY:
            if (args != 1 || (w[1] != "back" && w[1] != "menu")) {
                return wrong();
            }
            c.key = w[1] == "back" ? Key::BACK : Key::MENU;
            break;
        case Op::SCREENSHOT:
        case Op::DUMP: {
            // The file is the rest of the line, so a name may hold blanks.
            const std::string file = restAfterWord(source);
            if (file.empty()) {
                return wrong();
            }
            std::error_code ec;
            // The path is fixed against the working directory at parse time, so a later change of
            // directory does not move the output. With /work as that directory, "shots/../a.json"
            // becomes "/work/a.json"; the normalising is purely textual and does not follow links.
            const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
            if (ec) {
                *error = prefix + source + ": " + ec.message();
                return false;
            }
            c.name = absolute.lexically_normal().string();
            break;
        }
        case Op::BACKGROUND:
            // Fractions of a second are allowed, negative values are not, so the clock is never
            // turned back.
            if (args != 1 || !finiteNumber(w[1], &c.seconds) || c.seconds < 0) {
                return wrong();
            }
            break;
        case Op::LOG:
            // No argument check here: a bare "log" is valid and prints an empty text.
            c.name = restAfterWord(source);
            break;
    }
    commands_.push_back(std::move(c));
    return true;
}

// Empty both when no scene is running and when the running scene has no name; callers cannot tell
// the two apart.
std::string HeadlessScript::runningSceneName() {
    const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? scene->getName() : std::string();
}

// A dialog here means any visible named node below the running scene, whatever its type, so other
// named nodes show up in the list as well. A hidden scene yields none.
std::vector<std::string> HeadlessScript::visibleDialogs() {
    std::vector<std::string> out;
    const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene && scene->isVisible()) {
        collectDialogs(scene, out);
    }
    return out;
}

// Compares the full name, case included, and walks the tree anew on each call, so a wait sees the
// state after the latest frame.
bool HeadlessScript::isDialogVisible(const std::string& name) {
    for (const std::string& d : visibleDialogs()) {
        if (d == name) {
            return true;
        }
    }
    return false;
}

namespace {

// Works for any entry type with an unlocked flag and a numeric id, which lets the panel,
// background and character managers share it.
template <typename Entries>
picojson::value unlockedJson(const Entries& entries, int selected) {
    picojson::array unlocked;
    for (const auto& e : entries) {
        if (e.unlocked) {
            unlocked.emplace_back(static_cast<double>(e.id));
        }
    }
    picojson::object o;
    o["selected"] = picojson::value(static_cast<double>(selected));
    o["unlocked"] = picojson::value(unlocked);
    return picojson::value(o);
}

picojson::value storyJson() {
    const music_select::EventManager* story = music_select::EventManager::getInstance();
    picojson::array seen;
    for (const auto& page : story->getMemoryDatas()) {
        for (int id : page.eventIds) {
            // Negative ids stand for no event and are not looked up. Ids without event data are
            // left out as well.
            const auto* event = id >= 0 ? story->getEventData(id) : nullptr;
            if (event && event->shown) {
                seen.emplace_back(static_cast<double>(id));
            }
        }
    }
    picojson::object o;
    o["pointer"] = picojson::value(static_cast<double>(story->getStoryPointer()));
    o["due"] = picojson::value(story->canDoNextStory());
    o["seen"] = picojson::value(seen);
    // The next goal: the medal the next step asks for and how many are
    // still missing (what the next-goal strip and the achievement list show).
    picojson::object next;
    if (const auto* step = story->getNextStory()) {
        const int type = step->requireType;
        // Any type other than silver or gold is counted in bronze medals, while "require" below
        // still reports the type as stored.
        const int counted = type == music_select::EventManager::REQUIRE_SILVER ||
                                    type == music_select::EventManager::REQUIRE_GOLD
                                ? type
                                : music_select::EventManager::REQUIRE_BRONZE;
        next["require"] = picojson::value(static_cast<double>(type));
        // Clamped at 0 for a player who has more than enough: a step wanting 5 with 7 in hand
        // leaves 0, not -2. Without a next step, "next" stays an empty object.
        next["remaining"] = picojson::value(static_cast<double>(
            std::max(0, step->requireCount - music_select::EventManager::getMedalNum(counted))));
    }
    o["next"] = picojson::value(next);
    return picojson::value(o);
}

picojson::value unlockablesJson() {
    auto* panels = music_select::PanelManager::getInstance();
    auto* backgrounds = music_select::BackgroundManager::getInstance();
    auto* characters = music_select::CharacterManager::getInstance();
    picojson::object o;
    o["panel"] = unlockedJson(panels->getEntries(), panels->getSelectedID());
    o["background"] = unlockedJson(backgrounds->getEntries(), backgrounds->getSelectedID());
    o["character"] = unlockedJson(characters->getEntries(), characters->getSelectedID());
    return picojson::value(o);
}

picojson::value informationJson() {
    const auto* info = music_select::InformationManager::getInstance();
    picojson::object o;
    o["badge"] = picojson::value(static_cast<double>(info->getBadge()));
    o["noticePage"] = picojson::value(info->getUrl());
    // The number of links, not the links themselves.
    o["appLinks"] = picojson::value(
        static_cast<double>(music_select::AppLinkManager::getInstance()->getList().size()));
    return picojson::value(o);
}

}  // namespace

// Collects everything at the moment of the call and runs no frame, so the parts describe the same
// state. The objects are sorted maps, so keys come out in a steady order and two dumps can be
// compared line by line; the frame number is passed in because a static method has no host to ask.
std::string HeadlessScript::dumpJson(long frame) {
    picojson::object dump;
    dump["scene"] = picojson::value(runningSceneName());
    picojson::array dialogs;
    for (const std::string& d : visibleDialogs()) {
        dialogs.emplace_back(d);
    }
    dump["dialogs"] = picojson::value(dialogs);
    dump["frame"] = picojson::value(static_cast<double>(frame));
    dump["store"] = storeJson();
    dump["installed"] = installedJson();
    dump["results"] = resultsJson();
    picojson::array myMusic;
    for (int id : music_select::ShopMusicsManager::getInstance()->getMyMusic()) {
        myMusic.emplace_back(static_cast<double>(id));
    }
    dump["myMusic"] = picojson::value(myMusic);
    dump["story"] = storyJson();
    dump["unlockables"] = unlockablesJson();
    dump["information"] = informationJson();
    return picojson::value(dump).serialize(true);
}

bool HeadlessScript::writeDump(const std::string& path, long frame, std::string* error) {
    const std::string json = dumpJson(frame);
    if (!engine::FileUtils::writeFileAtomically(path, json.data(), json.size())) {
        *error = "could not write " + path;
        return false;
    }
    return true;
}

// Returns 0 when the list is worked through, EXIT_SCRIPT_FAILED at the first command that fails,
// and -1 when the game ended early with no check left to make. A game that ends during the very
// last command still gives 0, because the ended test comes before a command, not after it.
int HeadlessScript::run(engine::HeadlessHost& host) {
    engine::Director* director = engine::Director::getInstance();
    for (size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        if (director->isEnded()) {
            // Looks for a check from the current command onward. If "key back" ends the game and
            // "frames 10" and "expect-scene Title" remain, the frames are passed over and the
            // script fails at the expectation, with that line in the message.
            for (size_t j = i; j < commands_.size(); ++j) {
                if (isCheck(commands_[j].op)) {
                    std::fprintf(stderr,
                                 "tapband: script line %d: %s: the game ended before this line "
                                 "(last %s)\n",
                                 commands_[j].line, commands_[j].source.c_str(),
                                 situation(false).c_str());
                    return EXIT_SCRIPT_FAILED;
                }
            }
            std::fprintf(stderr, "tapband: script line %d: the game ended; the rest is skipped\n",
                         c.line);
            return -1;
        }
        std::string error;
        if (!execute(c, host, &error)) {
            std::fprintf(stderr, "tapband: script line %d: %s\n", c.line, error.c_str());
            return EXIT_SCRIPT_FAILED;
        }
    }
    return 0;
}

// Carries out one parsed command and fills error when it returns false. A game that ends during an
// input or frames command is no failure here; run decides what that means before the next command.
bool HeadlessScript::execute(const Command& c, engine::HeadlessHost& host, std::string* error) {
    engine::Director* director = engine::Director::getInstance();
    // Runs a frame unless the game has ended.
    auto step = [&host, director]() {
        // Used after input so that one frame has run before the next command looks at the state.
        if (!director->isEnded()) {
            host.stepFrame();
        }
    };
    const std::string label = std::string(syntaxOf(c.op).word) + " " + c.name;
    // Frames until pred holds, at most c.frames; the state is looked at
    // before each frame, so a wait for what is already there takes none.
    auto wait = [&](const std::function<bool()>& pred, const char* missed) {
        // The order of the three tests matters. The predicate goes first, so a state reached by
        // the last allowed frame, or by the frame that ended the game, still counts. With a limit
        // of 3 it is tested up to four times around three frames.
        for (long n = 0;; ++n) {
            if (pred()) {
                return true;
            }
            if (director->isEnded()) {
                *error = label + ": the game ended after " + std::to_string(n) + " frames (last " +
                         situation(c.op != Op::WAIT_SCENE) + ")";
                return false;
            }
            if (n >= c.frames) {
                *error = label + ": " + missed + " " + std::to_string(c.frames) + " frames (" +
                         situation(c.op != Op::WAIT_SCENE) + ")";
                return false;
            }
            host.stepFrame();
        }
    };
    const engine::Vec2 at(c.points[0], c.points[1]);
    switch (c.op) {
        case Op::WAIT_SCENE:
            return wait([&] { return runningSceneName() == c.name; }, "not reached in");
        case Op::WAIT_DIALOG:
            return wait([&] { return isDialogVisible(c.name); }, "not shown in");
        case Op::WAIT_NO_DIALOG:
            return wait([&] { return !isDialogVisible(c.name); }, "still shown after");
        case Op::EXPECT_SCENE:
            if (runningSceneName() != c.name) {
                *error = label + ": " + situation(false);
                return false;
            }
            return true;
        case Op::EXPECT_DIALOG:
        case Op::EXPECT_NO_DIALOG:
            // One comparison serves both commands: the dialog's visibility must equal what was
            // asked, true for expect-dialog and false for expect-no-dialog.
            if (isDialogVisible(c.name) != (c.op == Op::EXPECT_DIALOG)) {
                *error = label + (c.op == Op::EXPECT_DIALOG ? ": not shown (" : ": shown (") +
                         situation(true) + ")";
                return false;
            }
            return true;
        case Op::FRAMES:
            for (long n = 0; n < c.frames && !director->isEnded(); ++n) {
                host.stepFrame();
            }
            return true;
        case Op::TAP:
            host.tap(at);
            step();
            return true;
        case Op::DRAG: {
            const engine::Vec2 to(c.points[2], c.points[3]);
            // Down, moves and up share touch id 1, which makes them one gesture.
            host.touchDown(1, at);
            for (long n = 1; n <= c.frames && !director->isEnded(); ++n) {
                // The frame runs before the move, so the game gets a frame with the finger still
                // at its start. From x 100 to 300 in 4 frames, the moves go to 150, 200, 250 and
                // 300; at the last one t is 1, so the finger is at the target before it lifts.
                host.stepFrame();
                const float t = static_cast<float>(n) / static_cast<float>(c.frames);
                host.touchMove(1, engine::Vec2(at.x + (to.x - at.x) * t, at.y + (to.y - at.y) * t));
            }
            // Reached even if the game ended halfway, so the touch does not stay down.
            host.touchUp(1, to);
            step();
            return true;
        }
        case Op::HOLD:
            host.touchDown(1, at);
            for (long n = 0; n < c.frames && !director->isEnded(); ++n) {
                host.stepFrame();
            }
            host.touchUp(1, at);
            step();
            return true;
        case Op::KEY:
            if (c.key == Key::BACK) {
                host.pressBack();
            } else {
                host.pressMenu();
            }
            step();
            return true;
        case Op::SCREENSHOT:
            // Tested before the folder is made, so a run without GL leaves nothing behind on disk.
            // The messages here quote the line as written, since c.name holds the resolved path.
            if (!host.hasGL()) {
                *error = c.source + ": no pixels in a run without GL";
                return false;
            }
            makeParentFolder(c.name);
            if (!host.screenshot(c.name)) {
                *error = c.source + ": could not write " + c.name;
                return false;
            }
            return true;
        case Op::DUMP: {
            std::string why;
            makeParentFolder(c.name);
            if (!writeDump(c.name, host.frameCount(), &why)) {
                *error = c.source + ": " + why;
                return false;
            }
            return true;
        }
        case Op::BACKGROUND:
            host.enterBackground();
            // The clock jumps while the game is in the background and no frame runs in between, so
            // on its return the game finds the whole span gone at once, without real waiting.
            host.clock().advanceSeconds(c.seconds);
            host.enterForeground();
            step();
            return true;
        case Op::LOG:
            std::fprintf(stderr, "tapband: log (line %d): %s\n", c.line, c.name.c_str());
            return true;
    }
    return true;
}
