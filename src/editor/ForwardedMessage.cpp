#include "editor/ForwardedMessage.h"

#include "editor/Uuencode.h"
#include "kit/AtomicFile.h"
#include "mime/HeaderText.h"
#include "store/AsciiCase.h"
#include "store/TextLines.h"

namespace editor {
namespace {

// The header without its Bcc fields, wherever they stand (in mail from elsewhere they need not be
// last). A header holds no empty line, so the line a dropped field leaves is taken out again.
std::string WithoutBcc(std::string_view header) {
  std::string rewritten = mime::RewriteHeaderFields(header, [](std::string_view field, std::size_t colon,
                                                               std::string& out) {
    if (colon == std::string_view::npos || !store::EqualsIgnoringCase(field.substr(0, colon), "bcc")) out += field;
  });
  std::string out;
  out.reserve(rewritten.size());
  for (std::size_t i = 0; i < rewritten.size(); ++i)
    if (rewritten[i] != '\n' || (!out.empty() && out.back() != '\n')) out += rewritten[i];
  return out;
}

}  // namespace

std::string ForwardedOriginal(const store::MailMessage& source) {
  store::MailMessage whole = source;
  std::string raw;
  if (source.filePath && kit::ReadWholeFile(*source.filePath, raw))
    whole = store::MailMessage::FromText(store::DropCrBeforeLf(raw));
  if (whole.header.empty()) return whole.body;
  return WithoutBcc(whole.header) + "\n" + whole.body;
}

void AppendForwardedMessage(store::MailMessage& draft, const store::MailMessage& source) {
  if (!draft.body.empty() && draft.body.back() != '\n') draft.body += '\n';
  draft.body += UuencodeForwardedMessage(ForwardedOriginal(source));
}

}  // namespace editor
