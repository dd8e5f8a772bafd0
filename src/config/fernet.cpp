/*
 * Builds and opens signed, encrypted text tokens and offers the Base64, SHA-256 and hex helpers
 * beside them. A 32-byte key is split in two: the first half signs, the second half encrypts.
 * encrypt draws a fresh IV and the clock time and hands both to encrypt_at, which lays out
 * version, time, IV and ciphertext, signs them and encodes the whole. decrypt walks back the same
 * way, but checks length, version and signature before it decrypts.
 */
#include "config/fernet.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cctype>
#include <chrono>
#include <memory>

#include "util/errors.h"

namespace qorvel::config {

namespace {

constexpr size_t kHeader = 1 + 8 + 16;  // version, time stamp, IV
constexpr size_t kMac = 32;
constexpr unsigned char kVersion = 0x80;

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const unsigned char* bytes_of(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

std::string hmac_sha256(std::string_view key, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytes_of(data), data.size(), out, &len);
  return std::string(reinterpret_cast<char*>(out), len);
}

// AES-128-CBC with PKCS7 padding; absent when decryption finds bad padding.
std::optional<std::string> aes_cbc(bool encrypt, std::string_view key16, std::string_view iv16,
                                   std::string_view in) {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, bytes_of(key16), bytes_of(iv16),
                        encrypt ? 1 : 0) != 1)
    return std::nullopt;
  // Padding adds 1 to 16 bytes when encrypting, so one spare block is enough: 5 bytes become 16,
  // and 16 become 32. The final call writes after the n1 bytes of the update, and the resize cuts
  // off the rest.
  std::string out(in.size() + 16, '\0');
  int n1 = 0, n2 = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), o, &n1, bytes_of(in), static_cast<int>(in.size())) != 1)
    return std::nullopt;
  if (EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) return std::nullopt;
  out.resize(static_cast<size_t>(n1 + n2));
  return out;
}

}  // namespace

std::string base64url_encode(std::string_view bytes) {
  // Four characters per started group of 3 bytes, plus one for the NUL that EVP_EncodeBlock
  // writes. 32 bytes need 4 * 11 + 1 = 45; n comes back as 44 and the resize drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes_of(bytes),
                          static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  for (char& c : out) {
    if (c == '+') c = '-';
    else if (c == '/') c = '_';
  }
  return out;
}

std::optional<std::string> base64url_decode(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c == '-') c = '+';
    else if (c == '_') c = '/';
    else if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '=')) return std::nullopt;
  }
  size_t pos = s.find('=');
  if (pos != std::string::npos && s.find_first_not_of('=', pos) != std::string::npos) return std::nullopt;
  while (s.size() % 4 != 0) s += '=';
  size_t pad = 0;
  while (pad < s.size() && s[s.size() - 1 - pad] == '=') ++pad;
  // A length of 4k + 1 characters cannot stand for whole bytes: "A" is filled up to "A===" and
  // refused here, while "QQ" becomes "QQ==" and yields 3 - 2 = 1 byte.
  if (pad > 2) return std::nullopt;
  std::string out(s.size() / 4 * 3 + 1, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes_of(s), static_cast<int>(s.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes.
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

std::string sha256(std::string_view bytes) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(bytes_of(bytes), bytes.size(), d);
  return std::string(reinterpret_cast<char*>(d), sizeof d);
}

std::string hex_lower(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

Fernet Fernet::from_raw_key(std::string_view raw32) {
  if (raw32.size() != 32) throw ValueError("Fernet anahtarı 32 bayt olmalı.");
  return Fernet(std::string(raw32));
}

Fernet Fernet::from_key(std::string_view b64key) {
  auto raw = base64url_decode(b64key);
  // The decoder fills in missing "=", so a 43-character key passes as well. The size check matters
  // because encrypt_at and decrypt slice key_ at 16 without checking.
  if (!raw || raw->size() != 32) throw ValueError("Fernet anahtarı geçersiz.");
  return Fernet(*raw);
}

std::string Fernet::encrypt(std::string_view plain) const {
  unsigned char iv[16];
  if (RAND_bytes(iv, sizeof iv) != 1) throw RuntimeError("Rastgele bayt üretilemedi.");
  auto now = std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  return encrypt_at(plain, static_cast<uint64_t>(now),
                    std::string_view(reinterpret_cast<char*>(iv), sizeof iv));
}

std::string Fernet::encrypt_at(std::string_view plain, uint64_t timestamp, std::string_view iv16) const {
  if (iv16.size() != 16) throw ValueError("Fernet IV 16 bayt olmalı.");
  std::string_view sign_key(key_.data(), 16), enc_key(key_.data() + 16, 16);
  auto cipher = aes_cbc(true, enc_key, iv16, plain);
  if (!cipher) throw RuntimeError("Şifreleme başarısız.");
  std::string body;
  body += static_cast<char>(kVersion);
  // High byte first: a time stamp of 258 ends in the bytes 1, 2.
  for (int i = 7; i >= 0; --i) body += static_cast<char>((timestamp >> (8 * i)) & 0xff);
  body += iv16;
  body += *cipher;
  // The signature covers all bytes gathered so far, so a new field must be added above this line
  // and matched by the offsets in decrypt.
  body += hmac_sha256(sign_key, body);
  return base64url_encode(body);
}

std::optional<std::string> Fernet::decrypt(std::string_view token) const {
  auto data = base64url_decode(token);
  // The shortest token is 25 + 16 + 32 = 73 bytes, since even empty text is padded to one block.
  // The check also keeps the slices below in range.
  if (!data || data->size() < kHeader + 16 + kMac || (data->size() - kHeader - kMac) % 16 != 0)
    return std::nullopt;
  if (static_cast<unsigned char>((*data)[0]) != kVersion) return std::nullopt;
  std::string_view all(*data);
  std::string_view signed_part = all.substr(0, all.size() - kMac);
  std::string expected = hmac_sha256(std::string_view(key_.data(), 16), signed_part);
  // Compared in constant time and before decryption, so data with a wrong signature is not
  // decrypted.
  if (CRYPTO_memcmp(expected.data(), all.data() + signed_part.size(), kMac) != 0) return std::nullopt;
  std::string_view iv = all.substr(9, 16);
  std::string_view cipher = signed_part.substr(kHeader);
  return aes_cbc(false, std::string_view(key_.data() + 16, 16), iv, cipher);
}

}  // namespace qorvel::config
