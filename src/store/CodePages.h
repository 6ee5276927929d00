#pragma once
// Conversion of 8-bit text between the code pages the program knows: ISO 8859-1 (819) and the IBM
// pages 437, 850, 860, 863 and 865.
#include <cstdint>
#include <string>

namespace store {

inline constexpr int kCodePageCount = 6;

// One code page: the identity of the character each byte value carries. Bytes that carry the same
// character in two pages have the same identity.
struct CodePageTable {
  int page;
  std::uint32_t identity[256];
};

// In the order 819, 437, 850, 860, 863, 865.
extern const CodePageTable kCodePageTables[kCodePageCount];

// The code page the program's text is in.
inline constexpr int kProcessCodePage = 819;

// Converts `text` in place up to its first NUL. Each byte becomes the first byte of the target page
// with the same identity; a byte without a counterpart becomes a blank. Returns the number of such
// blanks, -1 for an unknown source page or -2 for an unknown target page (text untouched). A
// conversion to the same page leaves the text as it is.
int ConvertCodePage(std::string& text, int fromPage, int toPage);

}  // namespace store
