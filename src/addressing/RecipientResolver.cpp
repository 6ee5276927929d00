#include "addressing/RecipientResolver.h"

#include <algorithm>
#include <sys/stat.h>

#include "addressing/AddressBook.h"
#include "addressing/AddressGroupManager.h"
#include "kit/AtomicFile.h"
#include "kit/ObjectRegistry.h"
#include "store/AsciiCase.h"
#include "store/Problem.h"
#include "store/TextLines.h"

namespace addressing {
namespace {

std::string WorkingCopy(std::string_view text) { return std::string(text.substr(0, kMaxExpansionText)); }

void TrimAllTrailing(std::string& text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
}

}  // namespace

bool IsListFileName(std::string_view path) {
  constexpr std::string_view kExtension = ".lst";
  return path.size() > kExtension.size() &&
         store::EqualsIgnoringCase(path.substr(path.size() - kExtension.size()), kExtension) &&
         path[path.size() - kExtension.size() - 1] != '/';
}

RecipientResolver::RecipientResolver(AddressBook* book, AddressGroupManager* groups, ProgressSink progress)
    : m_book(book), m_groups(groups), m_progress(std::move(progress)) {}

void RecipientResolver::ResolveRecipients(std::string_view text, const RecipientSink& sink) {
  // Each level of aliases, groups and list files is a level of recursion here: a chain of thousands,
  // made by hand or by a tool, would overflow the thread's stack.
  if (m_depth >= kMaxExpansionDepth) {
    if (!m_tooDeepReported)
      store::ShowProblem("~Recipients nested more than %d levels deep were not expanded: %.*s", kMaxExpansionDepth,
                         static_cast<int>(std::min<std::size_t>(text.size(), 40)), text.data());
    m_tooDeepReported = true;
    return;
  }
  ++m_depth;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{m_depth};
  while (!text.empty()) {
    auto comma = text.find(',');
    ResolveToken(text.substr(0, comma), sink);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
}

void RecipientResolver::ResolveToken(std::string_view token, const RecipientSink& sink) {
  if (token.empty()) return;
  if (token.front() == '\\') {
    sink(std::string(token.substr(1)));
    return;
  }
  if (token.front() == '$') {
    ResolveListFile(std::string(token.substr(1)), sink);
    return;
  }
  if (ResolveGroup(token, sink)) return;
  if (ResolveAlias(token, sink)) return;
  sink(std::string(token));
}

void RecipientResolver::ResolveListFile(const std::string& path, const RecipientSink& sink) {
  // Only regular files: a FIFO or device would block the send thread or never end.
  struct stat st{};
  if (!IsListFileName(path) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::pair<dev_t, ino_t> identity{st.st_dev, st.st_ino};
  if (std::find(m_openListFiles.begin(), m_openListFiles.end(), identity) != m_openListFiles.end()) return;
  std::string content;
  if (!kit::ReadWholeFile(path, content)) return;

  m_openListFiles.push_back(identity);
  std::string line;
  for (std::size_t pos = 0; pos != std::string::npos;) {
    // An over-long line is cut and the rest of it skipped, never read as a line of its own.
    pos = store::CopyTextLine(line, kMaxExpansionText, content, pos);
    if (pos == std::string::npos) break;
    TrimAllTrailing(line);
    if (line.empty()) continue;
    ShowProgress(line);
    ResolveRecipients(line, sink);
  }
  m_openListFiles.pop_back();
}

bool RecipientResolver::ResolveGroup(std::string_view token, const RecipientSink& sink) {
  if (!m_groups) return false;
  // Copy what is needed under the lock, then resolve without it: the sink talks to the SMTP server,
  // and the window thread must not wait for that.
  std::vector<std::string> members;
  {
    auto lock = m_groups->Lock();
    AddressGroup* group = m_groups->FindByToLine(token);
    if (!group) group = m_groups->FindByTag(token);
    if (!group) return false;
    if (group->ExpansionMark()) return true;
    group->SetExpansionMark(true);
    for (const AddressGroupEntry& member : *group)
      if (member.Enabled()) members.push_back(WorkingCopy(member.Text()));
  }
  for (const std::string& member : members) {
    ShowProgress(member);
    ResolveRecipients(member, sink);
  }
  return true;
}

bool RecipientResolver::ResolveAlias(std::string_view token, const RecipientSink& sink) {
  if (!m_book) return false;
  std::string address;
  {
    auto lock = m_book->Lock();
    MailAddress* entry = m_book->FindByAlias(token);
    if (!entry) return false;
    if (entry->ExpansionMark()) return true;
    entry->SetExpansionMark(true);
    address = WorkingCopy(entry->Address());
  }
  ShowProgress(address);
  ResolveRecipients(address, sink);
  return true;
}

void RecipientResolver::ShowProgress(std::string_view text) const {
  if (!m_progress) return;
  std::string status = "To: ";
  status += text;
  status += " ...";
  m_progress(status);
}

void ResolveRecipients(std::string_view text, const RecipientSink& sink, const ProgressSink& progress) {
  auto& registry = kit::ObjectRegistry::Instance();
  RecipientResolver resolver(registry.GetObject<AddressBook>(kAddressBookObject),
                             registry.GetObject<AddressGroupManager>(kAddressGroupManagerObject), progress);
  resolver.ResolveRecipients(text, sink);
}

}  // namespace addressing
