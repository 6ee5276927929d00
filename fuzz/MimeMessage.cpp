// Messages read as MIME: whatever the input, the readable text and every header value are valid
// UTF-8 without NUL, header values hold no line break, an attachment gives as many bytes as its
// listed size, and shown HTML keeps no script, form or outside reference, read as the viewer reads
// it (ShownHtml.h). A text-only reading gives the same plain text. Header text encoded for sending
// decodes back to itself.
#include <cstdint>

#include "FuzzSupport.h"
#include "ShownHtml.h"
#include "mime/Charset.h"
#include "mime/HeaderText.h"
#include "mime/HtmlText.h"
#include "mime/MimeMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  std::string_view text = in.Rest();

  mime::MimeMessage message = mime::MimeMessage::Parse(text);
  FUZZ_CHECK(mime::IsValidUtf8(message.Text()), "text is not UTF-8");
  FUZZ_CHECK(message.Text().find('\0') == std::string::npos, "text holds a NUL");
  FUZZ_CHECK(message.Text().size() <= mime::kMaxTextBytes * 3 + 4096, "text of %zu bytes", message.Text().size());
  if (message.Kind() == mime::TextKind::Html) fuzzing::CheckShownHtml(message.Text());
  FUZZ_CHECK(mime::IsValidUtf8(message.PlainText()), "plain text is not UTF-8");
  // What a search reads, without the work of showing.
  mime::MimeMessage textOnly = mime::MimeMessage::Parse(text, mime::MimeMessage::Detail::TextOnly);
  FUZZ_CHECK(textOnly.PlainText() == message.PlainText(), "a text-only reading gives other text");
  FUZZ_CHECK(textOnly.Incomplete() == message.Incomplete(), "a text-only reading is complete otherwise");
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

  fuzzing::CheckShownHtml(mime::SafeHtml(text));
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
