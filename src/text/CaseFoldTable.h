#pragma once
// The simple case foldings of Unicode as ranges, for CaseFold.cpp (the table is generated).
#include <cstddef>
#include <cstdint>

namespace text {

// Every `stride`-th character from `first` to `last` folds to itself plus `delta`.
struct CaseFoldRange {
  std::uint32_t first;
  std::uint32_t last;
  std::int32_t delta;
  std::uint32_t stride;
};

// Sorted by `first`; the ranges do not overlap.
extern const CaseFoldRange kCaseFoldRanges[];
extern const std::size_t kCaseFoldRangeCount;

}  // namespace text
