/*
 * Keeps the address book's entries in a name-ordered map under a recursive lock, and moves them to
 * and from the data file. Load parses the file into a private vector without the lock, then locks
 * once to clear and fill the map. Save copies the entries into one string under the lock and
 * writes the file after releasing it. Each other method locks only for its own call; because the
 * mutex is recursive, a caller already holding Lock() can still call them.
 */
#include "addressing/AddressBook.h"

#include <fstream>
#include <vector>

#include "addressing/DataFileText.h"
#include "kit/AtomicFile.h"
#include "store/AsciiCase.h"
#include "store/TextLines.h"

namespace addressing {
namespace {

constexpr char kNotesLead = '\x01';

// Orders by ASCII-lowercased bytes, then by length. "anna" and "Annabel" agree over four
// characters, so the shorter "anna" comes first (-1); "Bob" and "bob" give 0.
int CompareFullNames(const MailAddress& a, const MailAddress& b) {
  const std::string& x = a.FullName();
  const std::string& y = b.FullName();
  std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto cx = static_cast<unsigned char>(store::AsciiLower(x[i]));
    auto cy = static_cast<unsigned char>(store::AsciiLower(y[i]));
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

}  // namespace

AddressBook::AddressBook() : m_entries(CompareFullNames) {}

int AddressBook::Load(const std::string& fileName, ClearFirst clear) {
  // Read outside the lock; the send thread only waits for the entries to be swapped in.
  std::vector<std::unique_ptr<MailAddress>> read;
  std::ifstream in(fileName, std::ios::binary);
  bool opened = in.is_open();
  if (opened) {
    std::string line;
    MailAddress* last = nullptr;
    while (store::ReadFullLine(in, line) == 0) {
      store::TrimTrailing(line);
      if (line.empty()) continue;
      // A line starting with the notes lead is the header of a counted block, and its lines are
      // consumed here so they are never taken for entries.
      if (line.front() == kNotesLead) {
        std::string notes = ReadCountedBlock(in, BlockCount(line));
        // Notes with no entry before them belong to nobody.
        if (!notes.empty() && last) last->SetNotes(notes);
        continue;
      }
      read.push_back(std::make_unique<MailAddress>(line));
      last = read.back().get();
    }
  }
  auto lock = Lock();
  if (clear == ClearFirst::Yes) m_entries.Clear();
  for (auto& entry : read) m_entries.Add(std::move(entry));
  return opened ? 0 : -1;
}

int AddressBook::Save(const std::string& fileName, int* error) const {
  std::string content;
  {
    auto lock = Lock();
    // Each entry becomes its line and, only when its notes are not empty, a notes block; Load
    // reattaches that block to the entry line before it.
    for (const MailAddress& entry : m_entries) {
      content += entry.EntryLine();
      content += "\r\n";
      AppendCountedBlock(content, kNotesLead, entry.Notes());
    }
  }
  // The lock is already released here, so other threads are not held up while the backup and the
  // file are written.
  BackUpDataFile(fileName);
  int failed = kit::WriteFileAtomically(fileName, content);
  if (error) *error = failed;
  return failed == 0 ? 0 : -1;
}

MailAddress* AddressBook::FindByAlias(std::string_view alias) const {
  auto lock = Lock();
  return m_entries.FindIf([alias](const MailAddress& e) { return store::EqualsIgnoringCase(e.Alias(), alias); });
}

void AddressBook::ClearExpansionMarks() {
  auto lock = Lock();
  for (MailAddress& entry : m_entries) entry.SetExpansionMark(false);
}

MailAddress* AddressBook::Insert(std::unique_ptr<MailAddress> entry) {
  auto lock = Lock();
  return m_entries.Add(std::move(entry));
}

std::unique_ptr<MailAddress> AddressBook::Remove(const MailAddress* entry) {
  auto lock = Lock();
  return m_entries.Remove(entry);
}

void AddressBook::Reposition(const MailAddress* entry) {
  auto lock = Lock();
  m_entries.Reposition(entry);
}

std::size_t AddressBook::Count() const {
  auto lock = Lock();
  return m_entries.Count();
}

MailAddress* AddressBook::At(std::size_t index) const {
  auto lock = Lock();
  return m_entries.At(index);
}

}  // namespace addressing
