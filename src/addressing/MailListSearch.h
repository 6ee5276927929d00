#pragma once
// Searching the message files of a mail list with a search expression.
#include <string_view>
#include <vector>

namespace store {
class MailEntry;
class MailList;
}  // namespace store

namespace addressing {

// The entries whose message file matches the expression, in list order; every hit is kept, also
// those whose sort keys compare equal. The entries still belong to the list. The expression is
// taken as typed (it is normalised here); unreadable message files do not match.
std::vector<store::MailEntry*> SearchMailList(const store::MailList& list, std::string_view expression);

}  // namespace addressing
