// A development aid, part of no screen flow: prunes a word list by a list of words to delete
// and writes what remains to a file, when the screen that holds it is loaded.
#pragma once
#include "platform/Component.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace LettrixClient {

struct PrunedWordList {
    std::u16string text;
    std::size_t deletedCount = 0;
};

// For each line of `diff` in order: the first place in what is left of `list` where that line
// and its line feed occur is removed. A last line of `diff` without a line feed counts as if it
// had one, so the list's own line for it is removed with its feed.
PrunedWordList DeleteWords(std::u16string list, const std::u16string& diff);

class DeleteWordsAndSaveTo : public Platform::Component {
public:
    std::shared_ptr<const std::u16string> dictAsset;
    std::shared_ptr<const std::u16string> diffAsset;
    std::filesystem::path path;

    void Start() override;
};

}  // namespace LettrixClient
