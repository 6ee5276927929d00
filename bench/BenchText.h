#pragma once
// Made-up mail text for the benchmarks: the same few words in random order, in lines of about 70
// characters.
#include <random>
#include <string>

namespace bench_text {

inline const char* const kWords[] = {"meeting", "invoice", "lunch",  "report", "Karl",   "project", "deadline",
                                     "the",     "and",     "please", "review", "thanks", "refund",  "schedule"};

inline std::string Sentence(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
  std::string text;
  std::size_t column = 0;
  while (text.size() < length) {
    const char* word = kWords[pick(random)];
    text += word;
    column += std::char_traits<char>::length(word) + 1;
    if (column > 70) {
      text += '\n';
      column = 0;
    } else {
      text += ' ';
    }
  }
  return text;
}

// One line: a subject.
inline std::string Phrase(std::mt19937& random, std::size_t length) {
  std::string text = Sentence(random, length);
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

}  // namespace bench_text
