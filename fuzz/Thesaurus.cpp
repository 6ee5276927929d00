// The synonym file: any file is searched without reading past it and every search ends; a file built
// from any MyThes data finds each headword it kept.
#include <cstdint>
#include <sstream>

#include "FuzzSupport.h"
#include "spelling/Capitals.h"
#include "spelling/Thesaurus.h"
#include "spelling/ThesaurusFormat.h"

namespace {

// True only for a non-empty item made of capitals, hyphens and spaces. Only such headwords and
// synonyms are expected to survive the build.
bool Carriable(std::string_view item) {
  if (item.empty()) return false;
  for (char c : item)
    if (!((c >= 'A' && c <= 'Z') || c == '-' || c == ' ')) return false;
  return true;
}

// The bound allows one more entry than there are characters in the whole blocks of the file, plus
// one. A file of three blocks allows 3 × (kThesaurusBlockChars + 1) + 1 hits per word, and a
// partial trailing block counts for nothing.
void CheckSearches(spelling::Thesaurus& thesaurus, const std::vector<std::string_view>& words, std::size_t fileSize) {
  // No more entries than the file has characters: a search that keeps finding things must end.
  const std::size_t most = fileSize / spelling::kThesaurusBlockSize * (spelling::kThesaurusBlockChars + 1) + 1;
  for (std::string_view word : words) {
    if (auto entry = thesaurus.FindEntry(word))
      FUZZ_CHECK(entry->size() <= spelling::kThesaurusBlockChars, "entry of %zu characters", entry->size());
    std::size_t found = 0;
    while (thesaurus.FindNext(word)) FUZZ_CHECK(++found <= most, "more than %zu entries for one word", most);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const std::uint8_t mode = in.Byte();
  std::string_view searches = in.Part();
  std::string_view rest = in.Rest();
  const auto words = fuzzing::SplitLines(searches);
  auto& sandbox = fuzzing::Sandbox::Instance();
  sandbox.Reset();
  const std::string path = sandbox.Path(spelling::kThesaurusFile);

  // Any input at least one block long also has its first block unpacked on its own, whichever mode
  // runs.
  if (rest.size() >= spelling::kThesaurusBlockSize) {
    std::string text = spelling::UnpackThesaurusBlock(reinterpret_cast<const unsigned char*>(rest.data()));
    FUZZ_CHECK(text.size() <= spelling::kThesaurusBlockChars && text.find('\0') == std::string::npos,
               "block text of %zu characters", text.size());
  }

  if (mode & 1) {
    std::istringstream mythes{std::string(rest)};
    std::vector<spelling::ThesaurusEntry> entries = spelling::ReadMythesEntries(mythes);
    // A copy is kept because entries is moved into the builder, and the loop below needs what was
    // given.
    const std::vector<spelling::ThesaurusEntry> given = entries;
    std::string file = spelling::BuildThesaurus(std::move(entries));
    FUZZ_CHECK(file.size() % spelling::kThesaurusBlockSize == 0, "file of %zu bytes", file.size());
    fuzzing::Sandbox::WriteFile(path, file);
    spelling::Thesaurus thesaurus;
    FUZZ_CHECK(thesaurus.OpenFile(path) == 0, "the built file does not open");
    for (const auto& entry : given) {
      const std::string headword = spelling::UpperCase(entry.headword);
      bool hasSynonym = false;
      for (const auto& s : entry.synonyms) hasSynonym |= Carriable(spelling::UpperCase(s)) && spelling::UpperCase(s) != headword;
      // Headwords that need not be kept are skipped: for instance "A", "-AB", "A BC", one without
      // a distinct carriable synonym, or one over 64 bytes. "AB" with the synonym "CD" must be
      // found.
      if (!Carriable(headword) || headword.size() < 2 || headword[0] == ' ' || headword[0] == '-' ||
          headword[1] == ' ' || headword[1] == '-' || !hasSynonym || headword.size() > 64)
        continue;
      auto found = thesaurus.FindEntry(headword);
      FUZZ_CHECK(found && spelling::SplitEntry(*found)[0].starts_with(headword), "%s was kept but is not found",
                 headword.c_str());
    }
    CheckSearches(thesaurus, words, file.size());
  } else {
    fuzzing::Sandbox::WriteFile(path, rest);
    spelling::Thesaurus thesaurus;
    // A raw file that does not open is not searched.
    if (thesaurus.OpenFile(path) != 0) return 0;
    CheckSearches(thesaurus, words, rest.size());
  }
  return 0;
}
