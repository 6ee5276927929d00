#pragma once
// Labels in the program mark their keyboard mnemonic with "~" ("~Reply", "E~xit..."); Qt marks it with
// "&". A literal "&" must be doubled so Qt shows it.
#include <QString>
#include <string_view>

namespace kit::ui {

QString MnemonicText(std::string_view label);

// Text from the core (bytes) for display: UTF-8 when it is valid, else ISO-8859-1.
QString DisplayText(std::string_view bytes);

}  // namespace kit::ui
