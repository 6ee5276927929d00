/*
 * Reads and writes an address-book entry's backslash-separated stored line. Every field setter
 * except SetNotes goes through ParseEntryLine, which resets the popup flag and the alias before
 * splitting. EntryLine writes the fields back in the same order.
 */
#include "addressing/MailAddress.h"

#include "addressing/DataFileText.h"
#include "store/AsciiCase.h"

namespace addressing {

MailAddress::MailAddress(std::string_view storedLine) { ParseEntryLine(storedLine); }

void MailAddress::SetFields(std::string_view fullName, std::string_view address, Popup popup,
                            std::string_view alias) {
  std::string line;
  // Four extra characters: the three backslash separators and the popup letter.
  line.reserve(fullName.size() + address.size() + alias.size() + 4);
  line.append(fullName).append(1, '\\').append(address).append(1, '\\');
  line.append(1, PopupLetter(popup)).append(1, '\\').append(alias);
  ParseEntryLine(line);
}

void MailAddress::SetNotes(std::string_view notes) { m_notes = WithoutCarriageReturns(notes); }

std::string MailAddress::EntryLine() const {
  std::string line = m_fullName;
  line += '\\';
  line += m_address;
  line += '\\';
  line += PopupLetter(m_popup);
  line += '\\';
  line += m_alias;
  return line;
}

void MailAddress::ParseEntryLine(std::string_view line) {
  m_popup = Popup::Off;
  m_alias.clear();
  auto first = line.find('\\');
  // Without any backslash the whole line is both name and address; with one backslash the address
  // runs to the end and popup and alias keep their cleared values.
  if (first == std::string_view::npos) {
    m_fullName = line;
    m_address = line;
    return;
  }
  m_fullName = line.substr(0, first);
  std::string_view rest = line.substr(first + 1);
  auto second = rest.find('\\');
  m_address = rest.substr(0, second);
  if (second == std::string_view::npos) return;
  rest = rest.substr(second + 1);
  // Only the first character of the flag piece counts, in either case: "y\ann" or "Yes\ann" gives
  // On, while an empty or other piece stays Off.
  if (!rest.empty() && store::AsciiUpper(rest.front()) == 'Y') m_popup = Popup::On;
  auto third = rest.find('\\');
  if (third != std::string_view::npos) m_alias = rest.substr(third + 1);
}

}  // namespace addressing
