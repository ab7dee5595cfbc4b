#include "server/AcceptedWords.h"

namespace LettrixServer {

bool AcceptedWords::Contains(std::u16string_view word) const {
    const std::shared_ptr<const Words> words = words_.load();
    return words->contains(std::u16string(word));
}

void AcceptedWords::Replace(std::vector<std::u16string> words) {
    words_.store(
        std::make_shared<const Words>(std::make_move_iterator(words.begin()), std::make_move_iterator(words.end())));
}

std::size_t AcceptedWords::Count() const {
    return words_.load()->size();
}

bool WordCheck::Contains(std::u16string_view word) const {
    return mainWords_->contains(std::u16string(word)) || (accepted_ != nullptr && accepted_->Contains(word));
}

}  // namespace LettrixServer
