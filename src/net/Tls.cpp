#include "net/Tls.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

namespace net {
namespace {

// Room for several records per read from the socket (a record holds at most 16 KB of text).
constexpr std::size_t kReadAhead = 64 * 1024;

// The socket's bytes go through send with MSG_NOSIGNAL: a server that hangs up while we write must
// give an error, not the signal that ends the program (the library's own socket layer uses write).
int QuietWrite(BIO* bio, const char* data, size_t length, size_t* written) {
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::send(static_cast<int>(BIO_get_fd(bio, nullptr)), data, length, MSG_NOSIGNAL);
  if (n >= 0) {
    *written = static_cast<size_t>(n);
    return 1;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) BIO_set_retry_write(bio);
  return 0;
}

int QuietRead(BIO* bio, char* buffer, size_t length, size_t* got) {
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::recv(static_cast<int>(BIO_get_fd(bio, nullptr)), buffer, length, 0);
  if (n > 0) {
    *got = static_cast<size_t>(n);
    return 1;
  }
  if (n == 0) {
    BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
    return 0;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) BIO_set_retry_read(bio);
  return 0;
}

const BIO_METHOD* QuietSocketMethod() {
  static BIO_METHOD* method = [] {
    // Everything but reading and writing (the descriptor, flushing, closing) as the library's
    // socket layer does it.
    const BIO_METHOD* base = BIO_s_socket();
    BIO_METHOD* m = BIO_meth_new(BIO_TYPE_SOCKET, "ostr socket");
    BIO_meth_set_write_ex(m, QuietWrite);
    BIO_meth_set_read_ex(m, QuietRead);
    BIO_meth_set_ctrl(m, BIO_meth_get_ctrl(base));
    BIO_meth_set_create(m, BIO_meth_get_create(base));
    BIO_meth_set_destroy(m, BIO_meth_get_destroy(base));
    BIO_meth_set_puts(m, BIO_meth_get_puts(base));
    return m;
  }();
  return method;
}

struct ContextDeleter {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

// One context per CA file, made once: reading the system's store for every connection would cost
// more than the handshake.
SSL_CTX* ContextFor(const std::string& caFile, std::string& error) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<SSL_CTX, ContextDeleter>> contexts;
  std::lock_guard lock(mutex);
  auto found = contexts.find(caFile);
  if (found != contexts.end()) return found->second.get();
  std::unique_ptr<SSL_CTX, ContextDeleter> context(SSL_CTX_new(TLS_client_method()));
  if (!context) {
    error = "the TLS library could not start";
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
  // A server that closes without the TLS goodbye is an ordinary end of stream here: the protocols
  // above mark the ends of their own replies and messages.
  SSL_CTX_set_options(context.get(), SSL_OP_IGNORE_UNEXPECTED_EOF);
  SSL_CTX_set_mode(context.get(), SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // Servers often cut a message into small records (4 KB from Dovecot); reading ahead takes many
  // of them per system call instead of two calls (header, body) for each.
  SSL_CTX_set_read_ahead(context.get(), 1);
  SSL_CTX_set_default_read_buffer_len(context.get(), kReadAhead);
  // The certificate is judged after the handshake (CheckPeer), so that the user can be told its
  // fingerprint and a pinned certificate can be accepted; no application byte moves before that.
  SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
  if (SSL_CTX_set_default_verify_paths(context.get()) != 1) ERR_clear_error();
  if (!caFile.empty() && SSL_CTX_load_verify_locations(context.get(), caFile.c_str(), nullptr) != 1) {
    ERR_clear_error();
    error = "the authority file " + caFile + " cannot be read";
    return nullptr;
  }
  return contexts.emplace(caFile, std::move(context)).first->second.get();
}

bool IsAddress(const std::string& host) {
  in_addr address{};
  return ::inet_pton(AF_INET, host.c_str(), &address) == 1;
}

std::string Fingerprint(X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) return {};
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    char part[4];
    std::snprintf(part, sizeof part, i ? ":%02X" : "%02X", digest[i]);
    text += part;
  }
  return text;
}

std::string ErrorQueueText() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return {};
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace

std::string TlsProblem::Message() const {
  switch (kind) {
    case Kind::None: return {};
    case Kind::Handshake: return "No secure connection to " + host + ": " + reason;
    case Kind::NotOffered:
      return host + " does not offer a secure connection (" + reason + "); nothing was sent in the clear";
    case Kind::Untrusted:
      return "The certificate of " + host + " is not trusted: " + reason + ". SHA-256 fingerprint: " + fingerprint;
    case Kind::ChangedCertificate:
      return "Warning: the certificate of " + host +
             " is not the one you chose to trust; the connection was refused. SHA-256 fingerprint now: " +
             fingerprint;
  }
  return {};
}

struct TlsLayer::State {
  SSL* ssl = nullptr;
  std::string host;
  TlsTrust trust;
  std::string failure;
  ~State() {
    if (ssl) SSL_free(ssl);
  }
};

TlsLayer::TlsLayer(std::unique_ptr<State> state) : m_state(std::move(state)) {}
TlsLayer::~TlsLayer() = default;

std::unique_ptr<TlsLayer> TlsLayer::Create(int socket, const std::string& host, const TlsTrust& trust,
                                           TlsProblem& problem) {
  problem = {};
  problem.host = host;
  std::string error;
  SSL_CTX* context = ContextFor(trust.caFile, error);
  auto state = std::make_unique<State>();
  state->host = host;
  state->trust = trust;
  if (context) state->ssl = SSL_new(context);
  BIO* bio = state->ssl ? BIO_new(QuietSocketMethod()) : nullptr;
  if (!bio) {
    problem.kind = TlsProblem::Kind::Handshake;
    problem.reason = error.empty() ? "the TLS library could not start" : error;
    return nullptr;
  }
  BIO_set_fd(bio, socket, BIO_NOCLOSE);
  SSL_set_bio(state->ssl, bio, bio);
  X509_VERIFY_PARAM* parameters = SSL_get0_param(state->ssl);
  if (IsAddress(host)) {
    X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str());
  } else {
    SSL_set_tlsext_host_name(state->ssl, host.c_str());
    X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    SSL_set1_host(state->ssl, host.c_str());
  }
  SSL_set_connect_state(state->ssl);
  return std::unique_ptr<TlsLayer>(new TlsLayer(std::move(state)));
}

TlsLayer::Step TlsLayer::Judge(int result) {
  switch (SSL_get_error(m_state->ssl, result)) {
    case SSL_ERROR_WANT_READ: return Step::WantRead;
    case SSL_ERROR_WANT_WRITE: return Step::WantWrite;
    case SSL_ERROR_ZERO_RETURN: return Step::Closed;
    case SSL_ERROR_SYSCALL:
      m_state->failure = ErrorQueueText();
      if (m_state->failure.empty()) {
        if (errno == 0) return Step::Closed;
        m_state->failure = std::strerror(errno);
      }
      return Step::Failed;
    default:
      m_state->failure = ErrorQueueText();
      if (m_state->failure.empty()) m_state->failure = "TLS failure";
      return Step::Failed;
  }
}

TlsLayer::Step TlsLayer::Handshake() {
  errno = 0;
  const int result = SSL_do_handshake(m_state->ssl);
  if (result == 1) return Step::Done;
  const Step step = Judge(result);
  // A peer that hangs up in the middle of the handshake has failed it, whatever the library calls it.
  if (step == Step::Closed) {
    m_state->failure = "the server closed the connection during the handshake";
    return Step::Failed;
  }
  return step;
}

bool TlsLayer::CheckPeer(TlsProblem& problem) const {
  problem = {};
  problem.host = m_state->host;
  X509* certificate = SSL_get1_peer_certificate(m_state->ssl);
  if (!certificate) {
    problem.kind = TlsProblem::Kind::Untrusted;
    problem.reason = "the server showed no certificate";
    return false;
  }
  problem.fingerprint = Fingerprint(certificate);
  X509_free(certificate);
  const auto pin = m_state->trust.pinned.find(m_state->host);
  if (pin != m_state->trust.pinned.end()) {
    if (!problem.fingerprint.empty() && pin->second == problem.fingerprint) {
      problem = {};
      return true;
    }
    // Whoever vouches for the new certificate: the user trusted another one for this host.
    problem.kind = TlsProblem::Kind::ChangedCertificate;
    problem.reason = "the certificate differs from the one trusted for this host";
    return false;
  }
  const long verdict = SSL_get_verify_result(m_state->ssl);
  if (verdict != X509_V_OK) {
    problem.kind = TlsProblem::Kind::Untrusted;
    problem.reason = X509_verify_cert_error_string(verdict);
    return false;
  }
  problem = {};
  return true;
}

TlsLayer::Step TlsLayer::Read(char* buffer, std::size_t length, std::size_t& count) {
  count = 0;
  errno = 0;
  if (SSL_read_ex(m_state->ssl, buffer, length, &count) != 1) return Judge(0);
  // One record per call would hand the caller 4 KB at a time; take what was read ahead as well,
  // stopping at the first record that is not complete yet rather than waiting for it.
  std::size_t more = 0;
  while (count < length && SSL_has_pending(m_state->ssl) == 1 &&
         SSL_read_ex(m_state->ssl, buffer + count, length - count, &more) == 1) {
    count += more;
  }
  ERR_clear_error();
  return Step::Done;
}

TlsLayer::Step TlsLayer::Write(const char* data, std::size_t length, std::size_t& count) {
  count = 0;
  errno = 0;
  if (SSL_write_ex(m_state->ssl, data, length, &count) == 1) return Step::Done;
  return Judge(0);
}

// Bytes read ahead from the socket are no longer visible to poll: they count as waiting.
bool TlsLayer::Pending() const { return SSL_has_pending(m_state->ssl) == 1; }

void TlsLayer::Close() {
  // One try at the goodbye; a peer that does not read it loses nothing.
  SSL_shutdown(m_state->ssl);
  ERR_clear_error();
}

std::string TlsLayer::LastFailure() const { return m_state->failure; }

}  // namespace net
