/*
 * Keeps the address groups in a list under a recursive lock and moves them to and from the group
 * file. Load reads the whole file into a private vector first, then locks once to clear and fill
 * the list. Save builds the file text under the lock and writes it after releasing it.
 */
#include "addressing/AddressGroupManager.h"

#include <fstream>
#include <vector>

#include "addressing/DataFileText.h"
#include "kit/AtomicFile.h"
#include "store/AsciiCase.h"
#include "store/TextLines.h"

namespace addressing {

int AddressGroupManager::Load(const std::string& fileName, ClearFirst clear) {
  std::vector<std::unique_ptr<AddressGroup>> read;
  std::ifstream in(fileName, std::ios::binary);
  bool opened = in.is_open();
  if (opened) {
    std::string line;
    AddressGroup* current = nullptr;
    // Order numbers restart at 0 for each group and step by 10, so members read as 0, 10, 20 keep
    // their file order.
    std::int32_t order = 0;
    while (store::ReadFullLine(in, line) == 0) {
      store::TrimTrailing(line);
      if (line.empty()) continue;
      switch (line.front()) {
        case '!':
          read.push_back(std::make_unique<AddressGroup>(std::string_view(line).substr(1)));
          current = read.back().get();
          order = 0;
          break;
        case '#': {
          // The block is read even without a group, so that its lines are not taken for members.
          std::string description = ReadCountedBlock(in, BlockCount(line));
          if (current) current->SetDescription(description);
          break;
        }
        case '+':
        case '-':
          // Members before the first group line have no group to belong to.
          if (current) {
            current->InsertMember(std::make_unique<AddressGroupEntry>(AddressGroupEntry::FromLine(line, order)));
            order += 10;
          }
          break;
        // Lines starting with any other character are ignored.
        default:
          break;
      }
    }
  }
  auto lock = Lock();
  if (clear == ClearFirst::Yes) m_groups.Clear();
  for (auto& group : read) m_groups.Add(std::move(group));
  return opened ? 0 : -1;
}

int AddressGroupManager::Save(const std::string& fileName, int* error) const {
  std::string content;
  {
    auto lock = Lock();
    // Each group is written as its group line, then its description block when it is not empty,
    // then its members in order-number order. Order numbers are not stored; Load renumbers them
    // from 0 in steps of 10.
    for (const AddressGroup& group : m_groups) {
      content += group.GroupLine();
      content += "\r\n";
      AppendCountedBlock(content, '#', group.Description());
      for (const AddressGroupEntry& member : group) {
        content += member.MemberLine();
        content += "\r\n";
      }
    }
  }
  BackUpDataFile(fileName);
  int failed = kit::WriteFileAtomically(fileName, content);
  if (error) *error = failed;
  return failed == 0 ? 0 : -1;
}

// Only the first match is returned, so of two groups whose tags differ only in letter case, the
// later one is never found by tag.
AddressGroup* AddressGroupManager::FindByTag(std::string_view tag) const {
  auto lock = Lock();
  return m_groups.FindIf([tag](const AddressGroup& g) { return store::EqualsIgnoringCase(g.Tag(), tag); });
}

AddressGroup* AddressGroupManager::FindByToLine(std::string_view toLine) const {
  auto lock = Lock();
  return m_groups.FindIf([toLine](const AddressGroup& g) { return store::EqualsIgnoringCase(g.ToLine(), toLine); });
}

void AddressGroupManager::ClearExpansionMarks() {
  auto lock = Lock();
  for (AddressGroup& group : m_groups) group.SetExpansionMark(false);
}

// New groups go to the end of the list with no sorting, so their order is kept across a save and
// load.
AddressGroup* AddressGroupManager::Append(std::unique_ptr<AddressGroup> group) {
  auto lock = Lock();
  return m_groups.Add(std::move(group));
}

std::unique_ptr<AddressGroup> AddressGroupManager::Remove(const AddressGroup* group) {
  auto lock = Lock();
  return m_groups.Remove(group);
}

std::size_t AddressGroupManager::Count() const {
  auto lock = Lock();
  return m_groups.Count();
}

}  // namespace addressing
