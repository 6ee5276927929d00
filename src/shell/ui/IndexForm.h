#pragma once
// The inbox view. The retrieval thread adds entries through UM_ADDINDEXENTRY; a reload after a
// check marks the newest rows as new arrivals.
#include "shell/ui/BaseIndexForm.h"

namespace shell::ui {

class IndexForm final : public BaseIndexForm {
 public:
  IndexForm(QWidget* owner, std::string indexPath);
  ~IndexForm() override;
  int NewArrivals() const { return m_newArrivals; }

 protected:
  std::string RowText(const store::MailEntry& entry, int row) const override;
  unsigned RebuildSelection() const override { return store::kRebuildReceived; }
  void EntrySent(kit::PostedMessage& message) override;
  void OnMessage(kit::PostedMessage& message) override;
  bMutexSemaphore* RebuildLock() override;

 private:
  int m_newArrivals = 0;
};

}  // namespace shell::ui
