#pragma once
// The file-name patterns of the local mail path: "?" any one character, "#" one digit, "=" one
// letter, "*" any run of characters (the empty run included), "[...]" one character of a set of
// characters and ranges ("a-k"). Ordinary characters and sets compare without regard to letter
// case; the whole name must be consumed by the whole pattern.
#include <string_view>

namespace work {

bool MatchesPattern(std::string_view name, std::string_view pattern);

}  // namespace work
