#include "shell/ui/IndexForm.h"

#include <filesystem>
#include <memory>

#include "addressing/FilterManager.h"
#include "kit/ui/CellBox.h"
#include "shell/IndexRows.h"
#include "shell/WindowMessages.h"
#include "store/IndexLine.h"
#include "store/MailEntry.h"
#include "store/TextLines.h"
#include "work/StatusPost.h"

namespace shell::ui {

IndexForm::IndexForm(QWidget* owner, std::string indexPath)
    : BaseIndexForm(owner, "InBox", std::move(indexPath)) {
  m_box->Model()->SetColumnTitles(kInboxColumnTitles);
  m_box->SetColumnWidths({20, 120, 120, 60, 120});
  FitDateColumn();
  SetStatusAttributes(6, 7, 8);
  FinishInitialisation();
}

IndexForm::~IndexForm() { StopRetrieval(); }

void IndexForm::StartRetrieval(kit::WindowRef main, kit::WindowRef folders, work::MailThread::Options options) {
  StopRetrieval();
  {
    std::lock_guard lock(m_filterTarget->lock);
    m_filterTarget->inboxIndexPath = m_path;
  }
  addressing::FilterOutlets outlets{folders, [main](const std::string& text) {
                                      work::PostStatus(main, UM_SENDSTATUS, text);
                                    }};
  options.filters = [target = m_filterTarget, outlets](const std::string& text, const std::string& record,
                                                       const std::string& path) {
    std::string inboxIndexPath;
    {
      std::lock_guard lock(target->lock);
      inboxIndexPath = target->inboxIndexPath;
    }
    // A check that began before a log-in or log-out stored the message in the inbox it started
    // with; its line belongs in no other inbox. Refused, the message stays on the server for the
    // next check of the user it came for.
    if (inboxIndexPath.empty() || store::ReplaceFileName(inboxIndexPath, path.substr(path.rfind('/') + 1)) != path)
      return -1;
    return addressing::ApplyFilters(text, record, inboxIndexPath, outlets);
  };
  m_retrieval = std::make_unique<work::MailThread>(m_path, work::MailThread::Windows{main, Ref(), folders},
                                                   std::move(options));
}

void IndexForm::StopRetrieval() {
  // The thread may still post to this view while it ends; those posts are simply dropped.
  std::unique_ptr<work::MailThread> thread = std::move(m_retrieval);
  thread.reset();
}

void IndexForm::SetInboxIndexPath(const std::string& path) {
  SetIndexPath(path);
  {
    std::lock_guard lock(m_filterTarget->lock);
    m_filterTarget->inboxIndexPath = path;
  }
  if (m_retrieval) m_retrieval->SetIndexPath(path);
}

bMutexSemaphore* IndexForm::RebuildLock() { return m_retrieval ? &m_retrieval->NetworkLock() : nullptr; }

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
  m_list->entries.Add(std::move(entry));
  ++m_newArrivals;
  m_box->Model()->Reload();
  ListChanged();
}

}  // namespace shell::ui
