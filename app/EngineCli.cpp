// Parses the command line, builds the tries once, and answers each position. Every bad input
// ends in one line on standard error and exit status 2; batch mode keeps its output aligned
// with its input by answering a bad line with "error".
#include "app/EngineCli.h"

#include "common/CommandArguments.h"
#include "engine/ContentFiles.h"
#include "engine/EngineLog.h"
#include "engine/Letters.h"
#include "engine/Utf.h"
#include "engine/Version.h"
#include "engine/WordListFile.h"
#include "engine/WordRules.h"
#include "engine/WordTries.h"

#include <charconv>
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace LettrixGame {
namespace {

using LettrixCommon::ArgumentKind;
using LettrixCommon::CommandArgument;
using LettrixCommon::OptionRule;
using LettrixCommon::ParseCommandArguments;

// Both the number of rows and the number of cells in a row that ParseBoard accepts. The error
// messages and the usage text spell out five themselves, so they have to change together with this
// value.
constexpr int boardSide = 5;
// Also the status of a batch run in which at least one line was bad, even though the other lines
// were answered.
constexpr int exitBadInput = 2;

constexpr std::string_view usage =
    "usage:\n"
    "  lettrix-engine best-move [--dict FILE ...] --difficulty N --board ROWS [--used W1,W2,...]\n"
    "  lettrix-engine best-move [--dict FILE ...]        (no --board: one position a line on standard input,\n"
    "                                                     \"DIFFICULTY ROWS USED\", USED a list or '-')\n"
    "  lettrix-engine check [--dict FILE ...] [--used W1,W2,...] WORD\n"
    "  lettrix-engine rank EXP\n"
    "  lettrix-engine stats [--dict FILE ...]\n"
    "  lettrix-engine --help | --version\n"
    "\n"
    "--dict: word lists fed to the tries in the order given (default: the computer's list, then the\n"
    "full list); check looks the word up in the last one.\n"
    "ROWS: five rows of five cells separated by '/', the top row first; '.' is an empty cell.\n"
    "best-move prints \"X Y LETTER WORD\" (X the column from the left, Y the row from the bottom)\n"
    "or \"none\"; check prints 1 or 0; rank prints the rank name.\n";

// Holds either a value or an error text. Callers test value and not error, so a T that is itself
// empty, such as an empty list of used words, still counts as success.
template <typename T>
struct Parsed {
    std::optional<T> value;
    std::string error;
};

// Takes the whole text or nothing. from_chars skips no spaces and knows no plus sign, so " 3" and
// "+3" fail while "-3" is read.
Parsed<int> ParseInteger(std::string_view text, std::string_view what) {
    int value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For "12x" from_chars reads 12 and reports success, so the end pointer must be compared as
    // well. A number too large for int comes back with an error status and gets the same message.
    if (text.empty() || status != std::errc{} || end != text.data() + text.size()) {
        return {std::nullopt, std::string(what) + " must be an integer, got '" + std::string(text) + "'"};
    }
    return {value, {}};
}

// The range is tested only when a number was read, so "x" keeps the message from ParseInteger and
// "4" gets the one about the range.
Parsed<int> ParseDifficulty(std::string_view text) {
    Parsed<int> parsed = ParseInteger(text, "difficulty");
    if (parsed.value && (*parsed.value < 0 || *parsed.value > 3)) {
        return {std::nullopt, "difficulty must be 0, 1, 2 or 3, got " + std::string(text)};
    }
    return parsed;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) on chained '+' of short literals.
std::string Quoted(std::string_view text, std::string_view after) {
    std::string message;
    // The extra 2 is for the pair of quotes.
    message.reserve(text.size() + after.size() + 2);
    message.append("'").append(text).append("'").append(after);
    return message;
}

// The text is decoded first because the letter test works on UTF-16. The word is returned exactly
// as typed, with no trimming and no change of case.
Parsed<std::u16string> ParseWord(std::string_view text) {
    const std::optional<std::u16string> word = Utf8ToUtf16(text);
    if (!word) return {std::nullopt, Quoted(text, " is not valid UTF-8")};
    if (word->empty()) return {std::nullopt, "empty word"};
    if (!IsBoardWord(*word)) return {std::nullopt, Quoted(text, " has a character outside а-я")};
    return {word, {}};
}

// Splits at commas and checks each item with ParseWord. An empty text is an empty list, but an
// empty item inside a list is an error: "а,,б" and "а," both fail with "used words: empty word".
// One bad item rejects the whole list.
Parsed<std::vector<std::u16string>> ParseUsed(std::string_view text) {
    std::vector<std::u16string> words;
    // A missing --used arrives here as an empty text. Without this return the loop would hand
    // ParseWord one empty item and the command would fail.
    if (text.empty()) return {words, {}};
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // For "аб,в" the first pass takes the text before the comma and the second, finding no
        // comma, takes the rest. After a trailing comma start equals the text's size, which substr
        // allows, and the item is empty.
        const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        Parsed<std::u16string> word = ParseWord(item);
        if (!word.value) return {std::nullopt, "used words: " + word.error};
        words.push_back(std::move(*word.value));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return {words, {}};
}

// Decodes to UTF-16 before splitting, so that size() counts cells: a letter а-я takes two bytes in
// UTF-8 but one char16_t here. The rows are then checked and copied into a grid whose row 0 is the
// bottom one.
Parsed<Grid<char16_t>> ParseBoard(std::string_view text) {
    const std::optional<std::u16string> board = Utf8ToUtf16(text);
    if (!board) return {std::nullopt, "board is not valid UTF-8"};
    std::vector<std::u16string_view> rows;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = board->find(u'/', start);
        // The rows are views into board, so board must stay alive and unchanged until the grid is
        // filled.
        rows.push_back(std::u16string_view(*board).substr(
            start, slash == std::u16string::npos ? std::u16string::npos : slash - start));
        if (slash == std::u16string::npos) break;
        start = slash + 1;
    }
    // This has to come before the filling below: a sixth row would get the height 4 - 5 = -1,
    // outside the grid.
    if (rows.size() != boardSide) {
        return {std::nullopt, "board must have 5 rows separated by '/', got " + std::to_string(rows.size())};
    }
    Grid<char16_t> field(boardSide, boardSide, emptyCell);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].size() != boardSide) {
            return {std::nullopt, "board row " + std::to_string(row + 1) + " (from the top) must have 5 cells, got " +
                                      std::to_string(rows[row].size())};
        }
        for (std::size_t x = 0; x < boardSide; ++x) {
            const char16_t c = rows[row][x];
            if (c != u'.' && !IsBoardLetter(c)) {
                return {std::nullopt, "board row " + std::to_string(row + 1) + ": '" +
                                          Utf16ToUtf8(std::u16string(1, c)) + "' is neither a letter а-я nor '.'"};
            }
            // Turns the board upside down: the first row of the text (row 0) goes to height 4 and
            // the last (row 4) to height 0. PrintTurn reports its row in the same count from the
            // bottom.
            field(static_cast<int32_t>(x), static_cast<int32_t>(boardSide - 1 - row)) = c == u'.' ? emptyCell : c;
        }
    }
    return {field, {}};
}

