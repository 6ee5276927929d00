#include "lda/UserMap.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <vector>

namespace lda {
namespace {

std::vector<std::string_view> SplitWords(std::string_view line) {
  static constexpr std::string_view kBlanks = " \t\r\n\v\f";
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while ((pos = line.find_first_not_of(kBlanks, pos)) != std::string_view::npos) {
    std::size_t end = line.find_first_of(kBlanks, pos);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

bool Matches(std::string_view mapUser, std::string_view user) {
  if (!mapUser.empty() && mapUser.front() == '*') return true;
  return mapUser.size() == user.size() && ::strncasecmp(mapUser.data(), user.data(), user.size()) == 0;
}

struct LineReader {
  explicit LineReader(std::FILE* file) : m_file(file) {}
  ~LineReader() { std::free(m_buffer); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its line feed; false at the end or on a read error.
  bool Next(std::string& line) {
    ssize_t n = ::getline(&m_buffer, &m_capacity, m_file);
    if (n < 0) return false;
    line.assign(m_buffer, static_cast<std::size_t>(n));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // The directory is handed to the system as a C string, which would end it at a NUL: the line's
    // text ends there already, so that what is looked up and reported is what is used.
    line.resize(std::min(line.find('\0'), line.size()));
    return true;
  }

  std::FILE* m_file;
  char* m_buffer = nullptr;
  std::size_t m_capacity = 0;
};

}  // namespace

std::string WithTrailingSlash(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

MapLookup LookupUser(std::FILE* map, std::string_view user, const std::function<void(const std::string&)>& onLine) {
  MapLookup result;
  std::string defaultDirectory;
  bool haveDefault = false;
  LineReader reader(map);
  std::string line;
  int number = 0;
  while (reader.Next(line)) {
    ++number;
    if (onLine) onLine(line);
    if (line.empty() || line.front() == '#') continue;
    auto words = SplitWords(line);
    if (words.empty()) continue;
    if (words.size() == 1) {
      result.outcome = MapLookup::Outcome::ParseError;
      result.line = number;
      return result;
    }
    if (!haveDefault) {
      defaultDirectory = std::string(words[1]);
      haveDefault = true;
    }
    if (Matches(words[0], user)) {
      result.outcome = MapLookup::Outcome::Matched;
      result.directory = WithTrailingSlash(std::string(words[1]));
      return result;
    }
  }
  if (std::ferror(map)) {
    result.outcome = MapLookup::Outcome::ReadError;
    return result;
  }
  if (haveDefault) {
    result.outcome = MapLookup::Outcome::Default;
    result.directory = WithTrailingSlash(defaultDirectory);
  }
  return result;
}

}  // namespace lda
