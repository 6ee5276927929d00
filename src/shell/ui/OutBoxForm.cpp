#include "shell/ui/OutBoxForm.h"

#include <cstdio>

#include "compose/Composition.h"
#include "compose/ui/MessageWin.h"
#include "kit/ui/CellBox.h"
#include "shell/IndexRows.h"
#include "shell/ViewCommands.h"
#include "shell/WindowMessages.h"
#include "store/MailEntry.h"

namespace shell::ui {

OutBoxForm::OutBoxForm(QWidget* owner, std::string indexPath, Mode mode, const store::FolderEntry* folder)
    : BaseIndexForm(owner, mode == kOutbox ? "OutBox" : "FolderView", std::move(indexPath)),
      m_mode(mode),
      m_folder(folder) {
  m_box->Model()->SetColumnTitles(mode == kOutbox ? kOutboxColumnTitles : kFolderViewColumnTitles);
  m_box->SetColumnWidths({26, 120, 120, 60, 120});
  FitDateColumn();
  SetStatusAttributes(7, 8, 9);
  if (mode == kOutbox) m_outbox = this;
  FinishInitialisation();
}

OutBoxForm::~OutBoxForm() = default;

bool OutBoxForm::QueueForSending(const store::MailEntry& entry) {
  // Kept in the outbox once sent: only a message sent straight from its editor may go unsaved.
  return m_service &&
         m_service->Queue(store::MessagePath(m_path, entry), entry.fileName(), true, work::MailService::Release::No);
}

store::MailList* OutBoxForm::OutboxList() {
  if (m_mode != kOutbox || m_path.empty()) return nullptr;
  if (!m_list) LoadRows();
  return m_list.get();
}

void OutBoxForm::OutboxChanged() {
  m_box->Model()->Reload();
  ListChanged();
}

int OutBoxForm::UnsentCount() const {
  int n = 0;
  if (m_list)
    for (const auto& e : m_list->entries) n += e.status() != 'S';
  return n;
}

std::string OutBoxForm::RowText(const store::MailEntry& entry, int) const {
  return MessageRowText(entry, m_mode == kOutbox ? MessageView::Outbox : MessageView::Folder);
}

unsigned OutBoxForm::RebuildSelection() const {
  return m_mode == kOutbox ? store::kRebuildOutgoing : store::kRebuildOutgoing | store::kRebuildReceived;
}

// The outgoing-message window may change the entry as it opens; its row is redrawn and saved.
void OutBoxForm::EntryOpened(const store::MailEntry& entry) {
  Post(UM_ENTRYSENT, 0, 0, kit::MakePayload(entry.fileName()));
}

QWidget* OutBoxForm::OpenMessageWindow(const store::MailEntry& entry, int windowNumber) {
  return new compose::ui::OutMessageWin(this, entry, windowNumber, m_mode == kOutbox ? "OutBox" : "InBox");
}

void OutBoxForm::EntrySent(kit::PostedMessage& m) {
  auto* named = m.PayloadAs<std::string>();
  if (!named || !m_list) return ReloadList();
  const bool sent = m.mp1 == kEntrySentBySendThread;
  // The send thread names the message file by its path; a message queued from another user's
  // outbox (sent while that user logged out) has no entry here, whatever its name.
  const std::string name = sent ? named->substr(named->rfind('/') + 1) : *named;
  store::MailEntry* entry = store::FindMailEntry(*m_list, name);
  if (!entry || (sent && store::MessagePath(m_path, *entry) != *named)) return;
  // The send thread never touches this list: the entry it sent is marked here.
  if (sent) store::MarkSent(*entry);
  if (m.mp2 != 0) {
    // A message that was not to be kept once sent.
    store::RemoveMailEntry(*m_list, entry);
    m_box->Model()->Reload();
    ListChanged();
  } else {
    RowChanged(*entry);
  }
  store::SaveMailList(*m_list);
}

void OutBoxForm::QueueUnsent() {
  if (!m_list) LoadRows();
  bool queued = false;
  for (const auto& e : m_list->entries)
    if (e.status() != 'S') queued = QueueForSending(e) || queued;
  if (queued) m_service->RunSendPass();
}

void OutBoxForm::OnMessage(kit::PostedMessage& m) {
  switch (m.id) {
    case UM_QUEUEUNSENT:
      if (m_mode == kOutbox) QueueUnsent();
      return;
    case UM_FOLDERSTATUS: {
      char line[200];
      std::snprintf(line, sizeof line, "%s: %d messages", m_folder ? m_folder->description.c_str() : "", RowCount());
      if (onFolderStatus) onFolderStatus(line);
      return;
    }
    default:
      BaseIndexForm::OnMessage(m);
  }
}

void OutBoxForm::AddResendItem(QMenu& menu) { AddItem(menu, "~Resend", VC_RESEND); }

bool OutBoxForm::OnCommand(int command) {
  if (command != VC_RESEND) return BaseIndexForm::OnCommand(command);
  bool queued = false;
  for (int row : m_box->SelectedRows())
    if (const store::MailEntry* e = EntryAt(row)) queued = QueueForSending(*e) || queued;
  if (queued) m_service->RunSendPass();
  return true;
}

}  // namespace shell::ui
