#pragma once
// A message file read as MIME (RFC 2045-2049): what a reader sees of it. The readable text (the
// plain text part where there is one, else the HTML part) decoded to UTF-8 from its character set,
// the header lines with their encoded words decoded, and the list of attachments, whose bytes are
// decoded only when asked for.
//
// Reading is bounded whatever the input: parts nested deeper than kMaxDepth are not read, the
// readable text stops at kMaxTextBytes, and an attachment's size is counted without holding it.
// Reading stops before the part past kMaxParts and the header field past kMaxHeaderFields (in all
// the message's header blocks together): no real message comes near them, and without them the
// tree of a few megabytes of empty parts or fields fills gigabytes. A
// message that is no MIME at all (no Content-Type) reads as one plain text part, so callers need no
// second path for old mail.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mime {

inline constexpr int kMaxDepth = 100;
inline constexpr std::size_t kMaxTextBytes = std::size_t(16) << 20;
inline constexpr std::size_t kMaxParts = 10000;
inline constexpr std::size_t kMaxHeaderFields = 10000;

enum class TextKind { Plain, Html };

struct HeaderLine {
  std::string name;   // as written
  std::string value;  // unfolded, encoded words decoded, UTF-8
  bool encoded = false;  // the raw value held encoded words
};

struct Attachment {
  std::string name;       // the sender's file name, decoded (RFC 2231, RFC 2047); may be empty
  std::string type;       // "image/png", lower case
  std::uint64_t size = 0; // decoded bytes
  std::string contentId;  // without the angle brackets; empty when the part has none
};

class MimeMessage {
 public:
  // How much of the message is read: everything, or only its readable text (what a search needs;
  // the header lines and attachments are then empty).
  enum class Detail { Full, TextOnly };

  // Parses a whole message text (header, empty line, body; LF or CR LF line ends).
  static MimeMessage Parse(std::string_view text, Detail detail = Detail::Full);
  // Parses the message file; a file that cannot be read gives an empty message.
  static MimeMessage FromFile(const std::string& path);

  MimeMessage(MimeMessage&&) noexcept;
  MimeMessage& operator=(MimeMessage&&) noexcept;
  ~MimeMessage();

  // The header declares MIME structure (a Content-Type or MIME-Version field).
  bool IsMime() const;
  // The readable text, valid UTF-8 without NULs. For TextKind::Html it is an HTML document with
  // scripts, forms, frames and remote references taken out (see SafeHtml); a TextOnly parse leaves
  // it empty then, as the HTML is never cleaned for showing.
  const std::string& Text() const;
  TextKind Kind() const;
  // The readable text as plain text (HTML turned into its text): what searches look at and replies
  // quote.
  std::string PlainText() const;
  // Part of the message could not be read: nesting too deep, the text cut at kMaxTextBytes, or
  // reading stopped at kMaxParts or kMaxHeaderFields.
  bool Incomplete() const;

  const std::vector<HeaderLine>& Headers() const;
  // The decoded value of the first field of that name (any letter case), empty when there is none.
  std::string Header(std::string_view name) const;

  const std::vector<Attachment>& Attachments() const;
  // The decoded bytes of attachment `index`; none when there is no such attachment.
  std::optional<std::string> AttachmentBytes(std::size_t index) const;
  // The decoded bytes of the part whose Content-ID is `contentId` (with or without "<>"), for
  // "cid:" references of an HTML text; none when no part has it.
  std::optional<std::string> ContentById(std::string_view contentId) const;

 private:
  struct Impl;
  explicit MimeMessage(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m;
};

}  // namespace mime
