#pragma once
// The word characters of Unicode as ranges, for WordCharacters.cpp (the table is generated).
#include <cstddef>
#include <cstdint>

namespace text {

struct WordCharacterRange {
  std::uint32_t first;
  std::uint32_t last;
};

// Sorted; the ranges neither overlap nor touch.
extern const WordCharacterRange kWordCharacterRanges[];
extern const std::size_t kWordCharacterRangeCount;

}  // namespace text
