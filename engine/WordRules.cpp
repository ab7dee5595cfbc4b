// The list is scanned line by line, as its order matters to the start word.
#include "engine/WordRules.h"

#include "engine/WordListText.h"

namespace LettrixGame {

bool IsPlayableWord(std::u16string_view listText, std::span<const std::u16string> usedWords, std::u16string_view word) {
    for (const std::u16string& used : usedWords) {
        if (used == word) return false;
    }
    bool isListed = false;
    // Scanning for the word and checking that it fills a whole line avoids splitting every line.
    std::size_t from = 0;
    while (!isListed && from <= listText.size()) {
        const std::size_t at = listText.find(word, from);
        if (at == std::u16string_view::npos) break;
        const bool startsLine = at == 0 || listText[at - 1] == u'\n';
        const std::size_t end = at + word.size();
        const bool endsLine = end == listText.size() || listText[end] == u'\n';
        isListed = startsLine && endsLine && !(word.empty() && at == listText.size());
        from = at + 1;
    }
    return isListed;
}

std::optional<std::u16string> ChooseStartWord(std::u16string_view listText, int32_t length, const UniformInt& uniform) {
    std::optional<std::u16string_view> choice;
    ForEachLine(listText, [&](std::u16string_view line) {
        if (static_cast<int64_t>(line.size()) != length) return;
        if (!choice || uniform(0, 499) == 1) choice = line;
    });
    if (!choice) return std::nullopt;
    return std::u16string(*choice);
}

std::u16string RankName(int32_t exp) {
    if (exp < 50) return u"Новичок";
    if (exp < 110) return u"Умник";
    if (exp < 180) return u"Эрудит";
    if (exp < 260) return u"Знаток";
    return u"Гений";
}

}  // namespace LettrixGame
