#pragma once
// The client's side of SCRAM-SHA-256 (RFC 5802, RFC 7677) without channel binding: the password
// never crosses the wire, and the server proves that it knows the password's derived key too.
#include <optional>
#include <string>
#include <string_view>

namespace net {

class ScramSha256 {
 public:
  // The most iterations a server may ask for: more would let a hostile server hold the thread.
  static constexpr int kMostIterations = 1'000'000;
  // The least the mechanism's definition allows.
  static constexpr int kLeastIterations = 4096;

  // clientNonce: printable characters without a comma (empty: a fresh random one). The user name
  // and the password are prepared as the mechanism asks (SaslPrep).
  ScramSha256(std::string user, std::string password, std::string clientNonce = {});
  ~ScramSha256();

  // The first message, GS2 header included (not yet base64).
  std::string ClientFirst() const;
  // The answer to the server's first message; none when that message is malformed, does not carry
  // our nonce or asks for an unreasonable iteration count.
  std::optional<std::string> ClientFinal(std::string_view serverFirst);
  // Whether the server's last message proves that it knows the password.
  bool ServerVerified(std::string_view serverFinal) const;

 private:
  std::string m_user;
  std::string m_password;
  std::string m_clientNonce;
  std::string m_authMessage;
  std::string m_saltedPassword;
};

}  // namespace net
