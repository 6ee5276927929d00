/*
 * Finds a data file by trying a fixed list of paths in order and returning the first one that
 * access() reports readable.
 */
#include "spelling/DataFileLocation.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace spelling {

namespace {

std::string InDirectory(std::string directory, const std::string& fileName) {
  // A separator is added only when missing, so "/data" and "/data/" both give "/data/words"; an
  // empty directory leaves the bare name.
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory + fileName;
}

}  // namespace

std::string FindDataFile(const std::string& fileName, const std::string& startupDirectory) {
  std::vector<std::string> candidates;
  const char* dataDirectory = std::getenv("OSEDATA");
  // OSTDATA is read only when OSEDATA is unset; an OSEDATA set to the empty string blocks it and
  // adds no candidate.
  if (!dataDirectory) dataDirectory = std::getenv("OSTDATA");
  if (dataDirectory && *dataDirectory) candidates.push_back(InDirectory(dataDirectory, fileName));
  if (!startupDirectory.empty()) candidates.push_back(InDirectory(startupDirectory, fileName));
  // The bare name and the "../" name resolve against the current working directory.
  candidates.push_back(fileName);
  candidates.push_back("../" + fileName);
  for (const auto& path : candidates)
    if (::access(path.c_str(), R_OK) == 0) return path;
  return {};
}

}  // namespace spelling
