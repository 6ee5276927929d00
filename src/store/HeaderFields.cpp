#include "store/HeaderFields.h"

#include "store/AsciiCase.h"
#include "store/MailMessage.h"

namespace store {
namespace {

// Appends a piece of a field line, stopping at the capacity. The CR of a CR LF line end goes; a
// CR inside the line becomes a blank, since readers that take a bare CR for a line end would see a
// header line of the sender's choosing in it; a NUL goes, since it would end the text for readers
// of C strings.
void AppendFieldText(std::string& out, std::string_view piece, std::size_t capacity) {
  if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
  for (char c : piece) {
    if (out.size() >= capacity) return;
    if (c != '\0') out.push_back(c == '\r' ? ' ' : c);
  }
}

std::string_view LineAt(std::string_view text, std::size_t pos, std::size_t& next) {
  std::size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  next = end + 1;
  return text.substr(pos, end - pos);
}

void TakeValue(std::string_view line, std::size_t nameLength, std::string& value) {
  std::size_t start = nameLength;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  value.assign(line.substr(start));
}

}  // namespace

long FindHeaderField(std::string_view text, std::string_view name, std::string& line, std::size_t capacity) {
  line.clear();
  if (name.empty()) return -1;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next;
    std::string_view current = LineAt(text, pos, next);
    if (current.empty() || current == "\r") return -1;  // the empty line ends the header
    if (current.size() >= name.size() && current[0] == name[0] &&
        EqualsIgnoringCase(current.substr(0, name.size()), name)) {
      AppendFieldText(line, current, capacity);
      while (next < text.size() && line.size() < capacity && (text[next] == ' ' || text[next] == '\t')) {
        std::string_view more = LineAt(text, next, next);
        std::size_t skip = more.find_first_not_of(" \t");
        more = skip == std::string_view::npos ? std::string_view() : more.substr(skip);
        AppendFieldText(line, " ", capacity);
        AppendFieldText(line, more, capacity);
      }
      return static_cast<long>(pos);
    }
    pos = next;
  }
  return -1;
}

int GetHeaderValue(MailMessage& message, std::string_view name, std::string& value, std::size_t capacity) {
  std::string fieldName(name);
  fieldName += ':';
  std::string line;
  message.lastFieldPos = FindHeaderField(message.header, fieldName, line, capacity);
  if (message.lastFieldPos < 0) {
    value.clear();
    return 0;
  }
  TakeValue(line, fieldName.size(), value);
  return 1;
}

int GetFieldAnywhere(MailMessage& message, std::string_view name, std::string& value, std::size_t capacity) {
  if (GetHeaderValue(message, name, value, capacity)) return 1;
  std::string fieldName(name);
  fieldName += ':';
  std::string line;
  if (FindHeaderField(message.body, fieldName, line, capacity) < 0) return 0;
  TakeValue(line, fieldName.size(), value);
  return 2;
}

int ChooseReplyAddress(MailMessage& message, std::string& address) {
  // The header first; only a header without either field sends the search into the body, where a
  // bounced or forwarded message keeps the original header lines.
  for (int inBody = 0; inBody < 2; ++inBody) {
    std::string_view text = inBody ? std::string_view(message.body) : std::string_view(message.header);
    std::string fromLine, replyLine;
    bool haveFrom = FindHeaderField(text, "From:", fromLine) >= 0;
    bool haveReply = FindHeaderField(text, "Reply-to:", replyLine) >= 0;
    std::string from, reply;
    if (haveFrom) TakeValue(fromLine, 5, from);
    if (haveReply) TakeValue(replyLine, 9, reply);
    int base = inBody ? 2 : 0;
    if (haveFrom && haveReply) {
      if (EqualsIgnoringCase(from, reply)) {
        address = from;
        return base + 1;
      }
      address = reply;
      return base + 2;
    }
    if (haveFrom || haveReply) {
      address = haveFrom ? from : reply;
      return base + 1;
    }
  }
  address.clear();
  return 0;
}

std::string SingleLineValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  bool afterBreak = false;
  for (const char c : value) {
    if (c == '\0') continue;
    if (c == '\r' || c == '\n') {
      afterBreak = true;
      continue;
    }
    if (afterBreak) {
      // A line break and the blanks that begin the next line are one blank, as unfolding gives;
      // a break at either end of the value is none.
      if (c == ' ' || c == '\t') continue;
      if (!out.empty() && out.back() != ' ' && out.back() != '\t') out.push_back(' ');
      afterBreak = false;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace store
