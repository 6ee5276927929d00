#pragma once
// The user profiles: files "*.cfg" in the working directory (any letter case), sorted by name,
// without "News.cfg".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

std::vector<std::string> ReadProfileList(const std::string& directory = ".");

// The profile file of a user name, looked up without regard to letter case ("JOE" finds
// "joe.cfg"); nothing when the user is not registered.
std::optional<std::string> FindProfile(const std::vector<std::string>& profiles, std::string_view userName);

}  // namespace shell
