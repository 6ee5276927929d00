// Header fields of received mail: finding a field, and the header of a reply built from them. A
// reply's header holds only the lines this program writes: nothing the sender put into a field may
// start a line of its own or hide one (CR, LF, NUL).
#include <algorithm>
#include <cstdint>

#include "FuzzSupport.h"
#include "kit/Clock.h"
#include "store/AsciiCase.h"
#include "store/ComposeHeader.h"
#include "store/HeaderFields.h"
#include "store/MailMessage.h"

namespace {

void CheckFind(std::string_view text, std::string_view name, std::size_t capacity) {
  std::string line;
  long at = store::FindHeaderField(text, name, line, capacity);
  if (at < 0) {
    FUZZ_CHECK(line.empty(), "a miss leaves a line");
    return;
  }
  const auto pos = static_cast<std::size_t>(at);
  FUZZ_CHECK(pos < text.size() && (pos == 0 || text[pos - 1] == '\n'), "offset %ld is no line start", at);
  FUZZ_CHECK(line.size() <= capacity, "%zu characters for a capacity of %zu", line.size(), capacity);
  FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos, "a line end in the joined field");
  std::size_t compared = std::min(name.size(), line.size());
  FUZZ_CHECK(!name.empty() && line[0] == name[0] &&
                 store::EqualsIgnoringCase(std::string_view(line).substr(0, compared), name.substr(0, compared)),
             "the field found does not carry its name");
  // Nothing before it in the header is an empty line.
  std::string_view before = text.substr(0, pos);
  FUZZ_CHECK(before.find("\n\n") == std::string_view::npos && before.find("\n\r\n") == std::string_view::npos &&
                 !before.starts_with("\n") && !before.starts_with("\r\n"),
             "a field found in the body");
}

bool StartsWith(std::string_view line, std::string_view name) { return line.substr(0, name.size()) == name; }

void CheckReplyHeader(const std::string& header) {
  static constexpr std::string_view kWritten[] = {"From: ", "Reply-to: ", "Return-receipt-to: ", "Date: ",
                                                  "To: ",   "Subject: ",  "In-Reply-To: ",       "Cc: "};
  FUZZ_CHECK(header.find('\0') == std::string::npos, "a NUL in the reply header");
  FUZZ_CHECK(header.find('\r') == std::string::npos, "a CR in the reply header");
  FUZZ_CHECK(header.empty() || header.back() == '\n', "the header's last line is not ended");
  bool seen[std::size(kWritten)] = {};
  std::string_view folded;  // the blanks a continuation of the previous line starts with
  for (std::string_view line : fuzzing::SplitLines(header)) {
    if (!folded.empty() && StartsWith(line, folded) && line.size() > folded.size())
      continue;
    std::size_t i = 0;
    while (i < std::size(kWritten) && !StartsWith(line, kWritten[i])) ++i;
    FUZZ_CHECK(i < std::size(kWritten), "a reply header line the sender chose: \"%.*s\"", int(line.size()),
               line.data());
    FUZZ_CHECK(!seen[i], "two %.*s lines", int(kWritten[i].size()), kWritten[i].data());
    seen[i] = true;
    folded = kWritten[i] == "To: " ? "    " : kWritten[i] == "Cc: " ? "    " : "";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const std::size_t capacity = in.Byte() * 4u + 1;
  // The names the program looks for are its own words: no NUL, CR or LF, which a found field's
  // text never carries.
  std::string_view name = in.Part().substr(0, 80);
  name = name.substr(0, std::min(name.find_first_of(std::string_view("\0\r\n", 3)), name.size()));
  std::string_view text = in.Rest();

  for (std::string_view known : {"From:", "To:", "Subject:", "Reply-To:", "Message-ID:", "Date:"})
    CheckFind(text, known, store::kFieldCapacity);
  CheckFind(text, name, capacity);

  store::MailMessage source = store::MailMessage::FromText(text);
  std::string address;
  int choice = store::ChooseReplyAddress(source, address);
  FUZZ_CHECK(choice >= 0 && choice <= 4, "choice %d", choice);
  FUZZ_CHECK(choice != 0 || address.empty(), "no choice, yet the address \"%s\"", address.c_str());

  store::SenderSettings settings;
  settings.fromAddress = "me@example.org";
  kit::VirtualClock clock(820'000'000);
  store::MailMessage reply = store::MakeReplyMessage(source, std::nullopt, std::nullopt, "", settings, clock);
  CheckReplyHeader(reply.header);
  return 0;
}
