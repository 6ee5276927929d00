#pragma once
// The header dialog's expansion of a To, CC or BCC field when the user leaves it: aliases become
// their address text and group tags their to-line (the send thread finds the group again by it).
// Pieces holding "@" are addresses and stay exactly as typed.
#include <string>
#include <string_view>

namespace addressing {

class AddressBook;
class AddressGroupManager;

struct HeaderAliasExpansion {
  bool changed = false;  // at least one piece was replaced
  std::string text;      // the new field text; the field as it was when nothing changed
};

// The book and the groups may be null (nothing found in them). Expansion marks are not involved.
HeaderAliasExpansion ExpandHeaderAliases(std::string_view field, const AddressBook* book,
                                         const AddressGroupManager* groups);

// With the registered "AddressBook" and "AddressGroupManager".
HeaderAliasExpansion ExpandHeaderAliases(std::string_view field);

}  // namespace addressing
