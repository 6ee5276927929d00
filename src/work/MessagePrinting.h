#pragma once
// Printing one message, formatted or as draft text. Both run on the print thread, one job at a time.
//
// Formatted: "printer.tf" is filled with the message (values escaped for RTF), written to "msg.rtf"
// in the working directory, read back by our own RTF reader and handed to a FormattedPrinter, which
// the window side implements (layout and the system's printer).
// Draft: "draft.tf" is filled with the message re-wrapped at 80 columns and ended by a form feed,
// then handed to the system's print spooler ("lp", with an argument vector; to the destination the
// user picked, or the spooler's default), or, where there is no
// spooler, appended to the file "lpt1" ("lpt2", ...) in the working directory.
#include <string>

#include "kit/Clock.h"
#include "work/PrintQueueEntry.h"
#include "work/RtfReader.h"

namespace store {
class MailMessage;
}

namespace work {

inline constexpr const char* kFormattedOutput = "msg.rtf";

// Results of PrintFormatted and PrintDraft.
enum PrintResult : int {
  kPrinted = 0,
  kPrintTemplateUnreadable = -1,
  kPrintOutputFailed = -2,  // "msg.rtf" not writable; the spooler or port refused the draft
  kPrintNoPrinter = -3,
  kPrintUnreadableRtf = -4,  // the filled template is not RTF we can read (the user was told)
  kPrintJobFailed = -5,      // the printer did not take the document
};

// Where formatted documents go. Implemented on the window side; called on the print thread.
class FormattedPrinter {
 public:
  virtual ~FormattedPrinter() = default;
  // False when there is no printer to print on.
  virtual bool HasPrinter() const = 0;
  // Prints the whole document as one job under its own title; true when the job was handed over.
  virtual bool Print(const RtfDocument& document) = 0;
};

// What a job takes from the settings, copied when the job starts.
struct PrintSettings {
  std::string fromAddress;  // the USERNAME word
  int wrapColumn = 76;
  int draftPort = 0;  // draftPrinterPort: 0 is "lpt1"
  // The spooler program, looked up on PATH; empty or not found: the draft goes to the port file.
  std::string spooler = "lp";
  // The spooler's destination for drafts (the one picked in the printer setup); empty: the
  // spooler's default destination.
  std::string destination;
  kit::Clock* clock = nullptr;  // the SYSTEMDATE word; the default clock when null
};

// The settings of the profile that is logged in now.
PrintSettings CurrentPrintSettings();

int PrintFormatted(FormattedPrinter* printer, const store::MailMessage& message, const std::string& templateName,
                   const PrintSettings& settings);
int PrintDraft(const store::MailMessage& message, const std::string& templateName, const PrintSettings& settings);

// A name the spooler can take as a destination: 1 to 127 bytes without blanks, control characters,
// slashes, backslashes, quotes, "?" or "#", and not starting with "-" (it would read as an option).
bool IsDestinationName(const std::string& name);

// The file a draft goes to without a spooler: "lpt1" for port 0.
std::string DraftPortFile(int port);

// One job of the print thread: reads the entry's message file and prints it formatted or draft.
// False (the thread then sounds the warning alarm) for a formatted job without a formatted printer,
// and when the spooler, the port file or the printer refused the job; a missing template or printer
// ends the job quietly, with a trace line.
bool PrintQueuedJob(const PrintQueueEntry& entry, FormattedPrinter* formatted, const PrintSettings& settings);

}  // namespace work
