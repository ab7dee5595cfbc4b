// A damaged file is renamed rather than deleted, so a player's settings can still be rescued by
// hand; the log says where it went. The file's mode is enforced on every load.
#include "platform/SettingsStore.h"

#include "platform/AtomicFile.h"
#include "platform/Log.h"

#include <sys/stat.h>

namespace Platform {

// Holds typed values in memory, read from the file once at construction and written back as a
// whole. Setters and deletes mark the store changed when something really differs, and Save does
// nothing without that mark. The destructor makes a last attempt to save, whose result is dropped,
// so a caller that must know calls Save itself. CredentialStore wraps one such store and saves
// after each change.
SettingsStore::SettingsStore(std::filesystem::path path, mode_t mode) : path_(std::move(path)), mode_(mode) {
    Load();
}

SettingsStore::~SettingsStore() {
    Save();
}

void SettingsStore::Load() {
    // Runs before the existence check, so leftovers go even when the settings file itself is
    // missing.
    RemoveLeftoverTemporaries(path_);
    std::error_code error;
    if (!std::filesystem::exists(path_, error)) return;
    struct stat status {};
    // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644, which
    // differs from 0600 and is corrected before the file is read.
    if (::stat(path_.c_str(), &status) == 0 && (status.st_mode & 07777) != mode_) ::chmod(path_.c_str(), mode_);
    const auto text = ReadWholeFile(path_);
    // A file that cannot be read and one that cannot be parsed take the same path below.
    auto parsed = text ? ParseKeyValues(*text) : std::nullopt;
    if (parsed) {
        values_ = std::move(*parsed);
        return;
    }
    const std::filesystem::path damaged = path_.string() + ".damaged";
    std::filesystem::rename(path_, damaged, error);
    Log::Warning("the file " + path_.string() + " is damaged; set aside as " + damaged.string() +
                 ", starting with defaults");
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    const auto found = values_.find(key);
    // The stored type must match exactly, with no conversion: an int 3 read through GetFloat gives
    // the default.
    const int* value = found != values_.end() ? std::get_if<int>(&found->second) : nullptr;
    return value != nullptr ? *value : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto found = values_.find(key);
    const float* value = found != values_.end() ? std::get_if<float>(&found->second) : nullptr;
    return value != nullptr ? *value : defaultValue;
}

std::u16string SettingsStore::GetString(std::string_view key, std::u16string_view defaultValue) const {
    const auto found = values_.find(key);
    const std::u16string* value = found != values_.end() ? std::get_if<std::u16string>(&found->second) : nullptr;
    return value != nullptr ? *value : std::u16string(defaultValue);
}

void SettingsStore::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void SettingsStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void SettingsStore::SetString(std::string_view key, std::u16string_view value) {
    Set(key, std::u16string(value));
}

void SettingsStore::Set(std::string_view key, StoredValue value) {
    if (key.empty()) return;
    const auto found = values_.find(key);
    // The comparison covers the type too, so replacing int 1 with float 1 counts as a change,
    // while setting the same value again causes no write.
    if (found != values_.end() && found->second == value) return;
    values_[std::string(key)] = std::move(value);
    hasChanges_ = true;
}

bool SettingsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SettingsStore::DeleteKey(std::string_view key) {
    const auto found = values_.find(key);
    if (found == values_.end()) return;
    values_.erase(found);
    hasChanges_ = true;
}

void SettingsStore::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    hasChanges_ = true;
}

bool SettingsStore::Save() {
    if (!hasChanges_) return true;
    AtomicWriteOptions options;
    options.mode = mode_;
    options.beforeRename = beforeRenameForTests;
    // Returning before the flag is cleared lets the next Save try again.
    if (!WriteFileAtomically(path_, FormatKeyValues(values_), options)) return false;
    hasChanges_ = false;
    return true;
}

// False means the new value is held in memory but did not reach the file.
bool CredentialStore::Set(std::string_view key, std::u16string_view value) {
    store_.SetString(key, value);
    return store_.Save();
}

bool CredentialStore::Delete(std::string_view key) {
    store_.DeleteKey(key);
    return store_.Save();
}

bool CredentialStore::DeleteAll() {
    store_.DeleteAll();
    return store_.Save();
}

}  // namespace Platform
