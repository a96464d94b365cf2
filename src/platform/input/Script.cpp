/*
 * Turns the text of an input script into a list of commands in time order, refusing the whole
 * script at the first line it cannot accept. Parse cuts the text into lines, Tokenize cuts a line
 * into words and quoted texts, and a row of a constexpr table says which arguments must follow.
 * The controller and wait commands have argument forms of their own and go through ParseController
 * and ParseWait. Errors are thrown as std::runtime_error, and those found in a line start with the
 * source and line number that Parse puts together. Describe and ToString read the same tables to
 * put enum values back into words.
 */
#include "platform/input/Script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Quenby::Platform {

namespace {
// What each command takes after its name: N numbers, a text (quoted or one word), or both.
enum class Text { None, Quoted, Word };
struct CommandRow {
    ScriptCommandKind kind;
    std::string_view name;
    int numbers;
    Text text;
};
// Parse finds a row by its name and ToString by its kind, so both follow from one entry. Numbers
// come before the text on a line, as in "touch 540 960 began" with 2 numbers and a word. The rows
// of controller and wait supply just name and kind, because Parse hands those lines on before it
// looks at numbers or text.
constexpr std::array kCommands{
    CommandRow{ScriptCommandKind::Tap, "tap", 0, Text::Quoted},
    CommandRow{ScriptCommandKind::Key, "key", 0, Text::Word},
    CommandRow{ScriptCommandKind::Look, "look", 2, Text::None},
    CommandRow{ScriptCommandKind::Gaze, "gaze", 0, Text::Quoted},
    CommandRow{ScriptCommandKind::Touch, "touch", 2, Text::Word},
    CommandRow{ScriptCommandKind::Drag, "drag", 3, Text::None},
    CommandRow{ScriptCommandKind::Pinch, "pinch", 3, Text::None},
    CommandRow{ScriptCommandKind::Type, "type", 0, Text::Quoted},
    CommandRow{ScriptCommandKind::Gyro, "gyro", 4, Text::None},
    CommandRow{ScriptCommandKind::Screenshot, "screenshot", 0, Text::Word},
    CommandRow{ScriptCommandKind::Quit, "quit", 0, Text::None},
    CommandRow{ScriptCommandKind::Wheel, "wheel", 1, Text::None},
    CommandRow{ScriptCommandKind::Read, "read", 0, Text::Quoted},
    CommandRow{ScriptCommandKind::Controller, "controller", 0, Text::Word},
    CommandRow{ScriptCommandKind::Wait, "wait", 0, Text::Word},
    CommandRow{ScriptCommandKind::Drop, "drop", 0, Text::Quoted},
};
// Parse checks the word after "key" against this list, but ScriptPlayer::Fire presses back for a
// Key command without reading the word. A further key therefore needs handling there and a change
// to the error text in Parse too.
constexpr std::array<std::string_view, 1> kKeys{"back"};

// The actions of "controller": the numbers each takes (at least, at most) and its words, if any.
struct ControllerRow {
    std::string_view action;
    int minNumbers;
    int maxNumbers;
    std::array<std::string_view, 2> words;
};
// An empty first word means the action takes no word; ParseController tests no more than that. The
// 2 numbers of aim belong to its form with angles, since the form with a name returns before
// numbers are counted. The range 0 to 1 of back lets its seconds be left out.
constexpr std::array kControllerActions{
    ControllerRow{"connect", 0, 0, {}},
    ControllerRow{"disconnect", 0, 0, {}},
    ControllerRow{"aim", 2, 2, {}},
    ControllerRow{"trigger", 0, 0, {"down", "up"}},
    ControllerRow{"swipe", 0, 0, {"left", "right"}},
    ControllerRow{"back", 0, 1, {}},
};
constexpr const char* kControllerUsage =
    "\"controller\" takes connect, disconnect, aim YAW PITCH, aim \"NAME\", trigger down|up, swipe left|right or back "
    "[SECONDS]";

// The conditions of "wait": whether each names an object or scene, and how it reads in a message.
struct WaitRow {
    WaitFor what;
    std::string_view word;
    bool named;
    std::string_view reads;  // "%" stands for the name
};
constexpr std::array kWaits{
    WaitRow{WaitFor::Shown, "shown", true, "\"%\" shown"},
    WaitRow{WaitFor::Hidden, "hidden", true, "\"%\" hidden"},
    WaitRow{WaitFor::Scene, "scene", true, "the scene \"%\" loaded"},
    WaitRow{WaitFor::Film, "film", false, "the first frame of a film"},
};
constexpr const char* kWaitUsage =
    "\"wait\" takes shown \"NAME\", hidden \"NAME\", scene \"NAME\" or film, then the seconds it may take";

// Whether a token was quoted has to outlive the quotes, because it changes the meaning: "3" in
// quotes is refused as a number, and a name after wait is refused without them.
struct Token {
    std::string text;
    bool quoted = false;
};

// Goes over the line once from left to right. A blank line or one with just a comment gives an
// empty vector, which Parse skips; an empty pair of quotes still gives a token, with empty text.
std::vector<Token> Tokenize(std::string_view line, const std::string& where) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Parse splits at '\n' alone, so a line that ends in "\r\n" still carries its '\r' here;
        // skipping it keeps it out of the last word.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token token{"", true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '\\' && i < line.size()) {
                    token.text += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    token.text += d;
                }
            }
            if (!closed) throw std::runtime_error(where + "unterminated quoted text");
            tokens.push_back(std::move(token));
        } else {
            // A word also ends at a quote or '#', so no blank is needed before either:
            // aim"btnPlay" gives the word aim and a quoted token. A '#' inside quotes never gets
            // this far, as the branch above has already taken it.
            std::size_t end = line.find_first_of(" \t\r#\"", i);
            if (end == std::string_view::npos) end = line.size();
            tokens.push_back({std::string(line.substr(i, end - i)), false});
            i = end;
        }
    }
    return tokens;
}

