#pragma once
// A second start of the program hands its request to the instance already running in the same data
// directory instead of only refusing: it connects to a local socket the running instance listens on
// there, sends one framed text (a mailto: address, or nothing to ask only for the window), and waits
// for the one-byte acknowledgement.
//
// The frame is the text's length as four bytes, most significant first, then the text. The length is
// bounded, so a peer can neither make the receiver hold unbounded memory nor keep it waiting for
// more than one frame.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// The socket's name in the data directory; the running instance creates it private to the user.
inline constexpr std::string_view kHandoffSocket = ".OSTR.sock";
// Longer than any mailto: address a desktop hands over in practice, small enough to hold.
inline constexpr std::size_t kMaxHandoffText = 64 * 1024;
inline constexpr char kHandoffAck = '\x06';

std::string EncodeHandoff(std::string_view text);

// Reads one frame from bytes as they arrive.
class HandoffReader {
 public:
  enum class State { NeedMore, Complete, Invalid };
  // Takes the next bytes; once Complete or Invalid, further bytes are ignored (and counted: a peer
  // that sends past its frame is Invalid).
  State Feed(std::string_view bytes);
  State Current() const { return m_state; }
  const std::string& Text() const { return m_text; }

 private:
  State m_state = State::NeedMore;
  std::string m_header;
  std::size_t m_length = 0;
  std::string m_text;
};

// The first argument that is a mailto: address (the scheme in any letter case); empty when none is.
std::string MailtoArgument(const std::vector<std::string>& args);

enum class HandoffResult {
  Delivered,   // the running instance acknowledged the text
  NoListener,  // nothing listens (an instance that is still starting, or one without the socket)
  Failed,      // the connection broke, the text is too long or no acknowledgement came in time
};

// Sends `text` to the instance listening on `socketPath` (relative paths are taken from the working
// directory, so a deep data directory does not hit the socket address's length limit) and waits up
// to `timeoutMs` for its acknowledgement.
HandoffResult HandToRunningInstance(const std::string& socketPath, std::string_view text, int timeoutMs = 5000);

// Whether the process at the other end of the connected local socket `fd` runs as this process's
// user; false when the system cannot say.
bool PeerIsSameUser(int fd);

}  // namespace desktop
