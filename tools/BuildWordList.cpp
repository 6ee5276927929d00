// Builds the spelling checker's main word list from a plain word list (one word per line), such as
// Debian's /usr/share/dict/american-english.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kit/AtomicFile.h"
#include "spelling/WordListFormat.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WORDLIST OUTPUT\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  std::vector<std::string> words;
  for (std::string line; std::getline(in, line);) words.push_back(line);
  if (int error = kit::WriteFileAtomically(argv[2], spelling::BuildMainWordList(words))) {
    std::fprintf(stderr, "%s: cannot write %s (error %d)\n", argv[0], argv[2], error);
    return 1;
  }
  return 0;
}
