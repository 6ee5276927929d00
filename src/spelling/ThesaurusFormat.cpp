/*
 * Converts synonym lists to the packed synonym file and unpacks its blocks. BuildThesaurus
 * upper-cases and merges entries by headword and drops what the file cannot carry. LayOut then
 * fills blocks greedily, and the synonym lists, then the longest headwords, are cut until the
 * blocks fit the index. PackBlock writes each block's 5-bit codes, which UnpackThesaurusBlock
 * reads back. ReadMythesEntries turns a MyThes text file into the input BuildThesaurus takes.
 */
#include "spelling/Capitals.h"
#include "spelling/ThesaurusFormat.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace spelling {

namespace {

bool Carriable(std::string_view item) {
  if (item.empty()) return false;
  // Commas and dots are refused because the file uses them to separate synonyms and to start
  // entries.
  return std::all_of(item.begin(), item.end(), [](char c) { return (c >= 'A' && c <= 'Z') || c == '-' || c == ' '; });
}

bool IsHeadword(std::string_view word) {
  // The first two characters become the block and index key, so they must be letters; Carriable
  // alone also passes '-' and space.
  return Carriable(word) && word.size() >= 2 && std::isupper(static_cast<unsigned char>(word[0])) &&
         std::isupper(static_cast<unsigned char>(word[1]));
}

constexpr std::size_t kMinSynonymsKept = 4;
constexpr std::string_view kSimilarTerm = " (similar term)";

std::string EntryText(const ThesaurusEntry& entry, std::size_t maxSynonyms) {
  std::string text = "." + entry.headword;
  for (std::size_t i = 0; i < entry.synonyms.size() && i < maxSynonyms; ++i) {
    // Stops at the first synonym that would overflow rather than trying shorter ones later, so the
    // kept synonyms are a leading run of the list.
    if (text.size() + 1 + entry.synonyms[i].size() > kThesaurusBlockChars) break;
    text += "," + entry.synonyms[i];
  }
  return text;
}

// Entry texts laid into blocks, never splitting one.
std::vector<std::string> LayOut(const std::vector<ThesaurusEntry>& entries, std::size_t maxSynonyms) {
  std::vector<std::string> blocks;
  std::string current;
  for (const auto& entry : entries) {
    std::string text = EntryText(entry, maxSynonyms);
    // Entries are never split, so a block may end with unused room; a text is never longer than a
    // block, so an empty current never becomes a block.
    if (current.size() + text.size() > kThesaurusBlockChars) {
      blocks.push_back(std::move(current));
      current.clear();
    }
    current += text;
  }
  if (!current.empty()) blocks.push_back(std::move(current));
  return blocks;
}

void PackBlock(const std::string& text, unsigned char* block) {
  // text[0] is the entry's dot, so the key bytes get its headword's first two letters.
  block[0] = static_cast<unsigned char>(text[1]);
  block[1] = static_cast<unsigned char>(text[2]);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Searching from position 1 keeps code 0 for the end of the text.
    unsigned code = static_cast<unsigned>(kThesaurusAlphabet.find(text[i], 1));
    std::size_t bit = 5 * i;
    std::size_t byte = kThesaurusPackedOffset + bit / 8;
    unsigned value = code << (bit % 8);
    // Bits are ORed in, so the block must arrive zeroed, and positions left over stay 0 and end
    // the text. Example: character 3 starts at bit 15, in byte 6 with shift 7, so its lowest bit
    // lands in byte 6 and the other four in byte 7.
    block[byte] = static_cast<unsigned char>(block[byte] | (value & 0xFF));
    // The last of 1630 characters starts at bit 8145, in byte 1023, so the guard keeps it out of
    // the next block.
    if (byte + 1 < kThesaurusBlockSize) block[byte + 1] = static_cast<unsigned char>(block[byte + 1] | (value >> 8));
  }
}

}  // namespace

std::string UnpackThesaurusBlock(const unsigned char* block) {
  std::string text;
  for (std::size_t i = 0; i < kThesaurusBlockChars; ++i) {
    std::size_t bit = 5 * i;
    std::size_t byte = kThesaurusPackedOffset + bit / 8;
    // The last character sits wholly in the block's last byte; nothing past the block is read.
    unsigned window = block[byte];
    if (byte + 1 < kThesaurusBlockSize) window |= static_cast<unsigned>(block[byte + 1]) << 8;
    unsigned code = (window >> (bit % 8)) & 0x1F;
    // A block holding exactly 1630 characters has no end code and stops at the loop limit.
    if (code == 0) break;
    text += kThesaurusAlphabet[code];
  }
  return text;
}

