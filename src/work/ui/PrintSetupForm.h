#pragma once
// "Printer Setup": the system's print destinations (CUPS queues) with their printer and place, the
// given one selected. "Job Properties..." opens the selected destination's job properties; "OK"
// takes the selected destination and its properties, "Cancel" keeps the ones given. Without any
// destination the list is empty and only Cancel works.
#include <QString>

#include "kit/ui/BaseForm.h"
#include "work/ui/DocumentPrinter.h"

class QPushButton;
class QTreeWidget;

namespace work::ui {

class PrintSetupForm final : public kit::ui::BaseForm {
 public:
  PrintSetupForm(QWidget* owner, const QString& printer, const JobOptions& options);

  QString Printer() const { return m_printer; }
  JobOptions Options() const { return m_options; }
  QTreeWidget* List() const { return m_list; }

  void accept() override;
  // Opens the job properties of the selected destination (a modal dialog).
  void JobProperties();

 private:
  void SelectionChanged();

  QTreeWidget* m_list = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_properties = nullptr;
  QString m_printer;
  JobOptions m_options;
  QString m_optionsFor;  // the destination m_options were set for
};

// The printer setup for formatted printing, from any window's "Printer Setup" command: opens the
// dialog on the registered DocumentPrinter and hands it the choice. Sounds the alarm when there is
// no print thread yet.
void RunPrinterSetup(QWidget* owner);

}  // namespace work::ui
