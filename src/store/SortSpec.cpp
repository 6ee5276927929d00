/*
 * Orders mail entries by the levels of a SortSpec, builds fixed-size prefix keys for a quick
 * first-level ordering, and converts a SortSpec to and from its 18-byte form. CompareMailEntries
 * asks CompareLevel about each level in turn until one differs. SortPrefix chooses the same text
 * as the first level's full comparison, including the subject without "re: ", so two keys that
 * differ agree with that comparison.
 */
#include "store/SortSpec.h"

#include <cstring>

#include "store/AsciiCase.h"
#include "store/MailEntry.h"

namespace store {
namespace {

constexpr std::string_view kReplyPrefix = "re: ";

bool HasReplyPrefix(std::string_view subject) {
  return subject.size() >= kReplyPrefix.size() && EqualsIgnoringCase(subject.substr(0, kReplyPrefix.size()), kReplyPrefix);
}

int CompareSubjects(std::string_view a, std::string_view b) {
  bool replyA = HasReplyPrefix(a);
  bool replyB = HasReplyPrefix(b);
  if (replyA) a.remove_prefix(kReplyPrefix.size());
  if (replyB) b.remove_prefix(kReplyPrefix.size());
  // The "re: " is skipped, so "Re: Lunch" sorts beside "Lunch"; the prefix only matters when the
  // rest is equal.
  if (int c = CompareIgnoringCase(a, b)) return c;
  // The original message before the replies to it.
  return int(replyA) - int(replyB);
}

int CompareLevel(std::uint16_t key, const MailEntry& a, const MailEntry& b) {
  switch (key) {
    case kSortNatural:
      return CompareNatural(a, b);
    case kSortDateTime:
      // The date is compared without regard to case; only on equal dates does the time decide,
      // byte by byte.
      if (int c = CompareIgnoringCase(a.date(), b.date())) return c;
      return a.time().compare(b.time());
    case kSortSubject:
      return CompareSubjects(a.subject(), b.subject());
    case kSortFromUser:
      return CompareIgnoringCase(a.from(), b.from());
    case kSortToUser:
      return CompareIgnoringCase(a.to(), b.to());
    default:
      return 0;
  }
}

// The first 24 bytes, lower-cased, as big-endian numbers; a shorter text is padded with zeros, so
// it sorts first as it does in the full comparison.
SortPrefixKey PackPrefix(std::string_view text) {
  SortPrefixKey packed{};
  // Eight bytes go into each 64-bit word, the first byte most significant; e.g. "ab" gives word 0
  // = 0x6162000000000000, words 1 and 2 zero.
  for (std::size_t i = 0; i < 24; ++i)
    packed[i / 8] = (packed[i / 8] << 8) | (i < text.size() ? static_cast<unsigned char>(AsciiLower(text[i])) : 0u);
  return packed;
}

}  // namespace

SortPrefixKey SortPrefix(const SortSpec& order, const MailEntry& entry) {
  SortPrefixKey packed{};
  switch (order.key[0]) {
    case kSortNatural:
      // Uses the same eight characters as CompareNatural.
      packed = PackPrefix(std::string_view(entry.fileName()).substr(0, 8));
      break;
    case kSortDateTime:
      packed = PackPrefix(entry.date());
      break;
    case kSortSubject: {
      std::string_view subject = entry.subject();
      if (HasReplyPrefix(subject)) subject.remove_prefix(kReplyPrefix.size());
      packed = PackPrefix(subject);
      break;
    }
    case kSortFromUser:
      packed = PackPrefix(entry.from());
      break;
    case kSortToUser:
      packed = PackPrefix(entry.to());
      break;
    // With an unknown or absent first key every entry gets the same key, so the full comparison
    // decides everything.
    default:
      return packed;
  }
  // Inverting every bit reverses unsigned order, matching the reversal of direction 0 in
  // CompareMailEntries.
  if (order.direction[0] == kDescending)
    for (auto& part : packed) part = ~part;
  return packed;
}

int CompareIgnoringCase(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(AsciiLower(a[i]));
    unsigned char cb = static_cast<unsigned char>(AsciiLower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareNatural(const MailEntry& a, const MailEntry& b) {
  return CompareIgnoringCase(std::string_view(a.fileName()).substr(0, 8), std::string_view(b.fileName()).substr(0, 8));
}

int CompareMailEntries(const SortSpec& order, const MailEntry& a, const MailEntry& b) {
  for (std::size_t level = 0; level < order.key.size(); ++level) {
    std::uint16_t key = order.key[level];
    // kNoSort or an out-of-range key ends the comparison; the levels after it are ignored.
    if (key == kNoSort || key > kSortToUser) break;
    int c = CompareLevel(key, a, b);
    if (c != 0) return order.direction[level] == kDescending ? -c : c;
  }
  return 0;
}

std::string EncodeSortSpec(const SortSpec& order) {
  std::string bytes;
  bytes.reserve(kSortSpecBytes);
  // Keys, then directions, then suppress flags, each value low byte first: 9 values, 18 bytes.
  for (const auto* values : {&order.key, &order.direction, &order.suppress})
    for (std::uint16_t v : *values) {
      bytes += char(v & 0xFF);
      bytes += char(v >> 8);
    }
  return bytes;
}

SortSpec DecodeSortSpec(std::string_view bytes, SortSpec base) {
  unsigned char raw[kSortSpecBytes];
  std::string current = EncodeSortSpec(base);
  // The base is laid down first and the given bytes over it, so a 4-byte value replaces key[0] and
  // key[1] and keeps the rest of `base`.
  std::memcpy(raw, current.data(), kSortSpecBytes);
  std::memcpy(raw, bytes.data(), bytes.size() < kSortSpecBytes ? bytes.size() : kSortSpecBytes);
  SortSpec order;
  std::size_t i = 0;
  for (auto* values : {&order.key, &order.direction, &order.suppress})
    for (std::uint16_t& v : *values) {
      v = std::uint16_t(raw[i] | (raw[i + 1] << 8));
      i += 2;
    }
  return order;
}

}  // namespace store