std::string BuildThesaurus(std::vector<ThesaurusEntry> input) {
  // The map merges repeated headwords and yields them in ascending order, which FindEntry's stop
  // at a greater block key relies on.
  std::map<std::string, std::vector<std::string>> merged;
  for (auto& entry : input) {
    std::string headword = UpperCase(entry.headword);
    if (!IsHeadword(headword)) continue;
    auto& synonyms = merged[headword];
    for (const auto& synonym : entry.synonyms) {
      std::string item = UpperCase(synonym);
      // Synonyms keep the order they are first seen in; repeats and the headword itself are
      // dropped.
      if (Carriable(item) && item != headword && std::find(synonyms.begin(), synonyms.end(), item) == synonyms.end())
        synonyms.push_back(item);
    }
  }
  std::vector<ThesaurusEntry> entries;
  std::size_t longest = 0;
  for (auto& [headword, synonyms] : merged) {
    // An entry never spans blocks: a synonym that cannot share one with its headword is left out,
    // and so is a headword that no synonym fits beside.
    const std::size_t headwordLength = headword.size();
    // The two 1s count the entry's dot and the comma before the synonym.
    std::erase_if(synonyms,
                  [&](const std::string& s) { return 1 + headwordLength + 1 + s.size() > kThesaurusBlockChars; });
    if (synonyms.empty()) continue;
    longest = std::max(longest, synonyms.size());
    entries.push_back({headword, std::move(synonyms)});
  }
  std::vector<std::string> blocks = LayOut(entries, longest);
  while (blocks.size() > kThesaurusIndexKeys && longest > kMinSynonymsKept) {
    // Example: a cap of 40 goes 30, 22, 16, 12, 9, 6, 5, 4, and the loop ends at 4.
    longest = std::max(kMinSynonymsKept, longest > 8 ? longest * 3 / 4 : longest - 1);
    blocks = LayOut(entries, longest);
  }
  // Still too much: leave out some of the longest headwords, which are the rarest words, so that the common
  // ones stay across the whole alphabet.
  while (blocks.size() > kThesaurusIndexKeys) {
    std::size_t longestHeadword = 0;
    for (const auto& entry : entries) longestHeadword = std::max(longestHeadword, entry.headword.size());
    // Every other one at a time, so the cut stays small and spread over the alphabet.
    bool drop = true;
    std::erase_if(entries, [&](const ThesaurusEntry& entry) {
      if (entry.headword.size() != longestHeadword) return false;
      drop = !drop;
      // The first entry of the longest length is dropped, then every second one after it, so a
      // lone one is dropped and the next round moves to a shorter length.
      return !drop;
    });
    blocks = LayOut(entries, longest);
  }

  // Block 0 gets the banner at its start and the index at byte 128; 447 keys end at byte 1021, and
  // unused keys stay NUL to end the index. With no entries the file is only block 0.
  std::string file((blocks.size() + 1) * kThesaurusBlockSize, '\0');
  std::string banner = "Ostrail synonym file\n";
  std::copy(banner.begin(), banner.end(), file.begin());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    file[kThesaurusIndexOffset + 2 * i] = blocks[i][1];
    file[kThesaurusIndexOffset + 2 * i + 1] = blocks[i][2];
    PackBlock(blocks[i], reinterpret_cast<unsigned char*>(file.data()) + (i + 1) * kThesaurusBlockSize);
  }
  return file;
}

std::vector<ThesaurusEntry> ReadMythesEntries(std::istream& in) {
  std::vector<ThesaurusEntry> entries;
  std::string line;
  std::getline(in, line);  // the character set
  while (std::getline(in, line)) {
    auto bar = line.find('|');
    if (bar == std::string::npos) continue;
    ThesaurusEntry entry{line.substr(0, bar), {}};
    std::vector<std::string> similar;
    // A count that does not parse gives 0, so no sense lines are taken and the next line is read
    // as a headword line.
    long senses = std::strtol(line.c_str() + bar + 1, nullptr, 10);
    for (long s = 0; s < senses && std::getline(in, line); ++s) {
      // Example: "(adj)|hot|warm (similar term)|cold (antonym)" keeps "hot", adds "warm" to the
      // similar terms and drops "cold (antonym)".
      std::size_t from = line.find('|');  // after the part of speech
      while (from != std::string::npos) {
        std::size_t next = line.find('|', from + 1);
        std::string item = line.substr(from + 1, next == std::string::npos ? std::string::npos : next - from - 1);
        if (item.ends_with(kSimilarTerm))
          similar.push_back(item.substr(0, item.size() - kSimilarTerm.size()));
        else if (!item.empty() && item.find('(') == std::string::npos)
          entry.synonyms.push_back(item);
        from = next;
      }
    }
    // Similar terms are how adjectives list their synonyms; they come after the plain ones.
    entry.synonyms.insert(entry.synonyms.end(), similar.begin(), similar.end());
    // Headwords are kept as written; BuildThesaurus upper-cases and merges them.
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace spelling
