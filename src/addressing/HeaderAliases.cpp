/*
 * Expands aliases in a comma-separated address header field. A piece holding an "@" is kept as
 * typed; any other piece is trimmed and looked up first as an address book alias, then as a group
 * tag, each under its owner's lock, and replaced by the address or group line found. The second
 * overload takes the book and groups from the object registry.
 */
#include "addressing/HeaderAliases.h"

#include "addressing/AddressBook.h"
#include "addressing/AddressGroupManager.h"
#include "kit/ObjectRegistry.h"

namespace addressing {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

HeaderAliasExpansion ExpandHeaderAliases(std::string_view field, const AddressBook* book,
                                         const AddressGroupManager* groups) {
  HeaderAliasExpansion result;
  std::string joined;
  for (std::size_t start = 0;;) {
    auto comma = field.find(',', start);
    // With no further comma the length is npos, so the last piece runs to the end of the field.
    std::string_view token = field.substr(start, comma == std::string_view::npos ? comma : comma - start);
    // Commas are put back between pieces so the rewritten field keeps its separation.
    if (start > 0) joined += ',';
    if (token.find('@') != std::string_view::npos) {
      joined += token;
    } else {
      // Pieces are taken whole, however long: a piece cut short would lose what the user typed once
      // another piece is replaced and the field rewritten.
      std::string_view name = TrimBlanks(token);
      std::string replacement;
      bool found = false;
      if (!name.empty() && book) {
        // The lock is held only for the lookup and the copy into replacement; the entry pointer is
        // not used after it.
        auto lock = book->Lock();
        if (const MailAddress* entry = book->FindByAlias(name)) {
          replacement = entry->Address();
          found = true;
        }
      }
      if (!found && !name.empty() && groups) {
        auto lock = groups->Lock();
        if (const AddressGroup* group = groups->FindByTag(name)) {
          replacement = group->ToLine();
          found = true;
        }
      }
      // An unmatched piece is written trimmed, which shows only when another piece was replaced.
      joined += found ? std::string_view(replacement) : name;
      result.changed = result.changed || found;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // With no replacement the original field is returned untouched, blanks included; e.g. "bob ,
  // x@y" with no alias "bob" comes back exactly as given.
  result.text = result.changed ? std::move(joined) : std::string(field);
  return result;
}

HeaderAliasExpansion ExpandHeaderAliases(std::string_view field) {
  auto& registry = kit::ObjectRegistry::Instance();
  return ExpandHeaderAliases(field, registry.GetObject<AddressBook>(kAddressBookObject),
                             registry.GetObject<AddressGroupManager>(kAddressGroupManagerObject));
}

}  // namespace addressing
