// The delivery agent's user map: the directory found is one the map names (the recipient's name
// never becomes part of it), whole, and ending in "/".
#include <cstdint>
#include <cstdio>

#include "FuzzSupport.h"
#include "lda/UserMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  std::string user(in.Part().substr(0, 64));
  std::string map(in.Rest());
  // A user name comes from the command line, so it holds no NUL.
  user = user.substr(0, user.find('\0'));

  std::FILE* file = ::fmemopen(map.data(), map.size(), "r");
  if (!file) return 0;  // an empty buffer
  int lines = 0;
  lda::MapLookup found = lda::LookupUser(file, user, [&](const std::string&) { ++lines; });
  std::fclose(file);

  using Outcome = lda::MapLookup::Outcome;
  FUZZ_CHECK(found.outcome != Outcome::ReadError, "a map in memory reads with an error");
  if (found.outcome == Outcome::ParseError) {
    FUZZ_CHECK(found.line >= 1 && found.line <= lines, "parse error at line %d of %d", found.line, lines);
    return 0;
  }
  if (found.outcome == Outcome::NoEntry) {
    FUZZ_CHECK(found.directory.empty(), "a directory without an entry");
    return 0;
  }
  const std::string& directory = found.directory;
  FUZZ_CHECK(!directory.empty() && directory.back() == '/', "directory \"%s\"", directory.c_str());
  // A path is handed to the system as a C string: a NUL would deliver somewhere else.
  FUZZ_CHECK(directory.find('\0') == std::string::npos, "a NUL in the directory \"%s\"", directory.c_str());
  std::string_view named(directory);
  named.remove_suffix(1);
  FUZZ_CHECK(map.find(named) != std::string::npos, "\"%s\" is not in the map", directory.c_str());
  return 0;
}
