// Messages read as MIME: whatever the input, the readable text and every header value are valid
// UTF-8 without NUL, header values hold no line break, an attachment gives as many bytes as its
// listed size, and shown HTML keeps no script, form or outside reference. Header text encoded for
// sending decodes back to itself.
#include <cstdint>

#include "FuzzSupport.h"
#include "mime/Charset.h"
#include "mime/HeaderText.h"
#include "mime/HtmlText.h"
#include "mime/MimeMessage.h"

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool NameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_';
}

// No element of these names, and no tag loading from anywhere but the message itself.
void CheckSafe(const std::string& html) {
  std::string lower = Lower(html);
  for (std::string_view gone : {"<script", "<form", "<input", "<iframe", "<object", "<embed", "<meta", "<link"}) {
    for (std::size_t at = lower.find(gone); at != std::string::npos; at = lower.find(gone, at + 1)) {
      std::size_t after = at + gone.size();
      FUZZ_CHECK(after < lower.size() && NameChar(lower[after]), "%.*s kept", int(gone.size()), gone.data());
    }
  }
  for (std::size_t lt = lower.find('<'); lt != std::string::npos; lt = lower.find('<', lt + 1)) {
    std::size_t gt = lower.find('>', lt);
    std::string_view tag = std::string_view(lower).substr(lt, gt == std::string::npos ? std::string::npos : gt - lt);
    // A src attribute loads from the message only. An attribute begins outside quotes: inside a
    // value, " src=http" is text.
    bool quoted = false;
    for (std::size_t i = 0; i < tag.size(); ++i) {
      if (tag[i] == '"') quoted = !quoted;
      if (quoted || !tag.substr(i).starts_with(" src=")) continue;
      std::string_view value = tag.substr(i + 5);
      if (value.starts_with("\"")) value.remove_prefix(1);
      FUZZ_CHECK(!value.starts_with("http"), "a remote source kept: %.*s", int(tag.size()), tag.data());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  std::string_view text = in.Rest();

  mime::MimeMessage message = mime::MimeMessage::Parse(text);
  FUZZ_CHECK(mime::IsValidUtf8(message.Text()), "text is not UTF-8");
  FUZZ_CHECK(message.Text().find('\0') == std::string::npos, "text holds a NUL");
  FUZZ_CHECK(message.Text().size() <= mime::kMaxTextBytes * 3 + 4096, "text of %zu bytes", message.Text().size());
  if (message.Kind() == mime::TextKind::Html) CheckSafe(message.Text());
  FUZZ_CHECK(mime::IsValidUtf8(message.PlainText()), "plain text is not UTF-8");
  for (const mime::HeaderLine& h : message.Headers()) {
    FUZZ_CHECK(mime::IsValidUtf8(h.value), "header %s is not UTF-8", h.name.c_str());
    FUZZ_CHECK(h.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos, "header %s breaks a line",
               h.name.c_str());
  }
  for (std::size_t i = 0; i < message.Attachments().size(); ++i) {
    std::optional<std::string> bytes = message.AttachmentBytes(i);
    FUZZ_CHECK(bytes.has_value(), "attachment %zu has no bytes", i);
    FUZZ_CHECK(bytes->size() == message.Attachments()[i].size, "attachment %zu: %zu bytes, listed %llu", i,
               bytes->size(), static_cast<unsigned long long>(message.Attachments()[i].size));
  }

  CheckSafe(mime::SafeHtml(text));
  std::string decoded = mime::DecodeHeaderText(text);
  FUZZ_CHECK(mime::IsValidUtf8(decoded), "decoded header is not UTF-8");
  std::string utf8 = mime::ToUtf8(text.substr(0, 200), "");
  std::string line;
  for (char c : utf8) line += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
  std::size_t first = line.find_first_not_of(' ');
  line = first == std::string::npos ? std::string() : line.substr(first, line.find_last_not_of(' ') - first + 1);
  std::string collapsed;
  for (char c : line)
    if (!(c == ' ' && !collapsed.empty() && collapsed.back() == ' ')) collapsed += c;
  if (line.find("=?") == std::string::npos && collapsed == line)
    FUZZ_CHECK(mime::DecodeHeaderText(mime::EncodeHeaderText(line)) == line, "encoded text does not decode back");
  return 0;
}
