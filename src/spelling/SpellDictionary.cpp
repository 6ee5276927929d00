#include "spelling/SpellDictionary.h"

#include <algorithm>
#include <cstdint>

#include "kit/AtomicFile.h"
#include "spelling/DataFileLocation.h"
#include "spelling/WordListFormat.h"
#include "store/TextLines.h"

namespace spelling {

namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Longer words than this cannot be in a sound list; a damaged stream is cut off there.
constexpr std::size_t kMaxStoredWord = 64;

}  // namespace

std::string ShapeWord(std::string_view word) {
  std::size_t end = 0;
  bool hasLetter = false;
  while (end < word.size() && (IsUpper(word[end]) || word[end] == '\'' || (word[end] >= '0' && word[end] <= '9'))) {
    hasLetter |= IsUpper(word[end]);
    ++end;
  }
  if (!hasLetter || !IsUpper(word[0]) || (end > 1 && !IsUpper(word[1]))) return {};
  return std::string(word.substr(0, std::min(end, kMaxWordLength)));
}

int SuggestionScore(std::string_view listWord, std::string_view typed) {
  auto ending = [](std::string_view w) { return w.size() <= 2 ? std::string_view("SS") : w.substr(w.size() - 2); };
  if (ending(listWord) != ending(typed)) return 0;
  int score = 0;
  for (char l : listWord)
    for (char t : typed) score += l == t;
  for (std::size_t k = 0; k < listWord.size() && k < typed.size(); ++k) score += listWord[k] == typed[k];
  return score;
}

int SpellDictionary::Open(const std::string& startupDirectory) {
  std::string path = FindDataFile(kMainWordListFile, startupDirectory);
  return path.empty() ? -1 : OpenFile(path);
}

int SpellDictionary::OpenFile(const std::string& mainListPath) {
  Close();
  std::string content;
  if (!kit::ReadWholeFile(mainListPath, content) || content.size() < kStreamOffset) return -1;
  m_main = std::move(content);
  m_codeCount = (m_main.size() - kStreamOffset) * 8 / 6;
  m_prefixWords.assign(kPrefixCount, {});
  m_prefixDecoded.assign(kPrefixCount, false);
  m_userPath = store::ReplaceFileName(mainListPath, kUserWordListFile);
  std::string user;
  if (kit::ReadWholeFile(m_userPath, user)) {
    std::size_t from = 0;
    while (from < user.size()) {
      std::size_t end = user.find('\n', from);
      if (end == std::string::npos) end = user.size();
      std::string line = user.substr(from, end - from);
      line = line.substr(0, line.find_first_of(std::string_view("\r\0", 2)));
      for (auto& c : line)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!line.empty()) m_user.push_back(std::move(line));
      from = end + 1;
    }
    // The look-ups stop at the first greater word: a list edited by hand or copied together from
    // two is put in order here, as the main list is when damaged.
    if (!std::is_sorted(m_user.begin(), m_user.end())) std::sort(m_user.begin(), m_user.end());
  }
  return 0;
}

void SpellDictionary::Close() {
  m_main.clear();
  m_codeCount = 0;
  m_prefixWords.clear();
  m_prefixDecoded.clear();
  m_userPath.clear();
  m_user.clear();
}

unsigned SpellDictionary::CodeAt(std::size_t index) const {
  std::size_t bit = index * 6;
  std::size_t byte = kStreamOffset + bit / 8;
  unsigned window = static_cast<unsigned char>(m_main[byte]) << 8;
  if (byte + 1 < m_main.size()) window |= static_cast<unsigned char>(m_main[byte + 1]);
  return (window >> (10 - bit % 8)) & 63;
}

std::uint32_t SpellDictionary::TableEntry(std::size_t offset) const {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(m_main[offset + i]);
  return value;
}

