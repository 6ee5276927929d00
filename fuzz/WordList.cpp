// The spelling word lists: any main list file and user list is looked up without reading past them,
// a list built from any words finds every word it kept, and words added to the user list are found
// after the lists are opened again.
#include <cstdint>

#include "FuzzSupport.h"
#include "spelling/SpellDictionary.h"
#include "spelling/WordListFormat.h"

namespace {

std::string Upper(std::string_view word) {
  std::string out(word);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool Kept(const std::string& word) {
  if (word.size() < 3 || word.size() > spelling::kMaxWordLength) return false;
  for (char c : word)
    if (!((c >= 'A' && c <= 'Z') || c == '\'')) return false;
  return word[0] != '\'' && word[1] != '\'';
}

void CheckLookUps(const spelling::SpellDictionary& dictionary, const std::vector<std::string_view>& words) {
  for (std::string_view word : words) {
    dictionary.IsMisspelled(word);
    spelling::Suggestions suggestions = dictionary.Suggest(word);
    const std::string shaped = spelling::ShapeWord(word);
    for (std::size_t i = 0; i < spelling::Suggestions::kSlots; ++i) {
      const std::string& s = suggestions.words[i];
      if (s.empty()) continue;
      FUZZ_CHECK(s.compare(0, 2, shaped, 0, 2) == 0, "suggestion %s for %s has another prefix", s.c_str(),
                 shaped.c_str());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const std::uint8_t mode = in.Byte();
  std::string_view userList = in.Part();
  std::string_view rest = in.Rest();
  const auto words = fuzzing::SplitLines(rest);

  auto& sandbox = fuzzing::Sandbox::Instance();
  sandbox.Reset();
  const std::string mainPath = sandbox.Path(spelling::kMainWordListFile);
  const std::string userPath = sandbox.Path(spelling::kUserWordListFile);
  fuzzing::Sandbox::WriteFile(userPath, userList);

  if (mode & 1) {
    // A list the builder made, perhaps damaged afterwards at a few places of its stream.
    std::vector<std::string> list(words.begin(), words.end());
    std::string file = spelling::BuildMainWordList(list);
    const bool damaged = (mode & 2) && file.size() > spelling::kStreamOffset;
    if (damaged) {
      for (std::size_t i = 0; i < userList.size() && i < 16; ++i) {
        std::size_t at = spelling::kStreamOffset + (i * 7919 + static_cast<unsigned char>(userList[i])) %
                                                       (file.size() - spelling::kStreamOffset);
        file[at] = static_cast<char>(file[at] ^ userList[i]);
      }
    }
    fuzzing::Sandbox::WriteFile(mainPath, file);
    spelling::SpellDictionary dictionary;
    FUZZ_CHECK(dictionary.OpenFile(mainPath) == 0, "the builder's list does not open");
    if (!damaged)
      for (std::string_view word : words)
        if (Kept(Upper(word)))
          FUZZ_CHECK(!dictionary.IsMisspelled(Upper(word)), "%s was kept but is not found", Upper(word).c_str());
    CheckLookUps(dictionary, words);
  } else {
    fuzzing::Sandbox::WriteFile(mainPath, rest);
    spelling::SpellDictionary dictionary;
    if (dictionary.OpenFile(mainPath) != 0) return 0;
    CheckLookUps(dictionary, words);
  }

  // Every word of the user's list is a word, in whatever order the file holds them.
  spelling::SpellDictionary dictionary;
  if (dictionary.OpenFile(mainPath) != 0) return 0;
  for (std::string_view line : fuzzing::SplitLines(userList)) {
    std::string word = Upper(line.substr(0, line.find_first_of(std::string_view("\r\0", 2))));
    if (spelling::ShapeWord(word) == word && word.size() > 2)
      FUZZ_CHECK(!dictionary.IsMisspelled(word), "%s of the user's list is not found", word.c_str());
  }
  // Added words are found after the lists are opened again.
  std::vector<std::string> added;
  for (std::size_t i = 0; i < words.size() && i < 8; ++i)
    if (dictionary.AddWord(words[i]) == 0) added.push_back(spelling::ShapeWord(words[i]));
  spelling::SpellDictionary reopened;
  FUZZ_CHECK(reopened.OpenFile(mainPath) == 0, "the lists do not open again");
  for (const std::string& word : added)
    if (word.size() > 2) FUZZ_CHECK(!reopened.IsMisspelled(word), "added %s is not found", word.c_str());
  return 0;
}