// The options as raw text; each command parses the ones it uses. The optional members tell an
// option that was not given from one given an empty value, and a missing board is what selects
// batch mode in RunBestMove.
struct Options {
    std::vector<std::string> dictionaries;
    std::optional<std::string> difficulty;
    std::optional<std::string> board;
    std::optional<std::string> used;
    std::vector<std::string> positional;
};

// Keep these names in step with the chain in ParseOptions: that chain has no final else, so a name
// added only here would be accepted and then dropped without a message.
constexpr OptionRule optionRules[] = {{"--dict", true}, {"--difficulty", true}, {"--board", true}, {"--used", true}};

// All commands share this one set of options, so an option that a command does not use is no error
// here: "rank 5 --board x" parses, and RunRank never looks at the board. Repeated --dict options
// add up in order, while for the other options the last one given wins.
Parsed<Options> ParseOptions(std::span<const std::string> args) {
    Options options;
    for (const CommandArgument& argument : ParseCommandArguments(args, {optionRules})) {
        const std::string& name = argument.text;
        if (argument.kind == ArgumentKind::MissingValue) return {std::nullopt, name + " needs a value"};
        if (argument.kind == ArgumentKind::Unknown) return {std::nullopt, "unknown option " + name};
        if (argument.kind == ArgumentKind::Word) options.positional.push_back(name);
        else if (name == "--dict") options.dictionaries.push_back(argument.value);
        else if (name == "--difficulty") options.difficulty = argument.value;
        else if (name == "--board") options.board = argument.value;
        else if (name == "--used") options.used = argument.value;
    }
    return {std::move(options), {}};
}

