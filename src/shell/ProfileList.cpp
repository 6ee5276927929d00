/*
 * Lists the user profiles of a directory and finds one by user name. Both compare names without
 * regard to letter case, and FindProfile searches a list that ReadProfileList returned.
 */
#include "shell/ProfileList.h"

#include <strings.h>

#include "kit/Directory.h"
#include "store/StoreLayout.h"

namespace shell {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Checking the sizes first keeps strncasecmp within both views.
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool EndsWithCfg(std::string_view name) {
  // The name must be longer than four characters, so a file named just ".cfg" is not a profile.
  return name.size() > 4 && EqualsIgnoringCase(name.substr(name.size() - 4), ".cfg");
}

}  // namespace

std::vector<std::string> ReadProfileList(const std::string& directory) {
  std::vector<std::string> profiles;
  for (auto& name : kit::ListDirectory(directory)) {
    if (!EndsWithCfg(name) || EqualsIgnoringCase(name, store::kNewsProfile)) continue;
    // Only regular files count, so a directory named "x.cfg" is skipped.
    if (kit::IsRegularFile(directory + "/" + name)) profiles.push_back(std::move(name));
  }
  return profiles;
}

std::optional<std::string> FindProfile(const std::vector<std::string>& profiles, std::string_view userName) {
  if (userName.empty()) return std::nullopt;
  // "JOE" becomes "JOE.cfg", which matches "joe.cfg", and the spelling stored in the list is what
  // comes back.
  std::string wanted = std::string(userName) + ".cfg";
  for (const auto& p : profiles)
    if (EqualsIgnoringCase(p, wanted)) return p;
  return std::nullopt;
}

}  // namespace shell
