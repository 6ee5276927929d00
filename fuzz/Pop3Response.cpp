// POP3 status lines: the status, where the text starts and the size a RETR reply announces.
#include <cstdint>

#include "FuzzSupport.h"
#include "net/Pop3Response.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  const net::Pop3Status status = net::ParsePop3Status(line);
  FUZZ_CHECK(status == net::kPop3Ok ? line.starts_with("+O")
                                    : status == net::kPop3Err ? line.starts_with("-E")
                                                              : !line.starts_with("+O") && !line.starts_with("-E"),
             "status %d", status);
  FUZZ_CHECK(net::Pop3TextOffset(line) <= line.size(), "text offset past the line");
  const std::int32_t announced = net::ParseAnnouncedSize(line);
  FUZZ_CHECK(announced == 0 || announced >= 200, "announced size %d", announced);
  // The size is a number the line holds: its digits stand in it.
  if (announced > 0 && announced < INT32_MAX) {
    const std::string digits = std::to_string(announced);
    FUZZ_CHECK(line.find(digits) != std::string_view::npos, "size %d not in the line", announced);
  }
  // The common form reads as itself.
  const std::int32_t value = static_cast<std::int32_t>(size * 997 % 100'000'000) + 200;
  const std::string plain = "+OK " + std::to_string(value) + " octets";
  FUZZ_CHECK(net::ParseAnnouncedSize(plain) == value, "\"%s\" not read", plain.c_str());
  return 0;
}
