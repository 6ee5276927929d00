#pragma once
// What a check left in a store: the received message files of a directory, the lines of an index.
#include <filesystem>
#include <string>
#include <vector>

#include "store/MailList.h"

namespace testing_support {

// The names of the received message files in a directory.
inline std::vector<std::string> ReceivedFiles(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(directory)) return names;
  for (const auto& e : std::filesystem::directory_iterator(directory))
    if (e.path().extension() == ".RCV") names.push_back(e.path().filename());
  return names;
}

inline int IndexLineCount(const std::filesystem::path& index) {
  if (!std::filesystem::exists(index)) return 0;
  auto list = store::LoadMailList(index);
  return list ? int(list->entries.Count()) : 0;
}

}  // namespace testing_support
