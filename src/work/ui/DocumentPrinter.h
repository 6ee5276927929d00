#pragma once
// Formatted printing on the window side: lays out the document our RTF reader made in a
// QTextDocument and prints it with QPrinter on one of the system's printers (CUPS destinations).
// Called on the print thread; the printer can be changed from the window thread at any time and a
// job in progress keeps the one it started with.
#include <QString>
#include <memory>
#include <mutex>

#include "work/MessagePrinting.h"

class QTextDocument;

namespace work::ui {

// The registry name under which the main window offers its DocumentPrinter (as a FormattedPrinter).
inline constexpr const char* kFormattedPrinterObject = "FormattedPrinter";

// What the printer's job properties set for every formatted job.
struct JobOptions {
  int copies = 1;
  int duplex = 0;         // QPrinter::DuplexMode
  bool grayscale = false;
};

class DocumentPrinter final : public FormattedPrinter {
 public:
  // Takes the system's default printer, when there is one.
  DocumentPrinter();

  bool HasPrinter() const override;
  bool Print(const RtfDocument& document) override;

  QString PrinterName() const;
  // The destination the user picked (SetPrinter), which drafts follow too; empty while the system's
  // default is in use.
  QString ChosenPrinter() const;
  JobOptions Options() const;
  // An empty name leaves formatted printing without a printer.
  void SetPrinter(const QString& name, const JobOptions& options);

 private:
  mutable std::mutex m_lock;
  QString m_printer;
  bool m_chosen = false;
  JobOptions m_options;
};

// The document as a paginated QTextDocument: paper size and margins from the RTF (in the layout's
// pixels, which QTextDocument::print scales to the printer), fonts by name with the family's
// generic font behind them, tab stops every half inch.
std::unique_ptr<QTextDocument> BuildTextDocument(const RtfDocument& document);

// The registered DocumentPrinter, or null (before the print thread exists, or under option V).
DocumentPrinter* RegisteredDocumentPrinter();

}  // namespace work::ui
