/*
 * Checks words against an immutable set shared by pointer. A reader copies the pointer under the
 * lock and searches after releasing it; a writer builds the new set first and then swaps, so
 * readers see the old set or the new one, whole. WordCheck asks the main list before this one.
 */
#include "server/AcceptedWords.h"

#include "server/ServerLog.h"

#include "engine/Utf.h"

namespace LettrixServer {

std::shared_ptr<const AcceptedWords::Words> AcceptedWords::Snapshot() const {
    const std::lock_guard guard(lock_);
    return words_;
}

bool AcceptedWords::Contains(std::u16string_view word) const {
    return Snapshot()->contains(std::u16string(word));
}

void AcceptedWords::Replace(std::vector<std::u16string> words) {
    auto next =
        std::make_shared<const Words>(std::make_move_iterator(words.begin()), std::make_move_iterator(words.end()));
    const std::lock_guard guard(lock_);
    words_.swap(next);  // the old set goes when the last reader lets go of it
}

void AcceptedWords::ReplaceFromStore(const std::vector<std::string>& words) {
    std::vector<std::u16string> texts;
    texts.reserve(words.size());
    for (const std::string& word : words)
        if (std::optional<std::u16string> text = LettrixGame::Utf8ToUtf16(word)) texts.push_back(std::move(*text));
    // Runs before Replace, while Count still gives the old size; texts that are not valid UTF-8
    // are already left out.
    if (texts.size() != Count()) LogInfo("{} accepted words join the check list", texts.size());
    Replace(std::move(texts));
}

std::size_t AcceptedWords::Count() const {
    return Snapshot()->size();
}

bool WordCheck::Contains(std::u16string_view word) const {
    return mainWords_->contains(std::u16string(word)) || (accepted_ != nullptr && accepted_->Contains(word));
}

}  // namespace LettrixServer
