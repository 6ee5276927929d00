#pragma once
// A private CUPS scheduler for printing tests: its own configuration, spool, cache, state and logs
// in a temporary directory, listening on a free high port of 127.0.0.1, with one PDF printer
// (cups-pdf) as its default destination that writes into OutputDirectory(), and as many more PDF
// printers as a test adds, each with a directory of its own. While it runs,
// CUPS_SERVER points this process (and the programs it starts, such as lp) at it. Needs root
// (cupsd, and cups-pdf's per-printer configuration in /etc/cups, which it removes again) and the
// packages cups, cups-pdf.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace testing_support {

class CupsServer {
 public:
  static constexpr const char* kPrinter = "OstrailPDF";

  CupsServer();
  ~CupsServer();

  // False with Problem() telling why when the scheduler or its printer cannot run here.
  bool Start();
  const std::string& Problem() const { return m_problem; }
  std::uint16_t Port() const { return m_port; }
  // Another PDF printer beside the default one; false with Problem() telling why.
  bool AddPrinter(const std::string& name);
  std::string OutputDirectory(const std::string& printer = kPrinter) const;

  // Waits (polling, up to `patience`) for the next PDF file that the printer finishes after the
  // ones already seen, and returns its text (pdftotext, layout kept); empty when none came.
  std::string NextPdfText(const std::string& printer, std::chrono::milliseconds patience = std::chrono::seconds(60));
  std::string NextPdfText(std::chrono::milliseconds patience = std::chrono::seconds(60)) {
    return NextPdfText(kPrinter, patience);
  }
  std::string LogText() const;

 private:
  TempDir m_dir;
  ServerProcess m_process;
  std::uint16_t m_port = 0;
  std::vector<std::string> m_instances;  // of the PDF printers, whose settings live in /etc/cups
  std::string m_previousServer;
  bool m_hadServer = false;
  std::vector<std::string> m_seen;
  std::string m_problem;
};

}  // namespace testing_support