// The lists to feed, in order: the ones given, or the shipped ones.
std::vector<std::string> DictionaryPaths(const Options& options) {
    // Lists given on the command line replace the shipped ones; they are not added to them.
    if (!options.dictionaries.empty()) return options.dictionaries;
    // The order matters: RunCheck looks its word up in the last list, so the full list must stay
    // at the end.
    return {ContentPath(botWordListFile).string(), ContentPath(fullWordListFile).string()};
}

// An empty error means that every list was read; texts then follows the order of DictionaryPaths.
struct LoadedLists {
    std::vector<std::u16string> texts;
    std::string error;
};

// Stops at the first list that cannot be read and drops those read before it, so no command works
// with part of its lists. On success texts holds at least one entry, because DictionaryPaths falls
// back to two paths when none are given.
LoadedLists LoadLists(const Options& options) {
    LoadedLists lists;
    for (const std::string& path : DictionaryPaths(options)) {
        WordListLoad load = LoadWordList(path);
        if (!load.text) return {{}, load.error};
        lists.texts.push_back(std::move(*load.text));
    }
    return lists;
}

// Writes exactly one line in either case, which batch mode relies on to pair answers with
// positions.
void PrintTurn(std::ostream& out, const std::optional<Turn>& turn) {
    if (!turn) {
        out << "none\n";
        return;
    }
    out << turn->i << ' ' << turn->j << ' ' << Utf16ToUtf8(std::u16string(1, turn->c)) << ' ' << Utf16ToUtf8(turn->wrd)
        << '\n';
}

// Returns the exit status so that a command can report and leave in one statement.
int Fail(std::ostream& err, std::string_view message) {
    err << "lettrix-engine: " << message << '\n';
    return exitBadInput;
}

// One batch line, "DIFFICULTY ROWS USED"; an error names what is wrong with it.
Parsed<std::optional<Turn>> AnswerBatchLine(const WordTries& tries, std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = line.find(' ', start);
        // Each single space ends a field, so two spaces in a row produce an empty field, and the
        // count below becomes 4 and is refused.
        fields.push_back(line.substr(start, space == std::string_view::npos ? line.npos : space - start));
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    if (fields.size() != 3) {
        return {std::nullopt, "expected \"DIFFICULTY ROWS USED\" separated by single spaces, got " +
                                  std::to_string(fields.size()) + " fields"};
    }
    const Parsed<int> difficulty = ParseDifficulty(fields[0]);
    if (!difficulty.value) return {std::nullopt, difficulty.error};
    const Parsed<Grid<char16_t>> field = ParseBoard(fields[1]);
    if (!field.value) return {std::nullopt, field.error};
    // The dash is turned into the empty text that ParseUsed reads as no words. A line that ends in
    // a space right after ROWS has an empty third field and gives the same result.
    const Parsed<std::vector<std::u16string>> used = ParseUsed(fields[2] == "-" ? std::string_view{} : fields[2]);
    if (!used.value) return {std::nullopt, used.error};
    // There are two levels of optional here. The outer one is set even when BestTurn finds no
    // move, so such a line is answered with "none" and not with "error".
    return {tries.BestTurn(*field.value, *used.value, *difficulty.value), {}};
}

// Everything on the command line is checked before LoadLists, so a mistyped option is reported
// without reading any list. Both modes then build the tries in the same way and differ only in
// where the positions come from.
int RunBestMove(const Options& options, std::istream& in, std::ostream& out, std::ostream& err) {
    if (!options.positional.empty()) return Fail(err, "best-move takes no word, got '" + options.positional[0] + "'");
    const bool isBatch = !options.board;
    std::optional<Grid<char16_t>> field;
    std::vector<std::u16string> used;
    int difficulty = 0;
    if (!isBatch) {
        if (!options.difficulty) return Fail(err, "best-move needs --difficulty N with --board");
        const Parsed<int> parsedDifficulty = ParseDifficulty(*options.difficulty);
        if (!parsedDifficulty.value) return Fail(err, parsedDifficulty.error);
        difficulty = *parsedDifficulty.value;
        Parsed<Grid<char16_t>> parsedField = ParseBoard(*options.board);
        if (!parsedField.value) return Fail(err, parsedField.error);
        // Filled only when --board was given, so the search below may dereference field only
        // outside batch mode.
        field = std::move(parsedField.value);
        Parsed<std::vector<std::u16string>> parsedUsed = ParseUsed(options.used.value_or(""));
        if (!parsedUsed.value) return Fail(err, parsedUsed.error);
        used = std::move(*parsedUsed.value);
    } else if (options.difficulty || options.used) {
        return Fail(err,
                    "batch mode reads --difficulty and --used from each input line; give --board for one position");
    }

    const LoadedLists lists = LoadLists(options);
    if (!lists.error.empty()) return Fail(err, lists.error);
    WordTries tries;
    for (const std::u16string& text : lists.texts) tries.AddList(text);

    if (!isBatch) {
        PrintTurn(out, tries.BestTurn(*field, used, difficulty));
        return 0;
    }
    int status = 0;
    std::string line;
    // Lines are counted from 1 for the messages, and a bad line does not end the loop.
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        const Parsed<std::optional<Turn>> answer = AnswerBatchLine(tries, line);
        // Tests only the outer optional: an answer without a move goes to PrintTurn.
        if (!answer.value) {
            err << "lettrix-engine: line " << number << ": " << answer.error << '\n';
            out << "error\n";
            // Stays set when later lines are good, so the caller learns from the status that some
            // line failed.
            status = exitBadInput;
        } else {
            PrintTurn(out, *answer.value);
        }
    }
    out.flush();
    return status;
}

