#pragma once
// The bytes of the address book, groups and filters in the dialogs' edit fields and back.
//
// Texts are shown decoded (UTF-8, else ISO-8859-1). A field the user left as it was keeps its stored
// bytes, so that opening and closing a dialog never re-encodes an old entry and marks it changed.
#include <QPlainTextEdit>
#include <QString>
#include <string>
#include <string_view>

namespace addressing::ui {

QString Shown(std::string_view bytes);
// The field's text as bytes: `original` when the text still shows it, else UTF-8.
std::string Edited(const QString& text, const std::string& original);
// The same for a one-line field: line ends the user pasted become blanks.
std::string EditedLine(const QString& text, const std::string& original);

// A cell-box row text from its cells. A "`" inside a value would read as a cell tag, so it is shown as "'".
std::string CellRowText(std::initializer_list<std::string_view> cells);

// A chosen file's path as a field of `limit` characters holds it: as chosen, or relative to the
// working directory when only that fits; empty when neither fits (a path cut short names no file).
QString PathWithin(const QString& chosen, int limit);

// A multi-line field that holds at most `limit` characters: typing or pasting beyond it is cut off.
class LimitedTextEdit final : public QPlainTextEdit {
 public:
  LimitedTextEdit(int limit, QWidget* parent = nullptr);

 private:
  int m_limit;
};

}  // namespace addressing::ui
