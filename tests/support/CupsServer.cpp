/*
 * Runs a private cupsd from a temporary directory for printing tests. Start checks for the
 * programs and for root, lays out the directories and writes both configuration files. It then
 * starts the scheduler on an unused port and points CUPS_SERVER at it, so that lpadmin and lp
 * reach it. Last, it adds the default PDF printer. AddPrinter writes a cups-pdf settings file per
 * printer into /etc/cups; the destructor stops the scheduler, removes those files and restores
 * CUPS_SERVER. NextPdfText polls a printer's output directory and turns each finished PDF into
 * text once.
 */
#include "support/CupsServer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "kit/Process.h"
#include "support/ScriptedServer.h"

namespace fs = std::filesystem;

namespace testing_support {
namespace {

constexpr const char* kScheduler = "/usr/sbin/cupsd";
constexpr const char* kPdfBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// The settings file of one cups-pdf instance. AddPrinter writes it and the destructor unlinks it.
std::string ConfigOfInstance(const std::string& instance) { return "/etc/cups/cups-pdf-" + instance + ".conf"; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

CupsServer::CupsServer() = default;

CupsServer::~CupsServer() {
  m_process.Stop();
  // Each recorded instance has its file unlinked, including one whose write failed, since
  // AddPrinter records the name before writing.
  for (const auto& instance : m_instances) ::unlink(ConfigOfInstance(instance).c_str());
  // Once Start has chosen a port, CUPS_SERVER is set back to the value Start saved, or removed
  // when none was saved.
  if (m_port) {
    if (m_hadServer)
      ::setenv("CUPS_SERVER", m_previousServer.c_str(), 1);
    else
      ::unsetenv("CUPS_SERVER");
  }
}

bool CupsServer::Start() {
  // The first missing file is named in the problem, and nothing is set up.
  for (const char* needed : {kScheduler, kPdfBackend, kPdfDriver, "/usr/sbin/lpadmin", "/usr/bin/pdftotext"}) {
    if (::access(needed, F_OK) != 0) {
      m_problem = std::string(needed) +
                  " is missing (scripts/install-deps installs cups, cups-client, cups-pdf and poppler-utils)";
      return false;
    }
  }
  if (::geteuid() != 0) {
    m_problem = "a private CUPS needs root here (cups-pdf runs as root and reads its settings from /etc/cups)";
    return false;
  }
  // The filters run as the unprivileged lp user and must reach the spool.
  ::chmod(m_dir.Path().c_str(), 0755);
  const fs::path root = m_dir.Path();
  for (const char* sub : {"etc/ppd", "spool", "cache", "state", "log"}) fs::create_directories(root / sub);
  // Mode 01777 lets any user, the lp user among them, create files in the spool's temporary
  // directory, while the sticky bit keeps each file removable only by its owner.
  fs::create_directories(root / "spool/tmp");
  ::chmod((root / "spool/tmp").c_str(), 01777);
  // The port must be known before the configuration is written, because the Listen line carries
  // it.
  m_port = ScriptedServer::UnusedPort();
  const std::string base = root.string();
  {
    std::ofstream conf(root / "etc/cupsd.conf");
    conf << "Listen 127.0.0.1:" << m_port << "\n"
         << "ServerName 127.0.0.1\nLogLevel info\nBrowsing No\nWebInterface No\n"
         // Nothing here is worth guarding: the scheduler serves this test alone.
         << "DefaultAuthType None\nDefaultPolicy open\n"
         << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         << "<Policy open>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    std::ofstream files(root / "etc/cups-files.conf");
    // Every writable location lies under the temporary directory; only the filters and data files
    // come from the system installation.
    files << "ServerRoot " << base << "/etc\nRequestRoot " << base << "/spool\nTempDir " << base << "/spool/tmp\n"
          << "CacheDir " << base << "/cache\nStateDir " << base << "/state\n"
          << "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
          << "AccessLog " << base << "/log/access_log\nErrorLog " << base << "/log/error_log\n"
          << "PageLog " << base << "/log/page_log\nFileDevice No\nSystemGroup root\n";
  }
  // The scheduler runs in the foreground (-f) with both files given explicitly, and ServerProcess
  // is given the port as well.
  if (!m_process.Start({kScheduler, "-f", "-c", base + "/etc/cupsd.conf", "-s", base + "/etc/cups-files.conf"},
                       m_port)) {
    m_problem = "cupsd did not start: " + LogText();
    return false;
  }
  // The old value is saved before it is overwritten, so that the destructor can restore it.
  if (const char* previous = std::getenv("CUPS_SERVER")) {
    m_hadServer = true;
    m_previousServer = previous;
  }
  const std::string server = "127.0.0.1:" + std::to_string(m_port);
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  // The printer is added only after CUPS_SERVER is set, because lpadmin finds the scheduler
  // through it.
  if (!AddPrinter(kPrinter)) return false;
  if (kit::RunProgram({"lpadmin", "-d", kPrinter}, kit::ChildOutput::Discard) != 0) {
    m_problem = "lpadmin could not make the PDF printer the default: " + LogText();
    return false;
  }
  return true;
}

std::string CupsServer::OutputDirectory(const std::string& printer) const {
  // For example, AddPrinter("Second") writes into m_dir/pdf-Second, while the default printer uses
  // m_dir/pdf.
  return m_dir / (printer == kPrinter ? std::string("pdf") : "pdf-" + printer);
}

bool CupsServer::AddPrinter(const std::string& name) {
  // cups-pdf takes its settings from /etc/cups by the printer's instance name; the name is this
  // run's own, and the file goes with the server.
  const std::string instance = "ostrtest-" + std::to_string(::getpid()) + "-" + std::to_string(m_port) + "-" +
                               std::to_string(m_instances.size());
  const fs::path out = OutputDirectory(name);
  const fs::path spool = out.string() + "-spool";
  fs::create_directories(out);
  fs::create_directories(spool);
  {
    m_instances.push_back(instance);
    std::ofstream pdf(ConfigOfInstance(instance));
    pdf << "Out " << out.string() << "\nAnonDirName " << out.string() << "\nSpool " << spool.string() << "\n"
        << "Log " << (m_dir / "log") << "\nGrp root\nOutExtension pdf\n";
    if (!pdf) {
      m_problem = "cannot write " + ConfigOfInstance(instance);
      return false;
    }
  }
  // pdftocairo keeps the text of the pages findable in the PDF the printer writes (the other
  // renderers turn the fonts into drawings).
  if (kit::RunProgram({"lpadmin", "-p", name, "-E", "-v", "cups-pdf:/" + instance, "-P", kPdfDriver, "-o",
                       "pdftops-renderer-default=pdftocairo"},
                      kit::ChildOutput::Discard) != 0) {
    m_problem = "lpadmin could not set up the PDF printer " + name + ": " + LogText();
    return false;
  }
  return true;
}

// The size map lives for one call only, so a file must show the same nonzero size on two passes of
// this call. For example, sizes 0, 5120 and 5120 lead to conversion on the third pass. A file
// joins m_seen only after pdftotext succeeds, so a failed conversion is retried on the next pass.
// The deadline is checked after a full pass, so at least one pass always runs.
std::string CupsServer::NextPdfText(const std::string& printer, std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  std::map<std::string, std::uintmax_t> sizes;  // of the files not taken yet, at the last look
  for (;;) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(OutputDirectory(printer), error)) {
      const std::string name = entry.path().string();
      if (entry.path().extension() != ".pdf") continue;
      bool seen = false;
      for (const auto& s : m_seen) seen = seen || s == name;
      if (seen) continue;
      // cups-pdf writes the file through Ghostscript in place: it is whole once its size holds still
      // between two looks and pdftotext reads it.
      const std::uintmax_t size = entry.file_size(error);
      auto [known, fresh] = sizes.try_emplace(name, size);
      if (fresh || size == 0 || known->second != size) {
        known->second = size;
        continue;
      }
      const std::string text = entry.path().string() + ".txt";
      if (kit::RunProgram({"pdftotext", "-layout", name, text}, kit::ChildOutput::Discard) == 0) {
        m_seen.push_back(name);
        std::string result = ReadFile(text);
        ::unlink(text.c_str());
        return result;
      }
    }
    if (std::chrono::steady_clock::now() >= until) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

std::string CupsServer::LogText() const { return ReadFile(m_dir / "log/error_log"); }

}  // namespace testing_support
