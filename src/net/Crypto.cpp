/*
 * Wraps OpenSSL hashing, key derivation, random bytes and base64, passing std::string_view bytes
 * to the library's unsigned-char buffers and returning results as byte strings. Failures come back
 * as an empty string, or as none from FromBase64.
 */
#include "net/Crypto.h"

#include <cctype>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace net::crypto {
namespace {

std::string Hmac(const EVP_MD* digest, std::string_view key, std::string_view data) {
  // Large enough for any digest OpenSSL makes; length reports how much this one filled: 16 bytes
  // for MD5, 32 for SHA-256.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(digest, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), out, &length)) {
    return {};
  }
  return std::string(reinterpret_cast<const char*>(out), length);
}

}  // namespace

std::string Base64(std::string_view bytes) {
  // Four characters for every three bytes, padded, plus the NUL EVP_EncodeBlock writes, which the
  // resize drops: 5 bytes take 4*((5+2)/3)+1 = 9 and give 8 characters.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::optional<std::string> FromBase64(std::string_view text) {
  // Length and alphabet are checked here, so text with spaces, line ends or a length that is not a
  // multiple of four is none.
  if (text.size() % 4 != 0) return std::nullopt;
  for (const char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=') return std::nullopt;
  }
  // Three bytes for each four characters, plus one spare.
  std::string out(text.size() / 4 * 3 + 1, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  // The block decoder counts the padding as zero bytes.
  std::size_t size = static_cast<std::size_t>(length);
  // Each trailing "=" removes one byte: "QQ==" decodes to 3 bytes and keeps 1, "A".
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i) --size;
  out.resize(size);
  return out;
}

std::string HmacMd5(std::string_view key, std::string_view data) { return Hmac(EVP_md5(), key, data); }

std::string HmacSha256(std::string_view key, std::string_view data) { return Hmac(EVP_sha256(), key, data); }

std::string Sha256(std::string_view data) {
  unsigned char out[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out);
  return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations) {
  // A SHA-256 digest's length, 32 bytes, is derived.
  std::string out(SHA256_DIGEST_LENGTH, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                        EVP_sha256(), static_cast<int>(out.size()),
                        reinterpret_cast<unsigned char*>(out.data())) != 1) {
    return {};
  }
  return out;
}

std::string RandomBytes(std::size_t count) {
  std::string out(count, '\0');
  // A failed draw gives an empty string, not a partly filled buffer.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) return {};
  return out;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // High nibble first, in lower case: byte 0xAB gives "ab".
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

}  // namespace net::crypto
