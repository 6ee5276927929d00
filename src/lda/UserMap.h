#pragma once
// The user map ("mailaddr"): which mail directory a recipient's mail goes to.
//
//   # comment
//   postmaster  /var/mail/post/
//   joe         /home/joe/mail   unused-third-word
//   *           /var/mail/rest/
//
// The recipient's name only selects a line; it never becomes part of the directory.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace lda {

struct MapLookup {
  enum class Outcome {
    Matched,     // a line names the recipient (or is a "*" line)
    Default,     // no line matched: the first valid line's directory
    NoEntry,     // no line matched and the map holds no valid line at all
    ParseError,  // a line with a single word, before any match
    ReadError,   // the map could be opened but not read (a directory, an I/O error)
  };
  Outcome outcome = Outcome::NoEntry;
  std::string directory;  // ends in "/" for Matched and Default
  int line = 0;           // the offending line for ParseError, counting every line read
};

// Reads `map` until the first matching line. `onLine` sees every line read (for debug output).
MapLookup LookupUser(std::FILE* map, std::string_view user,
                     const std::function<void(const std::string&)>& onLine = {});

// A directory as the map or the environment gives it, ending in "/".
std::string WithTrailingSlash(std::string directory);

}  // namespace lda
