// Lines of the filter file: whatever a line holds, the filter read from it writes one line that
// reads back as the same filter.
#include <cstdint>

#include "FuzzSupport.h"
#include "addressing/Filter.h"
#include "addressing/FilterLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  addressing::Filter filter;
  addressing::ReadFilterLine(line, filter);
  const std::string written = addressing::WriteFilterLine(filter);
  FUZZ_CHECK(written.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos,
             "the written line would split the file");
  // An empty line gives the constructor's defaults instead.
  if (!line.empty())
    FUZZ_CHECK(addressing::Filter(line).FilterLine() == written, "reading through the constructor differs");

  addressing::Filter again;
  addressing::ReadFilterLine(written, again);
  const std::string rewritten = addressing::WriteFilterLine(again);
  FUZZ_CHECK(rewritten == written, "a written line reads back differently:\n  %s\n  %s", written.c_str(),
             rewritten.c_str());
  FUZZ_CHECK(again.SearchText() == filter.SearchText() && again.sizeLimit == filter.sizeLimit &&
                 again.lineLimit == filter.lineLimit && again.searchFlags == filter.searchFlags,
             "fields changed on the way through the file");
  return 0;
}