// Builds no tries: the word is tested against the text of the last list alone. All the lists are
// still loaded, so an earlier one that cannot be read fails the command. The exit status is 0 for
// both answers; only the output tells 1 from 0.
int RunCheck(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.positional.size() != 1) return Fail(err, "check needs exactly one WORD");
    const Parsed<std::u16string> word = ParseWord(options.positional[0]);
    if (!word.value) return Fail(err, word.error);
    const Parsed<std::vector<std::u16string>> used = ParseUsed(options.used.value_or(""));
    if (!used.value) return Fail(err, used.error);
    const LoadedLists lists = LoadLists(options);
    if (!lists.error.empty()) return Fail(err, lists.error);
    out << (IsPlayableWord(lists.texts.back(), *used.value, *word.value) ? "1" : "0") << '\n';
    return 0;
}

// Needs no word lists. EXP has no range check here, so a negative number reaches RankName as it
// is.
int RunRank(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.positional.size() != 1) return Fail(err, "rank needs exactly one EXP");
    const Parsed<int> exp = ParseInteger(options.positional[0], "EXP");
    if (!exp.value) return Fail(err, exp.error);
    out << Utf16ToUtf8(RankName(*exp.value)) << '\n';
    return 0;
}

// Feeds the lists just as best-move does, so with the same --dict options the figures describe the
// tries that best-move would search.
int RunStats(const Options& options, std::ostream& out, std::ostream& err) {
    if (!options.positional.empty()) return Fail(err, "stats takes no word, got '" + options.positional[0] + "'");
    const LoadedLists lists = LoadLists(options);
    if (!lists.error.empty()) return Fail(err, lists.error);
    WordTries tries;
    for (const std::u16string& text : lists.texts) tries.AddList(text);
    out << "words " << tries.WordCount() << '\n'
        << "forward-nodes " << tries.Forward().NodeCount() << '\n'
        << "inverted-nodes " << tries.Inverted().NodeCount() << '\n'
        << "forward-bytes " << tries.Forward().Bytes() << '\n'
        << "inverted-bytes " << tries.Inverted().Bytes() << '\n'
        << "search-index-bytes " << tries.Index().Bytes() << '\n'
        << "total-bytes " << tries.Bytes() << '\n';
    return 0;
}

}  // namespace

int RunEngineCli(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        // Without a command the usage is an error message and goes to err; when asked for by
        // --help it goes to out with status 0.
        err << usage;
        return exitBadInput;
    }
    const std::string& command = args[0];
    // Help and the version are answered before any option is parsed, so whatever follows them is
    // ignored.
    if (command == "--help" || command == "-h" || command == "help") {
        out << usage;
        return 0;
    }
    if (command == "--version") {
        out << "lettrix-engine " << lettrixVersion << "\n";
        return 0;
    }
    // The options are parsed before the command name is checked, so an unknown command with an
    // unknown option is reported for the option.
    const Parsed<Options> options = ParseOptions(args.subspan(1));
    if (!options.value) return Fail(err, options.error);
    // "none" on standard output already says that no move exists.
    SetEngineLogSink({});
    if (command == "best-move") return RunBestMove(*options.value, in, out, err);
    if (command == "check") return RunCheck(*options.value, out, err);
    if (command == "rank") return RunRank(*options.value, out, err);
    if (command == "stats") return RunStats(*options.value, out, err);
    return Fail(err, "unknown command '" + command + "'; see --help");
}

}  // namespace LettrixGame
