// MIME mail: a 10 MB message of twenty attachments opened in the message window until its text is
// shown (and the core's part of it alone), and a text search over 10,000 files of mixed MIME mail,
// decoded as a reader sees it, beside the search of the same files as raw text that the program
// did before it read MIME. And hostile HTML and structure at doubling sizes: cleaning, the text of
// it and a search's text-only parse each take twice the time for twice the input.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextBrowser>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "BenchText.h"
#include "addressing/SearchExpression.h"
#include "compose/MessageReading.h"
#include "compose/ui/BaseMessageForm.h"
#include "compose/ui/MessageReadingView.h"
#include "compose/ui/MessageWin.h"
#include "kit/AtomicFile.h"
#include "kit/ui/CellBox.h"
#include "mime/HtmlText.h"
#include "mime/MimeMessage.h"
#include "shell/ui/IndexForm.h"
#include "store/IndexLine.h"
#include "store/MailMessage.h"
#include "support/HostileMime.h"

namespace {

QApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "mime-bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

std::string Base64(std::string_view bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t column = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= unsigned(static_cast<unsigned char>(bytes[i + 2]));
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    if ((column += 4) >= 76) {
      out += '\n';
      column = 0;
    }
  }
  return out + "\n";
}

std::string QuotedPrintable(std::string_view text) {
  std::string out;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || c == '=') {
      static const char* hex = "0123456789ABCDEF";
      out += '=';
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

class TempDirectory {
 public:
  TempDirectory() {
    std::string base = (std::filesystem::temp_directory_path() / "ostr-mime-bench-XXXXXX").string();
    path = ::mkdtemp(base.data()) ? base : std::string();
  }
  ~TempDirectory() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

// Text and HTML alternatives, then twenty attachments of about half a megabyte each: 10 MB.
std::string TwentyAttachmentMessage() {
  std::mt19937 random(11);
  std::string text = bench_text::Sentence(random, 8000);
  std::string message =
      "Date: Mon, 3 Jun 96 10:10:00 -0500\nFrom: =?UTF-8?Q?Ann_M=C3=BCller?= <ann@example.com>\n"
      "Subject: =?UTF-8?B?UXVhcnRhbHNiZXJpY2h0ZSDigJMgYWxsZSBBbmjDpG5nZQ==?=\nTo: me@example.org\n"
      "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"outer\"\n\n--outer\n"
      "Content-Type: multipart/alternative; boundary=\"alt\"\n\n--alt\n"
      "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n" +
      QuotedPrintable(text + "Grüße\n") + "\n--alt\nContent-Type: text/html; charset=utf-8\n\n<p>" + text +
      "</p>\n--alt--\n";
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 20; ++i) {
    std::string bytes(384 * 1024, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(random));
    message += "--outer\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"part" +
               std::to_string(i) + ".bin\"\nContent-Transfer-Encoding: base64\n\n" + Base64(bytes);
  }
  return message + "--outer--\n";
}

class TwentyAttachmentInbox {
 public:
  TwentyAttachmentInbox() {
    std::string text = TwentyAttachmentMessage();
    messagePath = dir.path + "/30000001.RCV";
    std::string line;
    kit::WriteFileAtomically(messagePath, text);
    store::BuildIndexLine(text, line, messagePath);
    index = dir.path + "/ostr.ndx";
    kit::WriteFileAtomically(index, line + "\r\n");
  }
  TempDirectory dir;
  std::string messagePath, index;
};

void BM_OpenTwentyAttachmentMessage(benchmark::State& state) {
  App();
  TwentyAttachmentInbox data;
  shell::ui::IndexForm inbox(nullptr, data.index);
  inbox.LoadRows();
  std::size_t shown = 0, listed = 0;
  for (auto _ : state) {
    inbox.Box()->SelectOnly(0);
    inbox.OnCommand(1000);
    auto* w = dynamic_cast<compose::ui::MessageWin*>(inbox.OpenWindows().back());
    QApplication::processEvents();  // shown and painted
    shown = std::size_t(w->Form()->ReadingView()->Body()->document()->characterCount());
    listed = w->Form()->Mime() ? w->Form()->Mime()->Attachments().size() : 0;
    state.PauseTiming();
    inbox.CloseAllWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["characters"] = double(shown);
  state.counters["attachments"] = double(listed);
}
BENCHMARK(BM_OpenTwentyAttachmentMessage)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The core's share of it: parsing, decoding the text, listing and sizing the attachments.
void BM_ReadTwentyAttachmentMessage(benchmark::State& state) {
  TwentyAttachmentInbox data;
  for (auto _ : state) {
    mime::MimeMessage message = mime::MimeMessage::FromFile(data.messagePath);
    compose::ReadingContent content = compose::MessageReadingContent(message);
    benchmark::DoNotOptimize(content.body.data());
  }
}
BENCHMARK(BM_ReadTwentyAttachmentMessage)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// 10,000 files of mixed mail: plain old mail, quoted-printable text with an HTML alternative, base64
// text, and encoded subjects with a small attachment.
class MixedMailFiles {
 public:
  MixedMailFiles() {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> roll(0, 99);
    for (int i = 0; i < 10000; ++i) {
      std::string text = bench_text::Sentence(random, 600 + std::size_t(roll(random)) * 40);
      std::string header = "From: sender" + std::to_string(i % 113) + "@example.com\nTo: me@example.org\n";
      std::string body;
      int kind = roll(random);
      if (kind < 40) {
        header += "Subject: " + bench_text::Phrase(random, 30) + "\n";
        body = text;
      } else if (kind < 70) {
        header += "Subject: " + bench_text::Phrase(random, 30) +
                  "\nMIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=b\n";
        body = "--b\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n" +
               QuotedPrintable(text) + "\n--b\nContent-Type: text/html\n\n<p>" + text + "</p>\n--b--\n";
      } else if (kind < 90) {
        header += "Subject: " + bench_text::Phrase(random, 30) +
                  "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n";
        body = Base64(text);
      } else {
        header += "Subject: =?UTF-8?Q?" + bench_text::Phrase(random, 20) +
                  "_=C3=BC?=\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=m\n";
        body = "--m\nContent-Type: text/plain\n\n" + text + "\n--m\nContent-Type: application/pdf\n" +
               "Content-Transfer-Encoding: base64\n\n" + Base64(std::string(3000, 'x')) + "--m--\n";
      }
      std::string path = dir.path + "/" + std::to_string(i) + ".RCV";
      kit::WriteFileAtomically(path, header + "\n" + body);
      paths.push_back(std::move(path));
    }
  }
  TempDirectory dir;
  std::vector<std::string> paths;
};

const MixedMailFiles& Files() {
  static const MixedMailFiles files;
  return files;
}

const char* kExpression = "{B}invoice & {B}deadline | {S}report & !{B}unsubscribe";
// The same search with letters beyond ASCII in its terms, which every text is then compared in.
const char* kFoldedExpression = "{B}invoice & {B}deadline | {S}\u00DC & !{B}unsubscribe | {B}gr\u00F6\u00DFe";

void TextSearchDecoded(benchmark::State& state, const char* text) {
  Files();  // made before the clock runs
  std::string expression = text;
  addressing::NormaliseExpression(expression);
  int matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const std::string& path : Files().paths)
      matches += addressing::MessageTextSearch(store::MailMessage::FromFile(path), expression);
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = matches;
}

void BM_TextSearchDecoded(benchmark::State& state) { TextSearchDecoded(state, kExpression); }
BENCHMARK(BM_TextSearchDecoded)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_TextSearchDecodedBeyondAscii(benchmark::State& state) { TextSearchDecoded(state, kFoldedExpression); }
BENCHMARK(BM_TextSearchDecodedBeyondAscii)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The search as it was: the same files, their raw header and body.
void BM_TextSearchRaw(benchmark::State& state) {
  Files();
  std::string expression = kExpression;
  addressing::NormaliseExpression(expression);
  int matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const std::string& path : Files().paths) {
      store::MailMessage message = store::MailMessage::FromFile(path);
      matches += addressing::SearchMessage(message.header, message.body, expression);
    }
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = matches;
}
BENCHMARK(BM_TextSearchRaw)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Hostile input of state.range(0) bytes: the time per doubling is what shows whether it is linear.
void RunOnHostile(benchmark::State& state, const std::string& input, auto&& work) {
  for (auto _ : state) benchmark::DoNotOptimize(work(input));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(input.size()));
}

