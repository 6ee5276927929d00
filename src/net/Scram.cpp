/*
 * Computes the client side of SCRAM-SHA-256. ClientFirst sends the escaped, prepared user name
 * with a nonce. ClientFinal checks the server's first message, derives the salted password, builds
 * the proof and keeps the auth message. ServerVerified uses that auth message and salted password,
 * so it returns false until a ClientFinal call has succeeded. The destructor zeroes the password
 * and the salted password.
 */
#include "net/Scram.h"

#include <algorithm>
#include <charconv>

#include "net/Crypto.h"
#include "net/SaslPrep.h"

namespace net {
namespace {

// "=" and "," are the only characters a SCRAM user name must escape.
std::string SaslName(std::string_view user) {
  std::string out;
  for (const char c : user) {
    // For example, "a=b,c" is sent as "a=3Db=2Cc".
    if (c == '=') out += "=3D";
    else if (c == ',') out += "=2C";
    else out += c;
  }
  return out;
}

// The value of attribute `name` in a "a=...,b=..." message; none when it is missing.
std::optional<std::string_view> Attribute(std::string_view message, char name) {
  while (!message.empty()) {
    const std::size_t comma = message.find(',');
    const std::string_view part = message.substr(0, comma);
    // Only a part that starts with the name matches, so "r=" inside another value is never taken;
    // the first match wins.
    if (part.size() >= 2 && part[0] == name && part[1] == '=') return part.substr(2);
    if (comma == std::string_view::npos) break;
    message.remove_prefix(comma + 1);
  }
  return std::nullopt;
}

void Wipe(std::string& secret) { std::fill(secret.begin(), secret.end(), '\0'); }

}  // namespace

ScramSha256::ScramSha256(std::string user, std::string password, std::string clientNonce)
    : m_user(SaslPrep(user)), m_password(SaslPrep(password)), m_clientNonce(std::move(clientNonce)) {
  // Only this by-value copy of the password is zeroed; the prepared copy lives on in m_password
  // until destruction.
  Wipe(password);
  // An empty caller nonce is replaced by a random one; if that also comes out empty, ClientFinal
  // refuses.
  if (m_clientNonce.empty()) m_clientNonce = crypto::Base64(crypto::RandomBytes(18));
}

ScramSha256::~ScramSha256() {
  Wipe(m_password);
  Wipe(m_saltedPassword);
}

std::string ScramSha256::ClientFirst() const { return "n,,n=" + SaslName(m_user) + ",r=" + m_clientNonce; }

std::optional<std::string> ScramSha256::ClientFinal(std::string_view serverFirst) {
  if (m_clientNonce.empty()) return std::nullopt;  // no random source
  const auto nonce = Attribute(serverFirst, 'r');
  const auto salt64 = Attribute(serverFirst, 's');
  const auto count = Attribute(serverFirst, 'i');
  // "m=" announces an extension that a client must understand to go on.
  if (!nonce || !salt64 || !count || serverFirst.rfind("m=", 0) == 0) return std::nullopt;
  // The server's nonce must extend ours, or this is a replay.
  if (nonce->size() <= m_clientNonce.size() || nonce->substr(0, m_clientNonce.size()) != m_clientNonce) {
    return std::nullopt;
  }
  int iterations = 0;
  // The whole value must parse, so "4096x" fails, and the count must lie within the class's
  // bounds.
  const auto [end, error] = std::from_chars(count->data(), count->data() + count->size(), iterations);
  if (error != std::errc() || end != count->data() + count->size() || iterations < kLeastIterations ||
      iterations > kMostIterations) {
    return std::nullopt;
  }
  const auto salt = crypto::FromBase64(*salt64);
  // A salt that does not decode, or decodes to nothing, ends the exchange.
  if (!salt || salt->empty()) return std::nullopt;
  m_saltedPassword = crypto::Pbkdf2Sha256(m_password, *salt, iterations);
  if (m_saltedPassword.empty()) return std::nullopt;
  const std::string withoutProof = "c=biws,r=" + std::string(*nonce);
  // substr(3) drops the three-character "n,," header, leaving the bare client-first message the
  // auth message is built from.
  m_authMessage = ClientFirst().substr(3) + "," + std::string(serverFirst) + "," + withoutProof;
  std::string clientKey = crypto::HmacSha256(m_saltedPassword, "Client Key");
  // The stored key is the SHA-256 of the client key; the proof is the client key XORed byte by
  // byte with this signature.
  const std::string signature = crypto::HmacSha256(crypto::Sha256(clientKey), m_authMessage);
  std::string proof = clientKey;
  for (std::size_t i = 0; i < proof.size() && i < signature.size(); ++i) proof[i] ^= signature[i];
  Wipe(clientKey);
  return withoutProof + ",p=" + crypto::Base64(proof);
}

bool ScramSha256::ServerVerified(std::string_view serverFinal) const {
  if (m_authMessage.empty()) return false;
  const auto verifier = Attribute(serverFinal, 'v');
  if (!verifier) return false;
  const std::string serverKey = crypto::HmacSha256(m_saltedPassword, "Server Key");
  // The server proves it knows the salted password by matching the base64 HMAC of the auth message
  // under its server key.
  return *verifier == crypto::Base64(crypto::HmacSha256(serverKey, m_authMessage));
}

}  // namespace net
