#include "shell/ui/IndexForm.h"

#include <filesystem>
#include <memory>

#include "kit/ui/CellBox.h"
#include "shell/IndexRows.h"
#include "shell/WindowMessages.h"
#include "store/IndexLine.h"
#include "store/MailEntry.h"
#include "store/TextLines.h"
#include "work/MailService.h"

namespace shell::ui {

IndexForm::IndexForm(QWidget* owner, std::string indexPath)
    : BaseIndexForm(owner, "InBox", std::move(indexPath)) {
  m_box->Model()->SetColumnTitles(kInboxColumnTitles);
  m_box->SetColumnWidths({20, 120, 120, 60, 120});
  FitDateColumn();
  SetStatusAttributes(6, 7, 8);
  FinishInitialisation();
}

IndexForm::~IndexForm() = default;

bMutexSemaphore* IndexForm::RebuildLock() { return m_service ? &m_service->NetworkLock() : nullptr; }

std::string IndexForm::RowText(const store::MailEntry& entry, int row) const {
  return InboxRowText(entry, row < m_newArrivals);
}

void IndexForm::EntrySent(kit::PostedMessage& m) {
  m_newArrivals = int(std::max<std::intptr_t>(0, m.mp1));
  ReloadList();
}

void IndexForm::OnMessage(kit::PostedMessage& m) {
  if (m.id != UM_ADDINDEXENTRY) return BaseIndexForm::OnMessage(m);
  if (!m_list) LoadRows();
  // The retrieval thread hands over the entry it made for the new message (it never touches this
  // list itself); an index line is taken too. A line the index file itself would skip on reading is
  // not shown either.
  std::unique_ptr<store::MailEntry> entry;
  if (auto* made = m.PayloadAs<std::unique_ptr<store::MailEntry>>()) {
    if (*made && (*made)->lineText().size() >= store::kMinimumIndexLine) entry = std::move(*made);
  } else if (auto* line = m.PayloadAs<std::string>(); line && line->size() >= store::kMinimumIndexLine) {
    entry = store::ParseIndexLine(*line, long(m_list->entries.Count()) + 1);
  }
  if (!entry) return;
  // Posted by a check that began before a log-in or log-out: the file lies in the inbox the check
  // started with, which this view no longer shows.
  std::error_code ignored;
  if (m_path.empty() || !std::filesystem::exists(store::ReplaceFileName(m_path, entry->fileName()), ignored)) return;
  // Read already: the view loaded its index after the line was appended and before this post came.
  if (store::FindMailEntry(*m_list, entry->fileName())) return;
  m_list->entries.Add(std::move(entry));
  ++m_newArrivals;
  m_box->Model()->Reload();
  ListChanged();
}

}  // namespace shell::ui
