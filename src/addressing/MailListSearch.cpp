/*
 * Tests each entry of a mail list in list order, reading its message file and matching it against
 * the expression, which is normalised once beforehand.
 */
#include "addressing/MailListSearch.h"

#include <string>
#include <unistd.h>

#include "addressing/SearchExpression.h"
#include "store/MailList.h"
#include "store/MailMessage.h"

namespace addressing {

std::vector<store::MailEntry*> SearchMailList(const store::MailList& list, std::string_view expression) {
  std::string normalised(expression);
  NormaliseExpression(normalised);
  std::vector<store::MailEntry*> hits;
  for (store::MailEntry& entry : list.entries) {
    std::string path = store::MessagePath(list.path, entry);
    // Entries with no message path, or whose file this process cannot read, are skipped, not
    // counted as matches.
    if (path.empty()) continue;
    if (::access(path.c_str(), R_OK) != 0) continue;
    store::MailMessage message = store::MailMessage::FromFile(path);
    if (MessageTextSearch(message, normalised)) hits.push_back(&entry);
  }
  return hits;
}

}  // namespace addressing