// Reads the token as a double without regard to the locale, so the decimal separator is a point on
// every machine. `what` names the argument in the message, as in "the time must be a number".
double Number(const Token& token, const std::string& where, const char* what) {
    double value = 0;
    const char* begin = token.text.data();
    const char* end = begin + token.text.size();
    auto [ptr, error] = std::from_chars(begin, end, value);
    // from_chars stops at the first character it cannot use and still reports success, so "1.5s"
    // is caught by ptr falling short of the end. It also accepts "inf" and "nan", which isfinite
    // turns away because neither could be compared or sorted sensibly as a time.
    if (token.quoted || error != std::errc() || ptr != end || !std::isfinite(value))
        throw std::runtime_error(where + what + " must be a number, not \"" + token.text + "\"");
    return value;
}
// "controller ACTION [WORD] [NUMBERS]": the action and its word go to `text`, the numbers to `numbers`.
void ParseController(const std::vector<Token>& tokens, const std::string& where, ScriptCommand& command) {
    if (tokens.size() < 4 || tokens[3].quoted) throw std::runtime_error(where + kControllerUsage);
    auto row = std::find_if(kControllerActions.begin(), kControllerActions.end(),
                            [&](const auto& r) { return r.action == tokens[3].text; });
    if (row == kControllerActions.end()) throw std::runtime_error(where + kControllerUsage);
    command.text = std::string(row->action);
    std::size_t next = 4;
    if (!row->words[0].empty()) {
        // The word is joined to the action with one blank, so "trigger down" reaches
        // ScriptPlayer::Controller as a single string to compare. Its spelling here and there has
        // to match.
        if (tokens.size() < 5 || (tokens[4].text != row->words[0] && tokens[4].text != row->words[1]))
            throw std::runtime_error(where + "\"controller " + command.text + "\" takes " + std::string(row->words[0]) +
                                     " or " + std::string(row->words[1]));
        command.text += " " + tokens[4].text;
        next = 5;
    }
    // "aim" also points at an object by its name instead of at angles.
    if (row->action == "aim" && tokens.size() == 5 && tokens[4].quoted) {
        command.target = tokens[4].text;
        return;
    }
    // This cannot wrap around: next is 4 with at least 4 tokens, or 5 with at least 5. For "at 9.4
    // controller back 1.5" it is 5 - 4 = 1, within 0 to 1; for "at 9.1 controller aim -75 10" it
    // is 6 - 4 = 2.
    std::size_t numbers = tokens.size() - next;
    if (numbers < static_cast<std::size_t>(row->minNumbers) || numbers > static_cast<std::size_t>(row->maxNumbers))
        throw std::runtime_error(where + kControllerUsage);
    for (; next < tokens.size(); ++next) {
        float value = static_cast<float>(Number(tokens[next], where, "each argument"));
        if (row->action == "back" && value < 0) throw std::runtime_error(where + "the duration must not be negative");
        command.numbers.push_back(value);
    }
}
// "wait CONDITION ["NAME"] [SECONDS]": the condition to `waitFor`, the name to `text`, the time-out to `numbers`.
void ParseWait(const std::vector<Token>& tokens, const std::string& where, ScriptCommand& command) {
    if (tokens.size() < 4 || tokens[3].quoted) throw std::runtime_error(where + kWaitUsage);
    auto row = std::find_if(kWaits.begin(), kWaits.end(), [&](const auto& r) { return r.word == tokens[3].text; });
    if (row == kWaits.end()) throw std::runtime_error(where + kWaitUsage);
    command.waitFor = row->what;
    std::size_t next = 4;
    if (row->named) {
        // The quotes are required so that a forgotten name is noticed: in "wait shown 30" the 30
        // would otherwise be taken for the name.
        if (tokens.size() <= next || !tokens[next].quoted)
            throw std::runtime_error(where + "\"wait " + std::string(row->word) + "\" takes a name in double quotes");
        command.text = tokens[next++].text;
    }
    if (tokens.size() > next + 1) throw std::runtime_error(where + kWaitUsage);
    // At most one token may be left, the time-out. In "at 10 wait film 120" that is token 4 of 5.
    // Without it, numbers stays empty, which the player reads as kDefaultWaitSeconds.
    if (tokens.size() == next + 1) {
        float seconds = static_cast<float>(Number(tokens[next], where, "the time-out"));
        if (seconds < 0) throw std::runtime_error(where + "the time-out must not be negative");
        command.numbers.push_back(seconds);
    }
}
}  // namespace

