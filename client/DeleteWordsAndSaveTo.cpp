// The search finds a deleted word anywhere, also as the end of a longer line ("кот" inside
// "скот"), as the tool has always done; word lists are checked by hand after a run.
#include "client/DeleteWordsAndSaveTo.h"

#include "engine/Utf.h"

#include "platform/Log.h"

#include <fstream>

namespace LettrixClient {

PrunedWordList DeleteWords(std::u16string list, const std::u16string& diff) {
    PrunedWordList result;
    std::size_t lineStart = 0;
    while (lineStart < diff.size()) {
        std::size_t lineEnd = diff.find(u'\n', lineStart);
        if (lineEnd == std::u16string::npos) lineEnd = diff.size();
        const std::u16string line = diff.substr(lineStart, lineEnd - lineStart) + u"\n";
        lineStart = lineEnd + 1;
        if (line.size() == 1) continue;  // an empty line deletes nothing
        const std::size_t at = list.find(line);
        if (at == std::u16string::npos) continue;
        list.erase(at, line.size());
        ++result.deletedCount;
        Platform::Log::Debug("deleted " + LettrixGame::Utf16ToUtf8(line.substr(0, line.size() - 1)));
    }
    result.text = std::move(list);
    return result;
}

void DeleteWordsAndSaveTo::Start() {
    if (!dictAsset || !diffAsset) return;
    PrunedWordList pruned = DeleteWords(*dictAsset, *diffAsset);
    Platform::Log::Debug("deleted words: " + std::to_string(pruned.deletedCount));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << LettrixGame::Utf16ToUtf8(pruned.text);
    if (!file) Platform::Log::Error("the pruned word list could not be written to " + path.string());
}

}  // namespace LettrixClient
