#pragma once
// The spelling checker's word lists: the packed main list (read only) and the user's own list, a
// sorted text file of upper-case words beside it. Both are loaded for one check run.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spelling {

// A word as the look-ups see it: its leading run of upper-case letters, apostrophes and digits, cut
// to 30 characters; empty unless it holds a letter and begins with two letters.
std::string ShapeWord(std::string_view word);

struct Suggestions {
  static constexpr std::size_t kSlots = 10;
  std::array<std::string, kSlots> words;  // an empty slot holds ""
  std::array<int, kSlots> scores{};
};

// How alike a list word is to a typed word: 0 unless both end in the same two characters, else the
// number of equal character pairs plus the number of positions holding the same character.
int SuggestionScore(std::string_view listWord, std::string_view typed);

class SpellDictionary {
 public:
  // Finds and loads the main list (and the user list beside it). Returns 0, or -1 when there is no
  // usable main list.
  int Open(const std::string& startupDirectory);
  int OpenFile(const std::string& mainListPath);
  void Close();
  bool IsOpen() const { return !m_main.empty(); }

  // True when an upper-case word is in neither list; words of two characters or fewer after shaping
  // are never misspelled.
  bool IsMisspelled(std::string_view word) const;

  // The best-scoring words of the main list that share the word's first two letters.
  Suggestions Suggest(std::string_view word) const;

  // Adds a word to the user list, keeping it sorted. Returns 0, or -1 when the word is unusable or
  // the list cannot be written (it is then unchanged).
  int AddWord(std::string_view word);

  const std::string& UserListPath() const { return m_userPath; }

 private:
  // The words of the shaped word's prefix, decoded on first use and kept for the run.
  const std::vector<std::string>& WordsOfPrefix(std::string_view shaped) const;
  unsigned CodeAt(std::size_t index) const;
  std::uint32_t TableEntry(std::size_t offset) const;

  std::string m_main;  // the whole main list file
  std::size_t m_codeCount = 0;
  mutable std::vector<std::vector<std::string>> m_prefixWords;
  mutable std::vector<bool> m_prefixDecoded;
  std::string m_userPath;
  std::vector<std::string> m_user;
};

}  // namespace spelling
