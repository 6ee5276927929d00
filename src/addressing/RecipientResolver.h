#pragma once
// Turns the To, Cc and Bcc texts of an outgoing message into literal recipients, following aliases,
// groups, "$" list files and "\" escapes.
//
// The text is split at commas, and each piece is taken exactly as written (no blanks removed): an
// empty piece gives nothing; "\rest" gives the rest unchanged; "$path" resolves each line of a list
// file; a group (by to-line, then tag) resolves its enabled members; an alias resolves its address
// text; anything else is a recipient as it stands. Every group and alias expands at most once between
// two ClearExpansionMarks calls on the book and the groups — the send thread clears them once per
// message, so a name repeated in Bcc after To or Cc adds nothing.
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace addressing {

class AddressBook;
class AddressGroupManager;

// Receives one recipient text; it may still hold a display name or several addresses, which the
// sink (the SMTP client's RCPT step) takes apart itself. Its outcome is not the resolver's business.
using RecipientSink = std::function<void(const std::string& recipient)>;
// Receives the progress texts "To: %s ..." for the send thread's status line.
using ProgressSink = std::function<void(const std::string& statusText)>;

// Each expansion is read into a working text of this many characters at most; longer address texts,
// member texts and list-file lines are cut there.
inline constexpr std::size_t kMaxExpansionText = 519;

// Aliases, groups and list files nest at most this deep; what lies deeper is not expanded, and the
// user is told once per resolution.
inline constexpr int kMaxExpansionDepth = 64;

class RecipientResolver {
 public:
  // The book and the groups may be null (nothing found in them); the progress sink may be empty.
  RecipientResolver(AddressBook* book, AddressGroupManager* groups, ProgressSink progress = {});

  void ResolveRecipients(std::string_view text, const RecipientSink& sink);

 private:
  void ResolveToken(std::string_view token, const RecipientSink& sink);
  void ResolveListFile(const std::string& path, const RecipientSink& sink);
  // Returns true when the token names a group (expanded or already marked).
  bool ResolveGroup(std::string_view token, const RecipientSink& sink);
  bool ResolveAlias(std::string_view token, const RecipientSink& sink);
  void ShowProgress(std::string_view text) const;

  AddressBook* m_book;
  AddressGroupManager* m_groups;
  ProgressSink m_progress;
  // The list files being read further up the recursion, by device and inode: a list file that names
  // itself, directly or through others, adds nothing the second time instead of recursing forever.
  std::vector<std::pair<dev_t, ino_t>> m_openListFiles;
  int m_depth = 0;
  bool m_tooDeepReported = false;
};

// With the book and the groups registered as "AddressBook" and "AddressGroupManager".
void ResolveRecipients(std::string_view text, const RecipientSink& sink, const ProgressSink& progress);

// List files are named "*.lst" (in any letter case); no other file is read as one, since a "$" token
// can come from a received message's header by way of a reply.
bool IsListFileName(std::string_view path);

}  // namespace addressing
