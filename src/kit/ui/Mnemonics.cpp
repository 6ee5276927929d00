/*
 * Converts the program's byte strings and labels into Qt text. Bytes are decoded as UTF-8, and as
 * Latin-1 when that fails. Labels then have their "~" mnemonic mark turned into Qt's "&".
 */
#include "kit/ui/Mnemonics.h"

#include <QStringDecoder>

namespace kit::ui {

QString DisplayText(std::string_view bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  if (!utf8.hasError()) return text;
  return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

QString MnemonicText(std::string_view label) {
  QString text = DisplayText(label);
  QString out;
  out.reserve(text.size() + 1);
  bool marked = false;
  for (QChar c : text) {
    if (c == u'&') {
      out += u"&&";
    } else if (c == u'~' && !marked) {
      out += u'&';
      marked = true;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace kit::ui
