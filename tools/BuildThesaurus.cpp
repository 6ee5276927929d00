// Builds the synonym file from a MyThes thesaurus (Debian's mythes-en-us). Only headwords that the
// word list holds in lower case are kept: the file's index has room for a desk thesaurus of common
// words, not for every proper name and phrase.
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "kit/AtomicFile.h"
#include "spelling/ThesaurusFormat.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s MYTHES.dat WORDLIST OUTPUT\n", argv[0]);
    return 2;
  }
  std::ifstream thesaurus(argv[1]);
  std::ifstream wordList(argv[2]);
  if (!thesaurus || !wordList) {
    std::fprintf(stderr, "%s: cannot read %s or %s\n", argv[0], argv[1], argv[2]);
    return 1;
  }
  std::unordered_set<std::string> common;
  for (std::string line; std::getline(wordList, line);) common.insert(line);
  std::vector<spelling::ThesaurusEntry> entries;
  for (auto& entry : spelling::ReadMythesEntries(thesaurus))
    if (common.count(entry.headword)) entries.push_back(std::move(entry));
  if (int error = kit::WriteFileAtomically(argv[3], spelling::BuildThesaurus(std::move(entries)))) {
    std::fprintf(stderr, "%s: cannot write %s (error %d)\n", argv[0], argv[3], error);
    return 1;
  }
  return 0;
}
