#include "store/IndexLine.h"

#include <cstdio>

#include "kit/AtomicFile.h"
#include "mime/Charset.h"
#include "mime/HeaderText.h"
#include "store/HeaderDate.h"
#include "store/HeaderFields.h"
#include "store/MessageFileName.h"
#include "store/StoreLayout.h"
#include "store/TextLines.h"

namespace store {
namespace {

// Bytes that would split the line or its fields when it is read back.
bool BreaksLine(char c) { return c == '\0' || c == kFieldSeparator || c == '\r' || c == '\n'; }

void Place(std::string& line, std::size_t column, std::string_view text, std::size_t width) {
  for (std::size_t i = 0; i < width && i < text.size() && column + i < kFixedPartLength; ++i)
    line[column + i] = BreaksLine(text[i]) ? ' ' : text[i];
}

void Cut(std::string& value, std::size_t cut) {
  if (value.size() > cut) value.resize(mime::IsValidUtf8(value) ? mime::Utf8CutPoint(value, cut) : cut);
}

// The longest field line read for an index entry: enough for the encoded words of a value that
// decodes to well past its cut, so that no word is cut before it is decoded.
constexpr std::size_t kEncodedFieldCapacity = 4096;

// The value of a header field for the variable part: leading blanks and control characters
// removed, encoded words decoded (RFC 2047) so that lists show, sort and find the text people read,
// cut to `cut` bytes without splitting a UTF-8 character. Values without encoded words keep their
// bytes as they are.
std::string FieldValue(std::string_view text, std::string_view name, std::size_t cut = std::string::npos) {
  std::string field;
  if (FindHeaderField(text, name, field, kEncodedFieldCapacity) < 0) return {};
  std::size_t start = name.size();
  while (start < field.size() && static_cast<unsigned char>(field[start]) <= 32) ++start;
  std::string value = field.substr(start);
  if (value.find("=?") != std::string::npos) {
    // A field longer than was read may end inside a word; that stub would show as code.
    std::size_t open = value.rfind("=?");
    if (field.size() >= kEncodedFieldCapacity && value.find("?=", open + 2) == std::string::npos) value.resize(open);
    value = mime::DecodeHeaderText(value);
  }
  Cut(value, cut);
  for (char& c : value)
    if (BreaksLine(c)) c = ' ';
  return value;
}

}  // namespace

void WriteFileNameColumns(std::string& line, std::string_view fileName) {
  if (line.size() < kFixedPartLength) line.resize(kFixedPartLength, ' ');
  auto dot = fileName.find('.');
  std::string_view base = fileName.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : fileName.substr(dot + 1);
  ext = ext.substr(0, ext.find(' '));
  for (std::size_t i = 0; i < 8; ++i) line[kNameColumn + i] = ' ';
  line[kNameSeparatorColumn] = ' ';
  for (std::size_t i = 0; i < 3; ++i) line[kExtensionColumn + i] = ' ';
  Place(line, kNameColumn, base, 8);
  Place(line, kExtensionColumn, ext, 3);
}

int BuildIndexLine(std::string_view messageText, std::string& line, std::string& messagePath, AssignNewName assign,
                   kit::Clock& clock) {
  line.assign(kFixedPartLength, ' ');
  char count[32];
  int n = std::snprintf(count, sizeof count, "%10ld", CountTextLines(messageText));
  Place(line, kLineCountColumn, std::string_view(count, std::size_t(n)), kLineCountWidth);

  if (assign == AssignNewName::Yes) {
    auto slash = messagePath.rfind('/');
    std::string prefix = slash == std::string::npos ? std::string() : messagePath.substr(0, slash + 1);
    if (!prefix.empty()) kit::MakePrivateDirectory(prefix.substr(0, prefix.size() - 1));
    std::string name;
    if (UniqueMessageName(name, prefix, kReceivedExtension, clock) != 0) return -1;
    messagePath = std::move(name);
  }

  const std::string fileName = FileNameOf(messagePath);
  if (fileName.size() <= 11) {
    WriteFileNameColumns(line, fileName);
  } else {
    // Such names are not made by this program; they are kept as far as the fixed part reaches.
    Place(line, kNameColumn, fileName, kFixedPartLength - kNameColumn);
    line[kNameSeparatorColumn] = ' ';
  }

  std::string dateField;
  if (FindHeaderField(messageText, "Date:", dateField) >= 0) {
    std::string date, time;
    if (ReadDateColumns(std::string_view(dateField).substr(5), date, time)) {
      Place(line, kDateColumn, date, kDateWidth);
      Place(line, kTimeColumn, time, kTimeWidth);
    }
  }

  line += FieldValue(messageText, "From:", kFromCut);
  line += kFieldSeparator;
  line += FieldValue(messageText, "Subject:", kSubjectCut);
  line += kFieldSeparator;
  line += kFieldSeparator;
  std::string to = FieldValue(messageText, "To:");
  if (to.size() > kToCut) {
    Cut(to, kToCut);
    to += "...";
  }
  line += to;

  // The list control of the index views takes "`" as its escape character.
  for (char& c : line)
    if (c == '`') c = '\'';
  return 0;
}

}  // namespace store
