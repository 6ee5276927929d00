#pragma once
// The hashing and encoding the SASL mechanisms need, from the TLS library (only Crypto.cpp and
// Tls.cpp include it).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace net::crypto {

std::string Base64(std::string_view bytes);
// None when the text is not base64 (spaces and line ends are not allowed either).
std::optional<std::string> FromBase64(std::string_view text);
std::string HmacMd5(std::string_view key, std::string_view data);
std::string HmacSha256(std::string_view key, std::string_view data);
std::string Sha256(std::string_view data);
std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations);
// Bytes from the system's strong random source; empty when it fails.
std::string RandomBytes(std::size_t count);
std::string Hex(std::string_view bytes);

}  // namespace net::crypto
