#pragma once
// A numbered message of about the given size for end-to-end fetches, with lines that begin with a
// point so that the server's dot-stuffing is exercised on the way.
#include <cstddef>
#include <string>

namespace testing_support {

inline std::string SampleMessage(int number, std::size_t size) {
  std::string text = "From: sender@example.org\r\nTo: ostrtest@example.org\r\nSubject: message " +
                     std::to_string(number) + "\r\n\r\n";
  for (int line = 0; text.size() < size; ++line)
    text += line % 13 == 0 ? ".a line that starts with a point\r\n" : "line " + std::to_string(line) + " of the text\r\n";
  return text;
}

}  // namespace testing_support