// Decoding a prefix walks its part of the stream once; a check run then looks words up in memory.
// Tables and stream are bounded, so a damaged file yields fewer words instead of a read past its end.
const std::vector<std::string>& SpellDictionary::WordsOfPrefix(std::string_view shaped) const {
  const std::size_t prefix = PrefixIndex(shaped);
  if (m_prefixDecoded[prefix]) return m_prefixWords[prefix];
  m_prefixDecoded[prefix] = true;
  auto& words = m_prefixWords[prefix];
  std::size_t cursor = TableEntry(prefix * 4);
  std::uint32_t upTo = TableEntry(kCountTableOffset + prefix * 4);
  std::uint32_t before = prefix == 0 ? 0 : TableEntry(kCountTableOffset + (prefix - 1) * 4);
  std::uint32_t count = upTo > before ? upTo - before : 0;
  std::string word;
  for (std::uint32_t n = 0; n < count && cursor < m_codeCount; ++n) {
    // The previous word is forgotten at the start of every prefix, so its first word is whole.
    std::string previous = std::move(word);
    word.clear();
    if (CodeAt(cursor) == kCompressed && cursor + 1 < m_codeCount && CodeAt(cursor + 1) < 26) {
      word = previous.substr(0, std::min<std::size_t>(CodeAt(cursor + 1), previous.size()));
      cursor += 2;
    }
    for (; cursor < m_codeCount; ++cursor) {
      unsigned code = CodeAt(cursor);
      if (code == kEndOfWord) break;
      if (word.size() < kMaxStoredWord)
        word += code < 26 ? static_cast<char>('A' + code) : code == kApostrophe ? '\'' : code == kCompressed ? '#' : '?';
    }
    ++cursor;
    words.push_back(word);
  }
  // Only a damaged list holds words of another prefix here or is out of order; leaving those out
  // and sorting the rest keeps look-ups and suggestions sound.
  const char first = static_cast<char>('A' + prefix / 26), second = static_cast<char>('A' + prefix % 26);
  std::erase_if(words, [&](const std::string& w) { return w.size() < 2 || w[0] != first || w[1] != second; });
  if (!std::is_sorted(words.begin(), words.end())) std::sort(words.begin(), words.end());
  return words;
}

bool SpellDictionary::IsMisspelled(std::string_view word) const {
  std::string shaped = ShapeWord(word);
  if (shaped.size() <= 2 || !IsOpen()) return false;
  // The stored words ascend, so a binary search stands for reading up to the first greater one.
  const auto& words = WordsOfPrefix(shaped);
  if (std::binary_search(words.begin(), words.end(), shaped)) return false;
  for (const auto& line : m_user) {
    if (line == shaped) return false;
    if (line > shaped) break;
  }
  return true;
}

Suggestions SpellDictionary::Suggest(std::string_view word) const {
  Suggestions table;
  std::string shaped = ShapeWord(word);
  if (shaped.size() < 3) return table;
  for (const auto& listed : WordsOfPrefix(shaped)) {
    int score = SuggestionScore(listed, shaped);
    for (std::size_t slot = 0; slot < Suggestions::kSlots; ++slot) {
      if (table.scores[slot] < score) {
        table.words[slot] = listed;
        table.scores[slot] = score;
        break;
      }
    }
  }
  return table;
}

int SpellDictionary::AddWord(std::string_view word) {
  std::string shaped = ShapeWord(word);
  if (shaped.empty() || m_userPath.empty()) return -1;
  auto place = std::find_if(m_user.begin(), m_user.end(), [&](const std::string& line) { return line >= shaped; });
  if (place != m_user.end() && *place == shaped) return 0;
  std::vector<std::string> updated = m_user;
  updated.insert(updated.begin() + (place - m_user.begin()), shaped);
  std::string content;
  for (const auto& line : updated) content += line + '\n';
  // Written beside the list and renamed over it: a failure or crash leaves the old list whole.
  if (kit::WriteFileAtomically(m_userPath, content) != 0) return -1;
  m_user = std::move(updated);
  return 0;
}

}  // namespace spelling
