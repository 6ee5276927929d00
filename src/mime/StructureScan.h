#pragma once
// A first pass over a message's bytes that finds how much of it the MIME parser may read so that
// the part tree it builds stays bounded. The parser builds every part and every header field it
// meets, whatever their number, and each costs far more memory than the bytes that make it: a
// million empty parts are six megabytes of mail and two gigabytes of tree.
//
// The scan counts what could become a part (a line that is a boundary declared so far, the start
// of an enclosed message) and what could become a header field (a line in a header block), always
// at least as many as the parser will make, and reports the offset of the line that passes a limit.
// It holds no more than one line's start and one Content-Type field, and takes linear time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace mime {

class StructureScan {
 public:
  StructureScan(std::size_t maxParts, std::size_t maxHeaderFields);

  // The next bytes of the message, in order, in pieces of any size.
  void Feed(std::string_view bytes);
  // The end of the message: a last line without a line end is counted.
  void Finish();

  // Where the message must be cut (the offset of the first line past a limit); none when it may be
  // read whole.
  std::optional<std::uint64_t> Cut() const { return m_cut; }

 private:
  // Of a line longer than this only the start is kept: no boundary we match is so long.
  static constexpr std::size_t kKeptLine = 2048;
  static constexpr std::size_t kKeptContentType = 64 * 1024;

  void EndLine();
  bool IsBoundary(std::string_view line, bool& closing) const;
  void EndHeaderBlock();
  void ReadContentType(std::string_view value);
  void StartPart();
  void Count(std::size_t& count, std::size_t limit);

  const std::size_t m_maxParts, m_maxHeaderFields;
  std::size_t m_parts = 0, m_fields = 0;
  std::optional<std::uint64_t> m_cut;

  std::uint64_t m_offset = 0;     // of the next byte fed
  std::uint64_t m_lineStart = 0;  // of the line being read
  std::string m_line;             // its first kKeptLine bytes
  bool m_lineSpillsText = false;  // something but white space beyond them

  bool m_inHeader = true;
  bool m_inContentType = false;
  bool m_blockHasContentType = false;
  bool m_blockTypeLost = false;  // its Content-Type was too long to keep
  std::string m_contentType;  // of the header block being read, one field a line
  std::unordered_set<std::string> m_boundaries;
  bool m_anyDashLine = false;  // a boundary we cannot read was declared: every "--" line counts
  bool m_digestSeen = false;   // parts without a type may be enclosed messages
};

}  // namespace mime
