/*
 * Converts between stored bytes and the text shown in dialog fields, joins cells into a cell-box
 * row, fits a chosen path to a field's length, and caps the length of a multi-line field.
 */
#include "addressing/ui/FieldText.h"

#include <QDir>
#include <QTextCursor>

#include "kit/ui/Mnemonics.h"

namespace addressing::ui {

QString Shown(std::string_view bytes) { return kit::ui::DisplayText(bytes); }

std::string Edited(const QString& text, const std::string& original) {
  // The original is compared after decoding, so stored ISO-8859-1 bytes shown and left unchanged
  // come back as those same bytes rather than re-encoded as UTF-8.
  if (text == Shown(original)) return original;
  return text.toStdString();
}

std::string EditedLine(const QString& text, const std::string& original) {
  std::string out = Edited(text, original);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string CellRowText(std::initializer_list<std::string_view> cells) {
  std::string row;
  bool first = true;
  for (std::string_view cell : cells) {
    if (!first) row += "`T";
    first = false;
    // For example, the cells "a`b" and "c" give "a'b`Tc".
    for (char c : cell) row += c == '`' ? '\'' : c;
  }
  return row;
}

QString PathWithin(const QString& chosen, int limit) {
  if (chosen.size() <= limit) return chosen;
  QString relative = QDir::current().relativeFilePath(chosen);
  // Example: with limit 80, a 120-character absolute path whose relative form is 30 characters
  // returns the relative form.
  return relative.size() <= limit ? relative : QString();
}

LimitedTextEdit::LimitedTextEdit(int limit, QWidget* parent) : QPlainTextEdit(parent), m_limit(limit) {
  setTabChangesFocus(true);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    QString text = toPlainText();
    if (text.size() <= m_limit) return;
    QTextCursor cursor = textCursor();
    // The caret is clamped to the limit before the text is replaced, because setPlainText moves
    // it. setPlainText fires textChanged again, but the text is then within the limit, so that
    // second call returns at once.
    int at = std::min<int>(cursor.position(), m_limit);
    setPlainText(text.left(m_limit));
    cursor = textCursor();
    cursor.setPosition(at);
    setTextCursor(cursor);
  });
}

}  // namespace addressing::ui
