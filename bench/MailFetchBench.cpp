// Fetching from a local Dovecot into a real store through the retrieval thread's check: every
// message saved and flushed (file and directory), run through the filters (two of them; one files
// one message in ten into a folder as well), indexed durably, announced. The real clock throughout:
// what is measured is the wall time a person waits for. Leave-on-server mode, so the same mailbox
// serves every repetition.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kit/DialogService.h"
#include "kit/Process.h"
#include "kit/Window.h"
#include "shell/Session.h"
#include "shell/SettingsStore.h"
#include "shell/StartupOptions.h"
#include "addressing/FilterManager.h"
#include "kit/ObjectRegistry.h"
#include "SharedDovecot.h"
#include "support/DovecotServer.h"
#include "support/TempDir.h"
#include "work/MailThread.h"

namespace {

using testing_support::DovecotServer;

DovecotServer* Server() { return bench_support::SharedDovecot(); }

std::string Message(std::size_t size, int number) {
  std::string text = "From: sender@example.org\r\nTo: ostrtest@example.org\r\nSubject: message " +
                     std::to_string(number) + (number % 10 == 0 ? " invoice" : "") +
                     "\r\nDate: Tue, 14 Nov 2023 10:00:00 +0000\r\n\r\n";
  for (int line = 0; text.size() < size; ++line)
    text += line % 40 == 0 ? ".a stuffed line\r\n" : "line " + std::to_string(line) + " of a message body text\r\n";
  return text;
}

class SilentDialogs final : public kit::DialogService {
 public:
  int MessageBox(const kit::MessageBoxRequest&) override { return kit::MBID_OK; }
  void Alarm(kit::AlarmType) override {}
};

// 0: all of `size`; 1: mixed sizes from 2 KB to 200 KB.
void Fill(int count, std::size_t size, bool mixed) {
  static std::tuple<int, std::size_t, bool> filled{0, 0, false};
  if (filled == std::make_tuple(count, size, mixed)) return;
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> sizes(2048, 200 * 1024);
  std::vector<std::string> messages;
  for (int i = 0; i < count; ++i) messages.push_back(Message(mixed ? sizes(random) : size, i));
  Server()->Fill(messages);
  filled = {count, size, mixed};
}

void FetchIntoStore(benchmark::State& state) {
  if (!Server()) {
    state.SkipWithError("Dovecot cannot run here (needs root and dovecot-pop3d)");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  Fill(count, static_cast<std::size_t>(state.range(1)), state.range(2) != 0);
  SilentDialogs dialogs;
  kit::SetDialogService(&dialogs);
  testing_support::TempDir dir;
  auto& s = shell::CurrentSettings();
  s = shell::UserSettings::Defaults();
  s.readVia = 1;
  s.removeFromServer = 0;
  shell::SetField(s.popHost, "127.0.0.1");
  shell::SetField(s.popUserName, DovecotServer::kUser);
  shell::SetField(s.popPassword, DovecotServer::kPassword);
  shell::CurrentOptions().userProfileFile = dir / "mail.cfg";
  shell::PublishSettings();
  net::Pop3Options pop3;
  pop3.configuredPort = Server()->Port();
  pop3.fallbackPorts.clear();
  kit::WindowRef none;
  const std::string inboxIndex = dir / "mail/ostr.ndx";
  addressing::FilterManager filters(inboxIndex);
  auto rule = [&filters](const char* text, std::uint32_t areas) {
    auto f = std::make_unique<addressing::Filter>();
    f->SetSearchText(text);
    f->searchFlags = areas;
    f->copyToFolder = true;
    f->folderId = "F001";
    filters.Append(std::move(f));
  };
  rule("refund", addressing::kSearchSubject);   // matches nothing here
  rule("invoice", addressing::kSearchSubject);  // one message in ten
  kit::ObjectRegistry::Instance().PutObject(addressing::kFilterManagerObject, &filters);
  work::MailThread::FilterStep step = [&inboxIndex](const std::string& text, const std::string& record,
                                                    const std::string&) {
    return addressing::ApplyFilters(text, record, inboxIndex, {});
  };
  work::MailThread thread(inboxIndex, {none, none, none}, work::MailThread::Options{nullptr, pop3, step, false});
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir / "mail");
    dir.WriteAll({{"mail/folders.ndx", "Work\x01Work\x01" "F001\x01Y\x01" "0\r\n"}, {"mail/F001/folder.ndx", ""}});
    shell::WritePopCounter(dir / "mail.cfg", 0);
    state.ResumeTiming();
    thread.SetCountdown(-1);
    thread.Polling();
  }
  if (shell::ReadPopCounter(dir / "mail.cfg") != count) state.SkipWithError("not every message was fetched");
  if (dir.Read("mail/F001/folder.ndx").empty()) state.SkipWithError("the filter filed nothing");
  kit::ObjectRegistry::Instance().RemoveObject(addressing::kFilterManagerObject, &filters);
  kit::SetDialogService(nullptr);
  state.SetItemsProcessed(state.iterations() * count);
}

// Count, size, mixed: 1,000 of 2 KB; 1,000 of 2 KB to 200 KB; 100 of 1 MB.
BENCHMARK(FetchIntoStore)
    ->Args({1000, 2048, 0})
    ->Args({1000, 0, 1})
    ->Args({100, 1 << 20, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// The same mailbox fetched by mpop into a maildir, for comparison (one fsync per message, its
// commands pipelined). Plaintext POP3 on the loopback needs `tls off` and `auth user`; `keep on`
// and `only_new off` make every repetition fetch everything again without deleting.
void MpopIntoMaildir(benchmark::State& state) {
  const auto mpop = kit::FindOnPath("mpop");
  if (!Server() || !mpop) {
    state.SkipWithError("needs Dovecot and mpop (make bench installs it)");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  Fill(count, static_cast<std::size_t>(state.range(1)), state.range(2) != 0);
  testing_support::TempDir dir;
  dir.Write("mpoprc", "account bench\nhost 127.0.0.1\nport " + std::to_string(Server()->Port()) +
                          "\ntls off\nauth user\nuser " + DovecotServer::kUser + "\npassword " +
                          DovecotServer::kPassword + "\nkeep on\nonly_new off\nuidls_file " +
                          dir / "uidls" + "\ndelivery maildir " + dir / "Maildir" + "\n");
  std::filesystem::permissions(dir / "mpoprc", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(dir / "Maildir");
    for (const char* sub : {"new", "cur", "tmp"}) std::filesystem::create_directories(dir / ("Maildir/" + std::string(sub)));
    state.ResumeTiming();
    if (kit::RunProgram({*mpop, "-q", "-C", dir / "mpoprc", "bench"}, kit::ChildOutput::Discard) != 0)
      state.SkipWithError("mpop failed");
  }
  std::size_t stored = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "Maildir/new")) ++stored;
  if (stored != static_cast<std::size_t>(count)) state.SkipWithError("mpop did not fetch every message");
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(MpopIntoMaildir)
    ->Args({1000, 2048, 0})
    ->Args({1000, 0, 1})
    ->Args({100, 1 << 20, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
