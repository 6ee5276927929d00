/*
 * Gives group-member text its display resolution, looking a token up as a group tag before trying
 * it as an alias, so a group wins over an alias of the same name. Each lookup holds only its own
 * lock.
 */
#include "addressing/MemberResolution.h"

#include "addressing/AddressBook.h"
#include "addressing/AddressGroupManager.h"

namespace addressing {
namespace {

std::string OneToken(std::string_view text, const AddressBook* book, const AddressGroupManager* groups) {
  if (text.empty()) return {};
  if (text.front() == '\\') return std::string(text.substr(1));
  if (text.front() == '$') return "File: " + std::string(text.substr(1));
  if (groups) {
    auto lock = groups->Lock();
    if (const AddressGroup* group = groups->FindByTag(text)) return "Group: " + group->ToLine();
  }
  if (book) {
    auto lock = book->Lock();
    if (const MailAddress* entry = book->FindByAlias(text)) return "Address: " + entry->Address();
  }
  return {};
}

}  // namespace

std::string MemberResolution(std::string_view text, const AddressBook* book, const AddressGroupManager* groups) {
  // An escape or a list file takes the whole text, commas and all.
  if (text.empty() || text.front() == '\\' || text.front() == '$' || text.find(',') == std::string_view::npos)
    return OneToken(text, book, groups);
  std::string joined;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    std::string one = OneToken(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start), book,
                               groups);
    // Tokens without a resolution are dropped, so "ann,zzz,bob" with zzz unknown gives "Address:
    // …; Address: …" with no empty piece. Pieces are not trimmed: " bob" is looked up with its
    // leading blank.
    if (!one.empty()) joined += (joined.empty() ? "" : "; ") + one;
    if (comma == std::string_view::npos) return joined;
    start = comma + 1;
  }
}

}  // namespace addressing
