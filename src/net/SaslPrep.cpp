#include "net/SaslPrep.h"

#include <cstdlib>
#include <stringprep.h>

namespace net {

std::string SaslPrep(const std::string& text) {
  bool plain = true;  // printable ASCII needs no preparation: skip the library's tables
  for (const unsigned char c : text) plain = plain && c >= 0x20 && c < 0x7F;
  if (plain) return text;
  char* prepared = nullptr;
  if (stringprep_profile(text.c_str(), &prepared, "SASLprep", Stringprep_profile_flags(0)) != STRINGPREP_OK ||
      !prepared) {
    std::free(prepared);
    return text;
  }
  std::string result(prepared);
  // The prepared copy of a password must not linger in freed memory.
  for (char* p = prepared; *p; ++p) *p = '\0';
  std::free(prepared);
  if (result.empty()) return text;
  return result;
}

}  // namespace net
