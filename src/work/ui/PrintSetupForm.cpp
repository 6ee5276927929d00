/*
 * Lists the system's printers and lets the user open Qt's print dialog for the selected one to set
 * copies, duplex and colour. On OK it hands back the chosen name and options. m_options always
 * belong to the printer named in m_optionsFor. The constructor ties the given options to the given
 * printer, an accepted Job Properties dialog re-ties them to the selected one, and accept resets
 * them to defaults when the final choice is some other printer. RunPrinterSetup connects the form
 * to the registered DocumentPrinter.
 */
#include "work/ui/PrintSetupForm.h"

#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/ui/FormButtons.h"
#include "kit/DialogService.h"
#include "kit/ui/Mnemonics.h"

namespace work::ui {

PrintSetupForm::PrintSetupForm(QWidget* owner, const QString& printer, const JobOptions& options)
    : BaseForm(owner, "PrintSetup"), m_printer(printer), m_options(options), m_optionsFor(printer) {
  setWindowTitle("Printer Setup");
  auto* column = new QVBoxLayout(this);
  m_list = new QTreeWidget;
  m_list->setRootIsDecorated(false);
  m_list->setHeaderLabels({"Queue", "Printer", "Port"});
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    // The Printer column shows the make and model, or the description when the make and model are
    // empty.
    QString model = info.makeAndModel().isEmpty() ? info.description() : info.makeAndModel();
    auto* row = new QTreeWidgetItem(QStringList{info.printerName(), model, info.location()});
    m_list->addTopLevelItem(row);
    // When the given name is not among the destinations, no row is current, so OK and Job
    // Properties start out disabled.
    if (info.printerName() == printer) m_list->setCurrentItem(row);
  }
  m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  column->addWidget(m_list);
  auto* buttons = dialogs::ui::MakeButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialogs::HelpTopic::Dialogs);
  m_ok = buttons->button(QDialogButtonBox::Ok);
  m_properties = buttons->addButton(kit::ui::MnemonicText("~Job Properties..."), QDialogButtonBox::ActionRole);
  connect(m_properties, &QPushButton::clicked, this, [this] { JobProperties(); });
  connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
  connect(m_list, &QTreeWidget::itemActivated, this, [this] { accept(); });
  column->addWidget(buttons);
  // Called by hand because setCurrentItem in the loop ran before the signal was connected and
  // before m_ok existed.
  SelectionChanged();
  FinishInitialisation();
}

void PrintSetupForm::SelectionChanged() {
  const bool any = m_list->currentItem() != nullptr;
  m_ok->setEnabled(any);
  m_properties->setEnabled(any);
}

void PrintSetupForm::JobProperties() {
  QTreeWidgetItem* row = m_list->currentItem();
  // With no row selected, only the warning sound plays.
  if (!row) return kit::Dialogs().Alarm(kit::WA_WARNING);
  const QString name = row->text(0);
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(name);
  // Stored options are loaded only for the printer they belong to; any other printer opens with
  // QPrinter's own settings.
  if (name == m_optionsFor) {
    printer.setCopyCount(m_options.copies);
    printer.setDuplex(static_cast<QPrinter::DuplexMode>(m_options.duplex));
    printer.setColorMode(m_options.grayscale ? QPrinter::GrayScale : QPrinter::Color);
  }
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(name + " - Job Properties");
  // The job is always the whole message, printed where this dialog chose.
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  // Cancel leaves m_options and m_optionsFor as they were.
  if (dialog.exec() != QDialog::Accepted) return;
  m_options.copies = printer.copyCount();
  m_options.duplex = printer.duplex();
  m_options.grayscale = printer.colorMode() == QPrinter::GrayScale;
  m_optionsFor = name;
}

void PrintSetupForm::accept() {
  QTreeWidgetItem* row = m_list->currentItem();
  if (!row) return;
  m_printer = row->text(0);
  // Options are not carried across printers: two copies set on queue A and then OK on queue B
  // gives B the defaults.
  if (m_optionsFor != m_printer) m_options = JobOptions{};
  BaseForm::accept();
}

void RunPrinterSetup(QWidget* owner) {
  DocumentPrinter* printer = RegisteredDocumentPrinter();
  // Sounds the alarm instead of opening the dialog when no DocumentPrinter is registered.
  if (!printer) return kit::Dialogs().Alarm(kit::WA_WARNING);
  PrintSetupForm form(owner, printer->PrinterName(), printer->Options());
  // Cancel leaves the DocumentPrinter untouched. OK marks the printer as chosen even when it is
  // the same one as before.
  if (form.exec() == QDialog::Accepted) printer->SetPrinter(form.Printer(), form.Options());
}

}  // namespace work::ui
