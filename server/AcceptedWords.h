// The words an operator accepted from the players' suggestions while the server runs: read by
// every network thread's move check, replaced as a whole from the store by a poll. The check list
// is the main list and these.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace LettrixServer {

class AcceptedWords {
public:
    // Any thread.
    bool Contains(std::u16string_view word) const;
    void Replace(std::vector<std::u16string> words);
    // The same from the store's UTF-8 texts; logs when the number changes.
    void ReplaceFromStore(const std::vector<std::string>& words);
    std::size_t Count() const;

private:
    using Words = std::unordered_set<std::u16string>;
    std::shared_ptr<const Words> Snapshot() const;

    // Held only to copy or swap the pointer, so a check never waits for the set being built.
    mutable std::mutex lock_;
    std::shared_ptr<const Words> words_ = std::make_shared<const Words>();
};

// What the move check asks: the main list, and the accepted words where there are any.
class WordCheck {
public:
    WordCheck(const std::unordered_set<std::u16string>& mainWords, const AcceptedWords* accepted = nullptr)
        : mainWords_(&mainWords), accepted_(accepted) {}
    bool Contains(std::u16string_view word) const;

private:
    const std::unordered_set<std::u16string>* mainWords_;
    const AcceptedWords* accepted_;
};

}  // namespace LettrixServer
