#include "store/CodePages.h"

namespace store {
namespace {

const CodePageTable* FindPage(int page) {
  for (const CodePageTable& table : kCodePageTables)
    if (table.page == page) return &table;
  return nullptr;
}

}  // namespace

int ConvertCodePage(std::string& text, int fromPage, int toPage) {
  const CodePageTable* from = FindPage(fromPage);
  if (!from) return -1;
  const CodePageTable* to = FindPage(toPage);
  if (!to) return -2;
  // Mapping a page onto itself through the identities would turn the control range of 819 into
  // blanks and its pilcrow into a control byte, so it is no conversion at all.
  if (from == to) return 0;

  unsigned char map[256];
  for (int j = 0; j < 256; ++j) {
    map[j] = 0;
    for (int k = 0; k < 256; ++k) {
      if (to->identity[k] == from->identity[j]) {
        map[j] = static_cast<unsigned char>(k);
        break;
      }
    }
  }
  int blanks = 0;
  for (char& c : text) {
    if (c == '\0') break;
    unsigned char mapped = map[static_cast<unsigned char>(c)];
    if (mapped == 0) {
      mapped = ' ';
      ++blanks;
    }
    c = static_cast<char>(mapped);
  }
  return blanks;
}

}  // namespace store
