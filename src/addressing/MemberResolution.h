#pragma once
// What a group member's text stands for, as the group dialogs show it beside the text: the escaped
// address itself, the list file, the group's to-line or the alias's address.
#include <string>
#include <string_view>

namespace addressing {

class AddressBook;
class AddressGroupManager;

// "\rest" → rest; "$path" → "File: path"; a group's tag → "Group: <to-line>"; an alias →
// "Address: <address>"; otherwise empty. A text of several comma-separated tokens (as "Select from
// Address Book" makes it) shows each token's resolution, those that have one, joined by "; ".
// The book and the groups may be null.
std::string MemberResolution(std::string_view text, const AddressBook* book, const AddressGroupManager* groups);

}  // namespace addressing