std::string Describe(WaitFor what, const std::string& name) {
    for (const auto& row : kWaits) {
        if (row.what != what) continue;
        std::string text(row.reads);
        // Only the first '%' of the row is replaced, so a '%' within the name itself stays as it
        // is. The film row has none and is returned unchanged.
        if (auto at = text.find('%'); at != std::string::npos) text.replace(at, 1, name);
        return text;
    }
    return "an unknown condition";
}

std::string_view ToString(ScriptCommandKind kind) {
    for (const auto& row : kCommands)
        if (row.kind == kind) return row.name;
    return "unknown";
}

Script Script::Parse(std::string_view text, const std::string& source) {
    Script script;
    std::size_t start = 0;
    int lineNumber = 0;
    // The condition lets start equal the size, so empty text and text that ends in '\n' get one
    // last empty line. Each path through the body leaves once end is the size, that is, when no
    // further '\n' was found.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        std::string where = source + ":" + std::to_string(lineNumber) + ": ";
        std::vector<Token> tokens = Tokenize(line, where);
        if (tokens.empty()) {
            if (end == text.size()) break;
            continue;
        }
        if (tokens[0].text != "at" || tokens[0].quoted)
            throw std::runtime_error(where + "a command starts with \"at SECONDS\"");
        if (tokens.size() < 3) throw std::runtime_error(where + "expected \"at SECONDS COMMAND ...\"");
        ScriptCommand command;
        // The number is stored because sorting by time below parts a command's place in the list
        // from its line; the player's messages use it.
        command.line = lineNumber;
        command.time = Number(tokens[1], where, "the time");
        if (command.time < 0) throw std::runtime_error(where + "the time must not be negative");
        auto row =
            std::find_if(kCommands.begin(), kCommands.end(), [&](const auto& r) { return r.name == tokens[2].text; });
        if (row == kCommands.end()) throw std::runtime_error(where + "unknown command \"" + tokens[2].text + "\"");
        command.kind = row->kind;
        if (command.kind == ScriptCommandKind::Controller || command.kind == ScriptCommandKind::Wait) {
            if (command.kind == ScriptCommandKind::Controller)
                ParseController(tokens, where, command);
            else
                ParseWait(tokens, where, command);
            script.m_commands.push_back(std::move(command));
            if (end == text.size()) break;
            continue;
        }
        // The 3 stands for "at", the time and the command's name. For "at 3.0 touch 540 960 began"
        // the sum is 3 + 2 + 1 = 6. As the count must match exactly, the token reads below stay in
        // range, and later code can rely on drag and pinch having numbers[2].
        std::size_t expected = 3 + static_cast<std::size_t>(row->numbers) + (row->text == Text::None ? 0 : 1);
        if (tokens.size() != expected)
            throw std::runtime_error(where + "\"" + std::string(row->name) + "\" takes " +
                                     std::to_string(expected - 3) + " argument(s), found " +
                                     std::to_string(tokens.size() - 3));
        std::size_t next = 3;
        for (int n = 0; n < row->numbers; ++n)
            command.numbers.push_back(static_cast<float>(Number(tokens[next++], where, "each argument")));
        if (row->text != Text::None) {
            const Token& token = tokens[next];
            if (row->text == Text::Quoted && !token.quoted)
                throw std::runtime_error(where + "the object name must be in double quotes");
            command.text = token.text;
        }
        if (command.kind == ScriptCommandKind::Key &&
            std::find(kKeys.begin(), kKeys.end(), command.text) == kKeys.end())
            throw std::runtime_error(where + "unknown key \"" + command.text + "\" (known: back)");
        if (command.kind == ScriptCommandKind::Touch) {
            auto phase = TouchPhaseFromString(command.text);
            if (!phase)
                throw std::runtime_error(where + "unknown touch phase \"" + command.text +
                                         "\" (began, moved, stationary, ended, canceled)");
            command.phase = *phase;
        }
        if ((command.kind == ScriptCommandKind::Drag || command.kind == ScriptCommandKind::Pinch) &&
            command.numbers[2] < 0)
            throw std::runtime_error(where + "the duration must not be negative");
        script.m_commands.push_back(std::move(command));
        if (end == text.size()) break;
    }
    // ScriptPlayer::Sample stops at the first command that is not yet due, so it needs ascending
    // times. The sort is stable so that lines with the same time run as written: a command below a
    // wait at time 10 is held by it, one above it at time 10 fires first.
    std::stable_sort(script.m_commands.begin(), script.m_commands.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    return script;
}

// The file's path becomes the source in Parse's messages. An empty file gives a script without
// commands.
Script Script::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read script " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

}  // namespace Quenby::Platform
