/*
 * Fills a print template with one message and sends the result either as RTF to a FormattedPrinter
 * or as plain draft text to a spooler or a port file. PrintQueuedJob loads the message file,
 * chooses the path from the entry's formatted flag and turns the result code into whether the
 * thread should warn. The formatted path writes the filled RTF to the output file, then parses the
 * in-memory text and prints the parsed document. The draft path goes through a private temporary
 * file that is removed once the spooler has returned, or appends to a port file when no spooler is
 * found.
 */
#include "work/MessagePrinting.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "kit/AtomicFile.h"
#include "kit/DialogService.h"
#include "kit/Process.h"
#include "kit/Trace.h"
#include "shell/Session.h"
#include "shell/UserSettings.h"
#include "store/MailMessage.h"
#include "text/Utf8.h"
#include "work/PrintTemplate.h"

namespace work {
namespace {

// Builds the macro context the template words read; a null settings.clock is passed on as it is.
store::MacroContext Words(const store::MailMessage& message, const PrintSettings& settings) {
  store::MacroContext words;
  // The words only read the message; the context's pointer is not const for the reply templates.
  words.source = const_cast<store::MailMessage*>(&message);
  words.fromAddress = settings.fromAddress;
  words.wrapColumn = settings.wrapColumn;
  words.clock = settings.clock;
  return words;
}

// The spooler's text filter reads UTF-8; the file is private (0600) because it holds mail.
int SpoolDraft(const std::string& program, const std::string& destination, const std::string& draft) {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; mkstemp replaces the six X's in place, so afterwards path
  // names the created file.
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/ostr-draft-XXXXXX";
  int fd = ::mkstemp(path.data());
  if (fd < 0) {
    TraceLine("PrintDraft: no spool file (errno %d)\n", errno);
    return kPrintOutputFailed;
  }
  // WriteAll gives 0 on success; any other value skips the spooler, and rc stays -1 so the result
  // is kPrintOutputFailed.
  int error = kit::WriteAll(fd, text::AsUtf8(draft));
  ::close(fd);
  int rc = -1;
  if (error == 0) {
    // The fixed job title and the text/plain format are passed as options; the "-d" pair, when
    // present, goes before "--", which makes sure the temporary path is never read as an option.
    std::vector<std::string> argv{program, "-s", "-t", "Ostrail draft", "-o", "document-format=text/plain"};
    if (!destination.empty()) argv.insert(argv.end(), {"-d", destination});
    argv.insert(argv.end(), {"--", path});
    rc = kit::RunProgram(argv, kit::ChildOutput::Discard);
  }
  ::unlink(path.c_str());
  TraceLine("PrintDraft: %s to \"%s\" gave %d\n", program.c_str(), destination.c_str(), rc);
  return rc == 0 ? kPrinted : kPrintOutputFailed;
}

int AppendToPort(int port, const std::string& text) {
  std::string name = DraftPortFile(port);
  // O_APPEND makes successive drafts pile up in the same port file, which is created with mode
  // 0600 when it does not exist.
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return kPrintOutputFailed;
  int error = kit::WriteAll(fd, text);
  // A close failure counts only when the write succeeded, so the first error is the one reported.
  if (::close(fd) != 0 && error == 0) error = errno;
  return error == 0 ? kPrinted : kPrintOutputFailed;
}

}  // namespace

// Only the address, wrap column and port come from the snapshot; spooler, destination and clock
// keep their defaults.
PrintSettings CurrentPrintSettings() {
  const shell::SettingsSnapshot snapshot = shell::PublishedSettings();
  PrintSettings s;
  s.fromAddress = shell::FieldText(snapshot.settings.fromAddress);
  s.wrapColumn = snapshot.settings.EffectiveWrapColumn();
  s.draftPort = snapshot.settings.draftPrinterPort;
  return s;
}

bool IsDestinationName(const std::string& name) {
  if (name.empty() || name.size() > 127 || name[0] == '-') return false;
  // Taking bytes as unsigned lets UTF-8 bytes of 0x80 and above through, while "c <= ' '" rejects
  // the space and every control character below it.
  for (unsigned char c : name)
    if (c <= ' ' || c == 0x7f || c == '/' || c == '\\' || c == '"' || c == '\'' || c == '?' || c == '#')
      return false;
  return true;
}

// Negative ports fall back to "lpt1", the same as port 0; port 2 gives "lpt3".
std::string DraftPortFile(int port) { return "lpt" + std::to_string(port < 0 ? 1 : port + 1); }

int PrintFormatted(FormattedPrinter* printer, const store::MailMessage& message, const std::string& templateName,
                   const PrintSettings& settings) {
  TraceLine("Message: %s\n", templateName.c_str());
  // The printer is checked before the template is opened, so a missing printer is reported even
  // when the template is also missing.
  if (!printer || !printer->HasPrinter()) {
    TraceLine("No printer available!!\n");
    return kPrintNoPrinter;
  }
  std::ifstream templ(templateName, std::ios::binary);
  if (!templ) return kPrintTemplateUnreadable;
  store::MacroState state;
  std::string rtf = FillPrintTemplate(templ, message, Words(message, settings), PrintStyle::Rtf, state);
  // The filled text is saved before it is parsed, and a failed save stops the job before anything
  // reaches the printer.
  if (kit::WriteFileAtomically(kFormattedOutput, rtf) != 0) return kPrintOutputFailed;
  RtfReadResult read = ReadRtf(rtf);
  TraceLine("Setting file: %s (erc=%d)\n", kFormattedOutput, read.error);
  if (read.error != kRtfOk) {
    kit::MessageBoxRequest box;
    box.title = "Error";
    box.text = "Printing error: " + std::to_string(read.error);
    box.icon = kit::MessageIcon::Error;
    kit::Dialogs().MessageBox(box);
    return kPrintUnreadableRtf;
  }
  bool printed = printer->Print(read.document);
  TraceLine("Printing Done %d)!\n", printed ? 0 : 1);
  return printed ? kPrinted : kPrintJobFailed;
}

int PrintDraft(const store::MailMessage& message, const std::string& templateName, const PrintSettings& settings) {
  std::ifstream templ(templateName, std::ios::binary);
  if (!templ) return kPrintTemplateUnreadable;
  store::MacroState state;
  std::string text = FillPrintTemplate(templ, message, Words(message, settings), PrintStyle::Draft, state);
  // The form feed ends the page, so drafts appended one after another to a port file each start on
  // a new sheet.
  text += "\f\n";
  // An empty spooler name skips the PATH lookup; a name not found on PATH also leads to the port
  // file.
  std::optional<std::string> spooler =
      settings.spooler.empty() ? std::nullopt : kit::FindOnPath(settings.spooler);
  if (!spooler) return AppendToPort(settings.draftPort, text);
  // A picked destination that the spooler could not take is refused, not sent to another printer.
  if (!settings.destination.empty() && !IsDestinationName(settings.destination)) {
    TraceLine("PrintDraft: \"%s\" is no destination name\n", settings.destination.c_str());
    return kPrintOutputFailed;
  }
  return SpoolDraft(*spooler, settings.destination, text);
}

bool PrintQueuedJob(const PrintQueueEntry& entry, FormattedPrinter* formatted, const PrintSettings& settings) {
  // A formatted job with no printer fails before the message file is read.
  if (entry.formatted && !formatted) return false;
  const store::MailMessage message = store::MailMessage::FromFile(entry.fileName);
  int rc = entry.formatted ? PrintFormatted(formatted, message, entry.templateName, settings)
                           : PrintDraft(message, entry.templateName, settings);
  TraceLine("PrintThread: %s printed with %d\n", entry.fileName.c_str(), rc);
  // A spooler or printer that refused the job is trouble the user hears about; the rest (no
  // template, no printer) ends the job quietly.
  return rc != kPrintOutputFailed && rc != kPrintJobFailed;
}

}  // namespace work
