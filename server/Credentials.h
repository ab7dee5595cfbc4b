// Credential tokens, upload tokens and password hashes, all through libsodium. The store keeps
// only BLAKE2b-256 hashes of tokens; every comparison is constant-time.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace LettrixServer {

using Token = std::array<uint8_t, 32>;
using TokenHash = std::array<uint8_t, 32>;

// Must run once before any other call here (libsodium's own set-up); false when it fails.
bool InitCrypto();

Token NewToken();
TokenHash HashToken(const Token& token);

// Exactly 64 hexadecimal characters, either case; anything else is nullopt.
std::optional<Token> ParseHexToken(std::u16string_view text);

// Constant-time: the time depends on neither the position nor the existence of a difference.
bool SameHash(const TokenHash& a, const TokenHash& b);

// A hash no token has, compared against when the account does not exist so failures look alike.
const TokenHash& DummyTokenHash();

// A random non-zero positive 63-bit number (picture upload tokens).
int64_t NewUploadToken();
bool SameUploadToken(int64_t a, int64_t b);

struct PasswordCost {
    unsigned long long opsLimit = 2;
    std::size_t memLimitBytes = 64u * 1024 * 1024;
};

// argon2id; nullopt only when memory runs out. Slow by design: never call on the network thread.
std::optional<std::string> HashPassword(std::string_view password, const PasswordCost& cost);
bool VerifyPassword(std::string_view storedHash, std::string_view password);
bool PasswordNeedsRehash(std::string_view storedHash, const PasswordCost& cost);
// A real argon2id hash of a password nobody knows, at the given cost, for unknown addresses.
const std::string& DummyPasswordHash(const PasswordCost& cost);

}  // namespace LettrixServer
