#pragma once
// The secure layer of a connection: a TLS 1.2+ session on a socket that is already connected.
//
// This is the only place that knows the TLS library; the rest of the program sees the small
// interface below. The layer never waits: each step says what the socket must become ready for, and
// the connection (Tcp) does the waiting under its own time-out and clock.
#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace net {

// What decides whether a server's certificate is believed.
struct TlsTrust {
  // Certificates of authorities believed besides the system's store (a PEM file); empty: none.
  std::string caFile;
  // Certificates the user chose to trust although no authority vouches for them: host name →
  // SHA-256 fingerprint ("AB:CD:..."). A host found here accepts that one certificate and refuses
  // any other.
  std::map<std::string, std::string> pinned;
};

// Why a secure connection did not come up; empty kind when it did.
struct TlsProblem {
  enum class Kind { None, Handshake, Untrusted, ChangedCertificate, NotOffered };
  Kind kind = Kind::None;
  std::string host;
  std::string reason;
  std::string fingerprint;  // of the certificate the server showed, when it showed one

  explicit operator bool() const { return kind != Kind::None; }
  // One sentence for the user: the host, what went wrong and, for a certificate, its fingerprint.
  std::string Message() const;
};

class TlsLayer {
 public:
  enum class Step { Done, WantRead, WantWrite, Closed, Failed };

  // A session for the socket, speaking to host (checked against the certificate). Null with the
  // problem filled in when no session can be set up at all.
  static std::unique_ptr<TlsLayer> Create(int socket, const std::string& host, const TlsTrust& trust,
                                          TlsProblem& problem);
  ~TlsLayer();
  TlsLayer(const TlsLayer&) = delete;
  TlsLayer& operator=(const TlsLayer&) = delete;

  // One step of the handshake; Done when the session is up (the certificate not yet judged).
  Step Handshake();
  // Judges the server's certificate after the handshake: the user's pin for the host when there is
  // one, else the system's (and the CA file's) authorities and the host name. Fills problem and
  // returns false when the session must not be used.
  bool CheckPeer(TlsProblem& problem) const;
  // Reads up to length bytes; Done with count set when some came.
  Step Read(char* buffer, std::size_t length, std::size_t& count);
  // Writes the bytes; Done with count set to how many went. After WantRead or WantWrite the same
  // bytes must be offered again.
  Step Write(const char* data, std::size_t length, std::size_t& count);
  // Whether decrypted bytes wait that the socket no longer shows as readable.
  bool Pending() const;
  // Says goodbye to the peer without waiting for its answer.
  void Close();
  // The library's text for the last failure.
  std::string LastFailure() const;

 private:
  struct State;
  explicit TlsLayer(std::unique_ptr<State> state);
  Step Judge(int result);
  std::unique_ptr<State> m_state;
};

}  // namespace net
