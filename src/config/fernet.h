#pragma once
// Fernet tokens (AES-128-CBC + HMAC-SHA256, URL-safe Base64) with OpenSSL.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qorvel::config {

class Fernet {
 public:
  // 32 raw key bytes: signing key then encryption key.
  static Fernet from_raw_key(std::string_view raw32);
  // URL-safe Base64 of the 32 key bytes; throws ValueError when malformed.
  static Fernet from_key(std::string_view b64key);

  std::string encrypt(std::string_view plain) const;
  // Deterministic form: given time stamp and 16-byte IV.
  std::string encrypt_at(std::string_view plain, uint64_t timestamp, std::string_view iv16) const;
  // Absent when the token does not verify (length, version, signature, padding).
  // Tokens carry no time limit here: old stored passwords stay readable.
  std::optional<std::string> decrypt(std::string_view token) const;

 private:
  explicit Fernet(std::string raw) : key_(std::move(raw)) {}
  std::string key_;
};

// URL-safe Base64 with "=" padding, and back (absent when malformed).
std::string base64url_encode(std::string_view bytes);
std::optional<std::string> base64url_decode(std::string_view text);
std::string sha256(std::string_view bytes);  // raw 32 bytes
std::string hex_lower(std::string_view bytes);

}  // namespace qorvel::config
