#pragma once
// Names read back from index files (message file names, folder directories) are joined to a
// directory before files are copied or deleted. A damaged or foreign index must not reach outside
// that directory, so such names are single path components.
#include <string_view>

namespace store {

// True for a non-empty name without "/" or NUL that is neither "." nor "..".
constexpr bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\0') return false;
  return true;
}

}  // namespace store
