// The Russian layout puts its 33 letters on the 26 Latin keys and seven punctuation keys; the
// table follows the keys of a QWERTY keyboard row by row.
#include "game/KeyboardPlay.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace LettrixGame {
namespace {

// Turns typed characters into board letters and finds the path a typed word takes on the board.
// BoardLetterOf looks up Latin and punctuation keys in two parallel tables. FindWordPath runs one
// depth-first PathSearch from each start cell in turn.
constexpr std::u16string_view latinKeys = u"qwertyuiop[]asdfghjkl;'zxcvbnm,.`{}:\"<>~";
constexpr std::u16string_view russianKeys = u"йцукенгшщзхъфывапролджэячсмитьбюехъжэбюе";
// Equal lengths let an index found in the first table be used in the second without a check.
static_assert(latinKeys.size() == russianKeys.size());

// Holds a reference to the field and a view of the word, so both must outlive the search.
struct PathSearch {
    const Grid<char16_t>& field;
    std::u16string_view word;
    std::optional<BoardCell> through;
    Grid<std::uint8_t> used;  // 1 on the path
    std::vector<BoardCell> path;
    std::optional<std::vector<BoardCell>> firstAtAll;

    // With no wanted cell this is false for every path, so the search runs to its end and
    // firstAtAll is the answer.
    bool PassesThrough() const {
        return through.has_value() && std::find(path.begin(), path.end(), *through) != path.end();
    }

    // True once a path through the wanted cell is found; the first path of all is kept.
    bool Extend(int32_t x, int32_t y) {
        // The bounds test comes first because the others index the grids. word[path.size()] is in
        // range, since a path of full length is not extended.
        if (!field.Contains(x, y) || used(x, y) || field(x, y) != word[path.size()]) return false;
        used(x, y) = 1;
        path.push_back({x, y});
        bool isDone = false;
        if (path.size() == word.size()) {
            if (!firstAtAll) firstAtAll = path;
            isDone = PassesThrough();
        } else {
            isDone = Extend(x - 1, y) || Extend(x + 1, y) || Extend(x, y - 1) || Extend(x, y + 1);
        }
        // A dead end frees its cell for other paths; on success the path stays whole for
        // FindWordPath to return.
        if (!isDone) {
            path.pop_back();
            used(x, y) = 0;
        }
        return isDone;
    }
};

}  // namespace

std::optional<char16_t> BoardLetterOf(char16_t typed) {
    if (typed >= u'а' && typed <= u'я') return typed;
    if (typed >= u'А' && typed <= u'Я') return static_cast<char16_t>(typed + (u'а' - u'А'));
    // "ё" lies outside the range а..я in Unicode, so it needs its own test.
    if (typed == u'ё' || typed == u'Ё') return u'е';
    if (typed >= u'A' && typed <= u'Z') typed = static_cast<char16_t>(typed + (u'a' - u'A'));
    const std::size_t at = latinKeys.find(typed);
    if (at == std::u16string_view::npos) return std::nullopt;
    return russianKeys[at];
}

std::optional<std::vector<BoardCell>> FindWordPath(const Grid<char16_t>& field, std::u16string_view word,
                                                   std::optional<BoardCell> through) {
    // Extend reads word[0] at the first cell, so an empty word must stop here.
    if (word.empty()) return std::nullopt;
    PathSearch search{field, word, through, Grid<std::uint8_t>(field.Width(), field.Height(), 0), {}, std::nullopt};
    for (int32_t x = 0; x < field.Width(); ++x)
        for (int32_t y = 0; y < field.Height(); ++y)
            if (search.Extend(x, y)) return search.path;
    return search.firstAtAll;
}

BoardCell StepCursor(BoardCell at, int32_t dx, int32_t dy, int32_t size) {
    return {std::clamp(at.x + dx, 0, size - 1), std::clamp(at.y + dy, 0, size - 1)};
}

}  // namespace LettrixGame
