#pragma once
// One section of the template file: its name and where its lines lie in the file.
#include <cstdint>
#include <string>

namespace compose {

struct MessageTemplate {
  std::string name;         // the text between the first and the last backquote of its header line
  std::int64_t header = 0;  // byte offset of the header line itself
  std::int64_t start = 0;   // byte offset just after the header line
  std::int64_t end = 0;     // byte offset of the next header line, or the end of the file
};

}  // namespace compose
