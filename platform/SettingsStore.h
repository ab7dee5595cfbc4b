// The stored-settings key-value store: integers, floats and texts by key, kept in one file of
// the data folder. Changes are saved atomically by Save (the app saves at the end of each frame
// that changed something); a damaged file is set aside and the app starts with defaults.
#pragma once
#include "platform/KeyValueFile.h"

#include <sys/types.h>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

class SettingsStore {
public:
    // Loads `path` now; `mode` is the file's permission bits.
    explicit SettingsStore(std::filesystem::path path, mode_t mode = 0600);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    ~SettingsStore();  // saves what is unsaved

    // A missing key, or one holding another type, gives the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::u16string GetString(std::string_view key, std::u16string_view defaultValue = u"") const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::u16string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file if anything changed; false when the write failed (the values stay).
    bool Save();
    bool HasUnsavedChanges() const { return hasChanges_; }
    const std::filesystem::path& Path() const { return path_; }

    // Test seam: runs between the flushed temporary file and the rename (see AtomicWriteOptions).
    std::function<bool(const std::filesystem::path&)> beforeRenameForTests;

private:
    void Load();
    void Set(std::string_view key, StoredValue value);

    std::filesystem::path path_;
    mode_t mode_;
    StoredValues values_;
    bool hasChanges_ = false;
};

// The protected credential store: a separate file readable and writable only by the user (mode
// 0600) in the data folder. Every change is saved at once.
class CredentialStore {
public:
    explicit CredentialStore(std::filesystem::path path) : store_(std::move(path), 0600) {}
    std::u16string Get(std::string_view key) const { return store_.GetString(key); }
    bool Has(std::string_view key) const { return store_.HasKey(key); }
    bool Set(std::string_view key, std::u16string_view value);
    bool Delete(std::string_view key);
    bool DeleteAll();
    const std::filesystem::path& Path() const { return store_.Path(); }

private:
    SettingsStore store_;
};

}  // namespace Platform
