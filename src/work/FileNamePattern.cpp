#include "work/FileNamePattern.h"

#include <cctype>

namespace work {

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Matches one character against the set that begins after "[" at pattern[pos]; sets pos past the
// closing "]". A set without its "]" takes the rest of the pattern.
bool InSet(char c, std::string_view pattern, std::size_t& pos) {
  const char u = Upper(c);
  bool found = false;
  while (pos < pattern.size() && pattern[pos] != ']') {
    const char low = Upper(pattern[pos]);
    if (pos + 2 < pattern.size() && pattern[pos + 1] == '-' && pattern[pos + 2] != ']') {
      const char high = Upper(pattern[pos + 2]);
      if (u >= low && u <= high) found = true;
      pos += 3;
    } else {
      if (u == low) found = true;
      ++pos;
    }
  }
  if (pos < pattern.size()) ++pos;  // the "]"
  return found;
}

bool Match(std::string_view name, std::size_t n, std::string_view pattern, std::size_t p) {
  while (p < pattern.size()) {
    const char pc = pattern[p];
    if (pc == '*') {
      // The shortest run first; iteration rather than a chain of stars recursing on each other.
      while (p < pattern.size() && pattern[p] == '*') ++p;
      if (p == pattern.size()) return true;
      for (std::size_t k = n; k <= name.size(); ++k)
        if (Match(name, k, pattern, p)) return true;
      return false;
    }
    if (n >= name.size()) return false;
    const char c = name[n];
    if (pc == '?') {
      ++p;
    } else if (pc == '#') {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      ++p;
    } else if (pc == '=') {
      if (!std::isalpha(static_cast<unsigned char>(c))) return false;
      ++p;
    } else if (pc == '[') {
      ++p;
      if (!InSet(c, pattern, p)) return false;
    } else {
      if (Upper(c) != Upper(pc)) return false;
      ++p;
    }
    ++n;
  }
  return n == name.size();
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) { return Match(name, 0, pattern, 0); }

}  // namespace work
