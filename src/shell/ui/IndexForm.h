#pragma once
// The inbox view. The retrieval thread adds entries through UM_ADDINDEXENTRY; a reload after a
// check marks the newest rows as new arrivals.
#include <memory>
#include <mutex>

#include "shell/ui/BaseIndexForm.h"
#include "work/MailThread.h"

namespace shell::ui {

class IndexForm final : public BaseIndexForm {
 public:
  IndexForm(QWidget* owner, std::string indexPath);
  ~IndexForm() override;
  int NewArrivals() const { return m_newArrivals; }

  // Starts the retrieval thread on this view's index: it reports to `main`, adds new entries here
  // and tells `folders` (the folder list view) about messages the filters filed. `options` are the
  // thread's own (tests point it at their clock); its filter step is set here.
  void StartRetrieval(kit::WindowRef main, kit::WindowRef folders, work::MailThread::Options options = {});
  // Stops and joins the thread; a view without one does nothing.
  void StopRetrieval();
  work::MailThread* Retrieval() const { return m_retrieval.get(); }
  // After a log-in: the view and its thread move to the profile's inbox index.
  void SetInboxIndexPath(const std::string& path);

 protected:
  std::string RowText(const store::MailEntry& entry, int row) const override;
  unsigned RebuildSelection() const override { return store::kRebuildReceived; }
  void EntrySent(kit::PostedMessage& message) override;
  void OnMessage(kit::PostedMessage& message) override;
  bMutexSemaphore* RebuildLock() override;

 private:
  // The inbox index the filters file against; shared with the thread's filter step.
  struct FilterTarget {
    std::mutex lock;
    std::string inboxIndexPath;
  };
  int m_newArrivals = 0;
  std::shared_ptr<FilterTarget> m_filterTarget = std::make_shared<FilterTarget>();
  std::unique_ptr<work::MailThread> m_retrieval;
};

}  // namespace shell::ui
