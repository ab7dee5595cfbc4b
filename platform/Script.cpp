// Numbers are parsed strictly (a whole line must be understood), so a typo stops the replay
// with its line number instead of doing something else.
#include "platform/Script.h"

#include "platform/HeadlessApp.h"

#include "engine/Utf.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace Platform {
namespace {

// Turns replay text into a list of typed actions and plays them in order on the headless app.
// ParseScript cuts the text into lines, and ParseLine makes each one an action or a problem
// message. The first bad line empties the list, so a caller gets either the whole script or an
// error. Words and lines are views into the caller's text, which must stay alive during parsing;
// the finished actions hold their own data.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of a line leave `start` at the end of the text, and this check keeps
        // them from adding an empty word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::optional<float> Number(std::string_view word) {
    float value = 0;
    const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it cannot use, so "1.5x" is caught by the end check.
    // It accepts "inf" and "nan", which the finite check turns away. A leading plus sign is
    // refused too.
    if (status != std::errc{} || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Names are case-sensitive; "escape" is not a key.
std::optional<Key> KeyNamed(std::string_view name) {
    if (name == "Escape" || name == "Back") return Key::Back;
    if (name == "Backspace") return Key::Backspace;
    if (name == "Enter" || name == "Return") return Key::Enter;
    if (name == "Left") return Key::Left;
    if (name == "Right") return Key::Right;
    if (name == "Up") return Key::Up;
    if (name == "Down") return Key::Down;
    return std::nullopt;
}

// The line must hold at least one word, because front() on an empty list is undefined; ParseScript
// skips blank lines first. Whenever nothing is returned, `problem` says why.
std::optional<ScriptAction> ParseLine(std::string_view line, std::string& problem) {
    const std::vector<std::string_view> words = Words(line);
    const std::string_view verb = words.front();
    auto numbers = [&](std::size_t count) -> std::optional<std::vector<float>> {
        // The verb is itself a word, hence the one extra. "click 10" has two words where three are
        // needed and reports "click takes 2 numbers".
        if (words.size() != count + 1) {
            problem = std::string(verb) + " takes " + std::to_string(count) + " numbers";
            return std::nullopt;
        }
        std::vector<float> values;
        for (std::size_t i = 1; i < words.size(); ++i) {
            const auto value = Number(words[i]);
            if (!value) {
                problem = "not a number: \"" + std::string(words[i]) + "\"";
                return std::nullopt;
            }
            values.push_back(*value);
        }
        return values;
    };
    if (verb == "click") {
        if (const auto v = numbers(2)) return ClickAction{{(*v)[0], (*v)[1]}};
        return std::nullopt;
    }
    if (verb == "drag") {
        if (const auto v = numbers(4)) return DragAction{{(*v)[0], (*v)[1]}, {(*v)[2], (*v)[3]}};
        return std::nullopt;
    }
    if (verb == "wait") {
        const auto v = numbers(1);
        if (!v) return std::nullopt;
        // Zero is allowed; only negative times are refused.
        if ((*v)[0] < 0) {
            problem = "wait takes a time of zero or more seconds";
            return std::nullopt;
        }
        return WaitAction{(*v)[0]};
    }
    if (verb == "key") {
        // A wrong number of words and an unknown name both end up as an empty key and share one
        // message.
        const auto key = words.size() == 2 ? KeyNamed(words[1]) : std::nullopt;
        if (!key) problem = "key takes one of Escape, Backspace, Enter, Left, Right, Up, Down";
        if (key) return KeyAction{*key};
        return std::nullopt;
    }
    // Skips the verb and exactly one separator, so further blanks belong to the text: "text  hi"
    // with two spaces types " hi". For a bare "text" this is 5, past the line's 4 characters,
    // where substr would throw; the check below turns that into empty text.
    const std::size_t rest = line.find(verb) + verb.size() + 1;
    if (verb == "text") {
        const auto text = LettrixGame::Utf8ToUtf16(rest < line.size() ? line.substr(rest) : std::string_view{});
        if (!text) problem = "text is not valid UTF-8";
        if (text) return TextAction{*text};
        return std::nullopt;
    }
    if (verb == "shot") {
        // Words are split at blanks, so a file name cannot contain any.
        if (words.size() != 2) {
            problem = "shot takes one file name";
            return std::nullopt;
        }
        return ShotAction{std::filesystem::path(std::string(words[1]))};
    }
    problem = "unknown action \"" + std::string(verb) + "\"";
    return std::nullopt;
}

}  // namespace

ParsedScript ParseScript(std::string_view text) {
    ParsedScript parsed;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Only the view moves on, so `line` stays valid. A last line without a newline takes all
        // that is left, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank lines and comments are skipped, so the number in an error matches
        // the one in an editor.
        ++lineNumber;
        // For files with Windows line ends: otherwise "wait 1" would end in a carriage return and
        // fail as a number.
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::vector<std::string_view> words = Words(line);
        // A # starts a comment only at the first word; "text #1" still types "#1".
        if (words.empty() || words.front().starts_with('#')) continue;
        std::string problem;
        auto action = ParseLine(line, problem);
        if (!action) {
            parsed.actions.clear();
            parsed.error = "line " + std::to_string(lineNumber) + ": " + problem;
            return parsed;
        }
        parsed.actions.push_back(std::move(*action));
    }
    return parsed;
}

// Returns false if at least one screenshot could not be saved. The save call stands before the &&
// so that it runs even after an earlier failure; the other way round, later shots would be
// skipped.
bool RunScript(HeadlessApp& app, const std::vector<ScriptAction>& actions) {
    bool isAllSaved = true;
    for (const ScriptAction& action : actions) {
        if (const auto* click = std::get_if<ClickAction>(&action)) app.Click(click->at);
        else if (const auto* drag = std::get_if<DragAction>(&action)) app.Drag(drag->from, drag->to);
        else if (const auto* key = std::get_if<KeyAction>(&action)) app.PressKey(key->key);
        else if (const auto* typed = std::get_if<TextAction>(&action)) app.Type(typed->text);
        else if (const auto* wait = std::get_if<WaitAction>(&action))
            app.RunFor(std::chrono::duration<double>(wait->seconds));
        else if (const auto* shot = std::get_if<ShotAction>(&action))
            isAllSaved = app.SaveScreenshot(shot->file) && isAllSaved;
    }
    return isAllSaved;
}

}  // namespace Platform