std::size_t Bytes(const benchmark::State& state) { return std::size_t(state.range(0)); }

// "<" that opens no tag, over and over.
void BM_SafeHtmlStrayLessThan(benchmark::State& state) {
  RunOnHostile(state, std::string(Bytes(state), '<'), [](const std::string& html) { return mime::SafeHtml(html); });
}
BENCHMARK(BM_SafeHtmlStrayLessThan)->RangeMultiplier(2)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

// One tag of many attributes whose values are all character references.
void BM_SafeHtmlEncodedAttributes(benchmark::State& state) {
  std::string html = "<p" + testing_support::Repeated(" t=\"&#114;&amp&#x75\"", Bytes(state) / 20) + ">";
  RunOnHostile(state, html, [](const std::string& h) { return mime::SafeHtml(h); });
}
BENCHMARK(BM_SafeHtmlEncodedAttributes)->RangeMultiplier(2)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

// "&" that begins no reference.
void BM_HtmlToTextAmpersands(benchmark::State& state) {
  RunOnHostile(state, std::string(Bytes(state), '&'), [](const std::string& html) { return mime::HtmlToText(html); });
}
BENCHMARK(BM_HtmlToTextAmpersands)->RangeMultiplier(2)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

std::string TextOnlyPlainText(const std::string& message) {
  return mime::MimeMessage::Parse(message, mime::MimeMessage::Detail::TextOnly).PlainText();
}

// What a filter reads of an HTML message of stray "<".
void BM_TextOnlyParseStrayLessThan(benchmark::State& state) {
  RunOnHostile(state, testing_support::HtmlMessage(std::string(Bytes(state), '<')), TextOnlyPlainText);
}
BENCHMARK(BM_TextOnlyParseStrayLessThan)->RangeMultiplier(2)->Range(64 << 10, 1 << 20)->Unit(benchmark::kMillisecond);

// Empty parts, six bytes each: past the part limit (at 60 KB) the parser reads no further, the
// scan does.
void BM_TextOnlyParseEmptyParts(benchmark::State& state) {
  RunOnHostile(state, testing_support::ManyEmptyParts(Bytes(state) / 6), TextOnlyPlainText);
}
BENCHMARK(BM_TextOnlyParseEmptyParts)->RangeMultiplier(2)->Range(8 << 10, 8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
