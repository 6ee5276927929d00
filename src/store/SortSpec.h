#pragma once
// The order of a mail list: up to three levels of key and direction, kept with the index file as its
// "SortSpec" attribute (nine little-endian 16-bit values: keys, directions, suppress flags).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace store {

class MailEntry;

enum SortKey : std::uint16_t {
  kNoSort = 0,  // this level and the following ones are skipped
  kSortNatural = 1,
  kSortDateTime = 2,
  kSortSubject = 3,
  kSortFromUser = 4,
  kSortToUser = 5,
};

inline constexpr std::uint16_t kDescending = 0;
inline constexpr std::uint16_t kAscending = 1;
inline constexpr std::size_t kSortSpecBytes = 18;

struct SortSpec {
  // The default shows the newest message first.
  std::array<std::uint16_t, 3> key{kSortNatural, kNoSort, kNoSort};
  std::array<std::uint16_t, 3> direction{kDescending, kAscending, kAscending};
  // Kept for the sort dialog; neither ordering nor display uses them.
  std::array<std::uint16_t, 3> suppress{0, 0, 0};

  bool operator==(const SortSpec&) const = default;
};

std::string EncodeSortSpec(const SortSpec& order);
// Lays the bytes over `base` as they are: a shorter value changes only the leading fields, bytes
// beyond the record are ignored.
SortSpec DecodeSortSpec(std::string_view bytes, SortSpec base = {});

// Negative, zero or positive as `a` sorts before, with or after `b`. Levels are tried in turn until
// one differs; a level with direction 0 is reversed.
int CompareMailEntries(const SortSpec& order, const MailEntry& a, const MailEntry& b);

// A key per entry that orders entries by the first level of `order` wherever two keys differ: the
// first 24 bytes of that level's text without regard to case. Entries with equal keys need the
// full comparison.
using SortPrefixKey = std::array<std::uint64_t, 3>;
SortPrefixKey SortPrefix(const SortSpec& order, const MailEntry& entry);

// The first 8 characters of the file names without regard to case: creation order.
int CompareNatural(const MailEntry& a, const MailEntry& b);

// Like strcmp over the texts with A-Z and a-z taken as equal; a text that is a prefix of the other
// sorts first.
int CompareIgnoringCase(std::string_view a, std::string_view b);

}  // namespace store
