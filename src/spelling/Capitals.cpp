/*
 * Case helpers for the spell checker that work byte by byte through the current locale's ctype
 * functions. MatchCapitals uses IsAllCapitals to choose between lowering the replacement and
 * keeping it as given.
 */
#include "spelling/Capitals.h"

#include <cctype>

namespace spelling {

// True for an empty word or any word without a lower-case letter, so "ABC1" and "123" both count.
bool IsAllCapitals(std::string_view word) {
  for (char c : word)
    if (std::islower(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string UpperCase(std::string_view word) {
  std::string out(word);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// For example, "THE" replacing "Teh" gives "The", while "THE" replacing "TEH" stays "THE".
std::string MatchCapitals(std::string_view replacement, std::string_view original) {
  std::string out(replacement);
  if (!IsAllCapitals(original))
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!original.empty() && std::isupper(static_cast<unsigned char>(original[0])) && !out.empty())
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

}  // namespace spelling
