#include "work/MailService.h"

#include "kit/DialogService.h"

#include <filesystem>

#include "addressing/FilterManager.h"
#include "compose/Composition.h"
#include "kit/ObjectRegistry.h"
#include "shell/Session.h"
#include "shell/UserSettings.h"
#include "shell/WindowMessages.h"
#include "store/TextLines.h"
#include "work/StatusPost.h"

namespace work {

StorePaths StorePaths::Of(const shell::UserSettings& settings) {
  return StorePaths{shell::InboxIndexPath(settings), shell::OutboxIndexPath(settings),
                    shell::FolderListPath(settings)};
}

MailService::MailService(Windows windows, Options options)
    : m_windows(std::move(windows)), m_options(std::move(options)) {
  // Published before the threads start: their first check or send takes what the record says now.
  Publish();
  PointAt(StorePaths::Of(shell::PublishedSettings().settings));

  MailThread::Options retrieval = m_options.retrieval;
  retrieval.networkLock = &m_networkLock;
  addressing::FilterOutlets outlets{m_windows.folders, [main = m_windows.main](const std::string& text) {
                                      PostStatus(main, shell::UM_SENDSTATUS, text);
                                    }};
  retrieval.filters = [this, outlets](const std::string& text, const std::string& record, const std::string& path) {
    const std::string inbox = FilterInbox();
    // A check that began before a log-in or log-out stored the message in the inbox it started
    // with; its line belongs in no other inbox. Refused, the message stays on the server for the
    // next check of the user it came for.
    if (inbox.empty() || store::ReplaceFileName(inbox, path.substr(path.rfind('/') + 1)) != path) return -1;
    return addressing::ApplyFilters(text, record, inbox, outlets);
  };
  m_retrieval = std::make_unique<MailThread>(
      m_paths.inboxIndex, MailThread::Windows{m_windows.main, m_windows.inbox, m_windows.folders}, std::move(retrieval));
  StartSending(m_options.sending);
  m_worker = std::make_unique<WorkerThread>(m_windows.outbox, m_options.worker);
}

MailService::~MailService() { StopThreads(); }

void MailService::StopThreads() {
  // Every thread is asked before any is joined: a conversation blocked on a silent server wakes at
  // once, and no join waits for a thread that waits for another (the send thread for the network
  // lock a check holds).
  if (m_retrieval) m_retrieval->RequestStop();
  if (m_sender) m_sender->RequestStop();
  if (m_worker) m_worker->RequestStop();
  if (m_printer) m_printer->RequestStop();
  // A thread that asks a question now would wait for this thread, which waits for it.
  kit::Dialogs().WithdrawQuestions(true);
  m_worker.reset();
  StopPrinting();
  m_sender.reset();
  m_retrieval.reset();
  kit::Dialogs().WithdrawQuestions(false);
}

void MailService::StartSending(SendThread::Options options) {
  m_sender.reset();
  m_sender = std::make_unique<SendThread>(m_networkLock, SendThread::Windows{m_windows.main, m_windows.outbox},
                                          std::move(options));
}

void MailService::StartPrinting(PrintThread::Options options) {
  StopPrinting();
  m_printer = std::make_unique<PrintThread>(m_windows.main, std::move(options));
  kit::ObjectRegistry::Instance().PutObject(kPrintThreadObject, m_printer.get());
}

void MailService::StopPrinting() {
  if (!m_printer) return;
  kit::ObjectRegistry::Instance().RemoveObject(kPrintThreadObject, m_printer.get());
  m_printer.reset();
}

void MailService::Publish() { shell::PublishSettings(); }

void MailService::LeaveProfile(const std::function<void()>& replaceRecord) {
  // Taken back before the next record is published: what the user leaving queued stays unsent in
  // their outbox rather than go out under the next user's settings, and their purge never reaches
  // the next user's server.
  if (m_sender) m_sender->WithdrawQueued();
  if (m_retrieval) m_retrieval->SetPurgeCount(0);
  // A check while nobody is logged in must not store into the store just left.
  PointAt({});
  if (replaceRecord) replaceRecord();
  Publish();
}

void MailService::EnterProfile(const std::function<void()>& loadRecord) {
  LeaveProfile(loadRecord);
  // Only now that the profile's settings are published may a check find its inbox.
  PointAt(StorePaths::Of(shell::PublishedSettings().settings));
}

void MailService::PointAt(StorePaths paths) {
  {
    std::lock_guard hold(m_filterLock);
    m_filterInbox = paths.inboxIndex;
  }
  if (m_retrieval) m_retrieval->SetIndexPath(paths.inboxIndex);
  if (auto* filters = kit::ObjectRegistry::Instance().GetObject<addressing::FilterManager>(
          addressing::kFilterManagerObject))
    filters->SetInboxIndexPath(paths.inboxIndex);
  m_paths = std::move(paths);
}

std::string MailService::FilterInbox() const {
  std::lock_guard hold(m_filterLock);
  return m_filterInbox;
}

void MailService::CheckNow() {
  if (m_retrieval) m_retrieval->SetCountdown(-1);
}

void MailService::Purge(std::int32_t count) {
  if (m_retrieval) m_retrieval->SetPurgeCount(count);
}

void MailService::SetNextIndex(std::int32_t count) {
  if (m_retrieval) m_retrieval->SetNextIndex(count);
}

void MailService::SetBackgroundCount(std::int32_t value) {
  if (m_retrieval) m_retrieval->SetBackgroundCount(value);
}

bool MailService::Queue(const std::string& path, const std::string& fileName, bool keep, Release release) {
  if (!m_sender) return false;
  m_sender->Enqueue(path, keep, fileName, release);
  return true;
}

bool MailService::QueueFromOutbox(const std::string& fileName, bool keep) {
  if (m_paths.outboxIndex.empty() || fileName.empty()) return false;
  const std::string path = store::ReplaceFileName(m_paths.outboxIndex, fileName);
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored) && Queue(path, fileName, keep);
}

void MailService::RunSendPass() {
  if (m_sender) m_sender->RunPass();
}

void MailService::RetrySending() {
  if (m_sender && m_sender->RetryDue()) m_sender->RunPass();
}

std::optional<std::string> MailService::StoreOutgoing(const store::MailMessage& message, std::string& problem) {
  if (m_paths.outboxIndex.empty()) {
    problem = "No outbox is open (no user is logged in).";
    return std::nullopt;
  }
  std::unique_ptr<store::MailList> own;
  store::MailList* outbox = m_outboxKeeper ? m_outboxKeeper->OutboxList() : nullptr;
  if (!outbox || outbox->path != m_paths.outboxIndex) {
    own = store::LoadMailList(m_paths.outboxIndex);
    outbox = own.get();
  }
  store::MailEntry* entry = compose::StoreOutgoingMessage(*outbox, message, problem);
  if (!entry) return std::nullopt;
  std::string name = entry->fileName();
  if (!own && m_outboxKeeper) m_outboxKeeper->OutboxChanged();
  return name;
}

}  // namespace work
