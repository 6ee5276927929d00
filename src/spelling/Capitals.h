#pragma once
// A replacement word takes on the capitals of the word it replaces: lower case unless that word was
// all capitals, with a capital first letter when that word began with one.
#include <string>
#include <string_view>

namespace spelling {

bool IsAllCapitals(std::string_view word);

std::string UpperCase(std::string_view word);

std::string MatchCapitals(std::string_view replacement, std::string_view original);

}  // namespace spelling
