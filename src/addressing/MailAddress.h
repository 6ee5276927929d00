#pragma once
// One address-book entry: full name, e-mail address text (one address, or several recipient tokens
// separated by commas), popup flag, alias, notes, and the expansion mark of recipient resolution.
//
// The four single-line fields are always derived from their stored line ("name\address\flag\alias"),
// also when set one by one, so an entry in memory reads exactly as it will after a save and reload:
// a backslash put into the name, address or flag moves the fields just as it will in the file.
#include <string>
#include <string_view>

#include "addressing/PopupFlag.h"

namespace addressing {

class MailAddress {
 public:
  // Copies the stored line; notes empty, mark clear.
  explicit MailAddress(std::string_view storedLine);

  void SetFields(std::string_view fullName, std::string_view address, Popup popup, std::string_view alias);

  const std::string& FullName() const { return m_fullName; }
  const std::string& Address() const { return m_address; }
  Popup PopupFlag() const { return m_popup; }
  const std::string& Alias() const { return m_alias; }

  // LF line ends (CRs are dropped).
  const std::string& Notes() const { return m_notes; }
  void SetNotes(std::string_view notes);

  // Set while recipients are resolved, so that the entry expands at most once per message.
  bool ExpansionMark() const { return m_expansionMark; }
  void SetExpansionMark(bool on) { m_expansionMark = on; }

  // "name\address\Y-or-N\alias", without a line end.
  std::string EntryLine() const;

 private:
  void ParseEntryLine(std::string_view line);

  std::string m_fullName;
  std::string m_address;
  Popup m_popup = Popup::Off;
  std::string m_alias;
  std::string m_notes;
  bool m_expansionMark = false;
};

}  // namespace addressing
