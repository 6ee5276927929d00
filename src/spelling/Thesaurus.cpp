/*
 * Reads the packed synonym file one 1024-byte block at a time and keeps only the last unpacked
 * block and its key. OpenFile loads block 0, whose keys let FindEntry start near the word's prefix
 * and walk forward. FindNext scans every block from the first and keeps its block and offset
 * between calls while m_continue is set. Both cut an entry out of block text with EntryAround, and
 * FindEntry's clearing of m_continue makes the next FindNext start over.
 */
#include "spelling/Capitals.h"
#include "spelling/Thesaurus.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "kit/Trace.h"
#include "spelling/DataFileLocation.h"
#include "spelling/ThesaurusFormat.h"

namespace spelling {

namespace {

// The first two characters as a two-character string (a missing one counts as NUL).
int ComparePrefix(const unsigned char* key, std::string_view word) {
  // Example: key "CE" against "CAT" gives 1, key "BO" gives -1; key "CA" against the one-letter
  // word "C" gives 1, its 'A' against the word's NUL.
  for (std::size_t i = 0; i < 2; ++i) {
    unsigned char w = i < word.size() ? static_cast<unsigned char>(word[i]) : 0;
    if (key[i] != w) return key[i] < w ? -1 : 1;
    if (w == 0) break;
  }
  return 0;
}

std::string EntryAround(const std::string& text, std::size_t entryStart, std::size_t& entryEnd) {
  // The result starts one past the dot, so it holds no dot; the last entry of a block ends at the
  // end of the text, and entryEnd reports where the entry stopped.
  entryEnd = text.find('.', entryStart + 1);
  if (entryEnd == std::string::npos) entryEnd = text.size();
  return text.substr(entryStart + 1, entryEnd - entryStart - 1);
}

}  // namespace

int Thesaurus::Open(const std::string& startupDirectory) {
  std::string path = FindDataFile(kThesaurusFile, startupDirectory);
  return path.empty() ? -1 : OpenFile(path);
}

int Thesaurus::OpenFile(const std::string& path) {
  Close();
  m_file.open(path, std::ios::binary);
  if (!m_file) return -1;
  m_file.read(reinterpret_cast<char*>(m_index), sizeof m_index);
  if (m_file.gcount() != static_cast<std::streamsize>(sizeof m_index))
    TraceLine("\n%s", std::strerror(errno ? errno : EIO));  // the index is then read as empty
  // A short read leaves failbit and eofbit set, and the seek and tellg below would fail without
  // clearing them.
  m_file.clear();
  m_file.seekg(0, std::ios::end);
  // A partial block at the end of the file is not counted, so Block never reads one.
  m_blockCount = static_cast<std::size_t>(m_file.tellg()) / kThesaurusBlockSize;
  return 0;
}

void Thesaurus::Close() {
  if (m_file.is_open()) m_file.close();
  m_file.clear();
  std::memset(m_index, 0, sizeof m_index);
  m_blockCount = 0;
  m_cachedBlock = 0;
  m_continue = false;
  m_aborted = false;
}

const std::string* Thesaurus::Block(std::size_t number) {
  // Block 0 is the index, and 0 also marks an empty cache, so it is refused like a number past the
  // end.
  if (number == 0 || number >= m_blockCount) return nullptr;
  if (m_cachedBlock != number) {
    unsigned char block[kThesaurusBlockSize] = {};
    m_file.clear();
    m_file.seekg(static_cast<std::streamoff>(number * kThesaurusBlockSize));
    m_file.read(reinterpret_cast<char*>(block), sizeof block);
    // A failed read returns null and leaves the cached number, text and key as they were.
    if (m_file.gcount() != static_cast<std::streamsize>(sizeof block)) return nullptr;
    m_cachedText = UnpackThesaurusBlock(block);
    m_cachedKey[0] = block[0];
    m_cachedKey[1] = block[1];
    m_cachedBlock = number;
  }
  return &m_cachedText;
}

std::optional<std::string> Thesaurus::FindEntry(std::string_view word) {
  m_continue = false;
  if (!IsOpen() || word.empty()) return std::nullopt;
  const std::string upper = UpperCase(word);
  const std::string key = "." + upper;
  std::size_t start = 0;
  // Example: keys "AA", "BO", "CE" and the word "CAT" give start 2, so the search begins in block
  // 2, whose first entry starts with "BO".
  while (start < kThesaurusIndexKeys) {
    const unsigned char* indexKey = m_index + kThesaurusIndexOffset + 2 * start;
    if (indexKey[0] == 0 || ComparePrefix(indexKey, upper) >= 0) break;
    ++start;
  }
  // Key i names block i + 1, so the prefix can begin no later than in block i; block 0 is the index.
  for (std::size_t number = std::max<std::size_t>(start, 1);; ++number) {
    const std::string* text = Block(number);
    // Headwords ascend, so once a block's first entry sorts after the prefix no later block can
    // hold the word.
    if (!text || ComparePrefix(m_cachedKey, upper) > 0) return std::nullopt;
    // The leading dot only matches at the start of a headword, so "CAT" also finds ".CATS".
    std::size_t found = text->find(key);
    if (found != std::string::npos) {
      std::size_t end;
      return EntryAround(*text, found, end);
    }
  }
}

std::optional<std::string> Thesaurus::FindNext(std::string_view word, const std::function<bool()>& abortRequested) {
  m_aborted = false;
  if (!IsOpen() || word.empty()) return std::nullopt;
  const std::string upper = UpperCase(word);
  const std::string inList = "," + upper;
  const std::string asHeadword = "." + upper;
  if (!m_continue) {
    m_nextBlock = 1;
    m_nextOffset = 0;
  }
  for (;;) {
    // Asked before every block read, the first one included.
    if (abortRequested && abortRequested()) {
      m_aborted = true;
      return std::nullopt;
    }
    const std::string* text = Block(m_nextBlock);
    // Past the last block m_continue stays set, so later calls return nothing until FindEntry
    // clears it.
    if (!text) return std::nullopt;
    // Whichever key comes first, so that no entry of the block is passed over.
    std::size_t found = std::min(text->find(inList, m_nextOffset), text->find(asHeadword, m_nextOffset));
    if (found != std::string::npos) {
      // A synonym match is traced back to its entry's dot, so the whole entry is returned.
      std::size_t entryStart = (*text)[found] == '.' ? found : text->rfind('.', found);
      if (entryStart == std::string::npos) entryStart = 0;
      std::size_t end;
      std::string entry = EntryAround(*text, entryStart, end);
      // Resuming at the next entry's dot returns an entry with several matching synonyms only
      // once.
      m_nextOffset = end;
      m_continue = true;
      return entry;
    }
    ++m_nextBlock;
    m_nextOffset = 0;
  }
}

std::vector<std::string> SplitEntry(std::string_view entry) {
  std::vector<std::string> items;
  std::size_t from = 0;
  // Using <= keeps a trailing empty item: "HOT,WARM," gives "HOT", "WARM" and "", and an empty
  // entry gives one empty item.
  while (from <= entry.size()) {
    std::size_t comma = entry.find(',', from);
    if (comma == std::string_view::npos) comma = entry.size();
    items.emplace_back(entry.substr(from, comma - from));
    from = comma + 1;
  }
  return items;
}

}  // namespace spelling
