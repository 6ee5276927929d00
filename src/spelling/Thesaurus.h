#pragma once
// Look-ups in the synonym file. The file is open for one look-up command; "more" searches continue
// after the last entry found until a new first look-up starts over.
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spelling {

class Thesaurus {
 public:
  // Finds and opens the synonym file. Returns 0, or -1 when none can be opened.
  int Open(const std::string& startupDirectory);
  int OpenFile(const std::string& path);
  void Close();
  bool IsOpen() const { return m_file.is_open(); }

  // The first entry whose headword begins with the word ("HEADWORD,SYNONYM,..."); clears the
  // continue flag.
  std::optional<std::string> FindEntry(std::string_view word);

  // The next entry, anywhere in the file, whose headword or a synonym begins with the word; after a
  // success the following call goes on after it. `abortRequested` is asked between blocks.
  std::optional<std::string> FindNext(std::string_view word, const std::function<bool()>& abortRequested = {});

  bool Aborted() const { return m_aborted; }

 private:
  const std::string* Block(std::size_t number);  // unpacked text; null past the end of the file

  std::ifstream m_file;
  unsigned char m_index[1024] = {};
  std::size_t m_blockCount = 0;
  std::size_t m_cachedBlock = 0;  // 0: nothing cached
  std::string m_cachedText;
  unsigned char m_cachedKey[2] = {};
  bool m_continue = false;
  std::size_t m_nextBlock = 1;
  std::size_t m_nextOffset = 0;
  bool m_aborted = false;
};

// An entry split at its commas: the headword first, then the synonyms.
std::vector<std::string> SplitEntry(std::string_view entry);

}  // namespace spelling
