// libsodium wrappers for tokens and passwords.
#include "server/Credentials.h"

#include <sodium.h>

#include <mutex>

namespace LettrixServer {
namespace {

// Makes, parses, hashes and compares random tokens, and hashes and verifies passwords, with
// libsodium doing the cryptography. A token in text form is parsed to 32 bytes, and HashToken
// turns those into the form that SameHash compares. The two dummy hashes are made from fresh
// random tokens that are then forgotten. HexValue returns -1 for a character that is no
// hexadecimal digit, which makes the parser refuse the whole text.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

bool InitCrypto() {
    // sodium_init returns 0 the first time, 1 when already set up and -1 on failure, so a repeated
    // call still succeeds.
    return sodium_init() >= 0;
}

Token NewToken() {
    Token token;
    randombytes_buf(token.data(), token.size());
    return token;
}

TokenHash HashToken(const Token& token) {
    TokenHash hash;
    // Unkeyed, so a token hashes to the same value after a restart, as stored hashes need.
    crypto_generichash(hash.data(), hash.size(), token.data(), token.size(), nullptr, 0);
    return hash;
}

std::optional<Token> ParseHexToken(std::u16string_view text) {
    if (text.size() != 64) return std::nullopt;
    Token token;
    for (std::size_t k = 0; k < token.size(); ++k) {
        const int high = HexValue(text[2 * k]);
        const int low = HexValue(text[2 * k + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // Two digits make one byte: "1F" gives 1 * 16 + 15 = 31.
        token[k] = static_cast<uint8_t>(high * 16 + low);
    }
    return token;
}

bool SameHash(const TokenHash& a, const TokenHash& b) {
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

const TokenHash& DummyTokenHash() {
    static const TokenHash dummy = HashToken(NewToken());
    return dummy;
}

int64_t NewUploadToken() {
    for (;;) {
        uint64_t value = 0;
        randombytes_buf(&value, sizeof value);
        // Clears the sign bit, so the cast below can't give a negative number; a zero is drawn
        // again.
        value &= 0x7FFFFFFFFFFFFFFFull;
        if (value != 0) return static_cast<int64_t>(value);
    }
}

bool SameUploadToken(int64_t a, int64_t b) {
    return sodium_memcmp(&a, &b, sizeof a) == 0;
}

std::optional<std::string> HashPassword(std::string_view password, const PasswordCost& cost) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), cost.opsLimit, cost.memLimitBytes) != 0) {
        return std::nullopt;
    }
    // The text is NUL-terminated and carries its own salt and cost, so VerifyPassword needs no
    // other data.
    return std::string(out);
}

bool VerifyPassword(std::string_view storedHash, std::string_view password) {
    const std::string terminated(storedHash);  // libsodium reads a NUL-terminated string
    return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

bool PasswordNeedsRehash(std::string_view storedHash, const PasswordCost& cost) {
    const std::string terminated(storedHash);
    // libsodium returns -1 for a string it can't parse, which also counts as needing a new hash.
    return crypto_pwhash_str_needs_rehash(terminated.c_str(), cost.opsLimit, cost.memLimitBytes) != 0;
}

const std::string& DummyPasswordHash(const PasswordCost& cost) {
    static std::mutex lock;
    static std::string dummy;
    const std::lock_guard hold(lock);
    // Made again when the cost changes, or when the last attempt ran out of memory and left it
    // empty.
    if (dummy.empty() || PasswordNeedsRehash(dummy, cost)) {
        const Token secret = NewToken();
        dummy = HashPassword(std::string_view(reinterpret_cast<const char*>(secret.data()), secret.size()), cost)
                    .value_or(std::string());
    }
    return dummy;
}

}  // namespace LettrixServer
