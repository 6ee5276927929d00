#pragma once
// The names of received message files on their way into a store: given to files in the inbox
// directory while their index lines are not yet safe on disk. A check killed in that span (a crash,
// a power cut, kill -9) would leave files that no index names: a later rebuild of the index would
// list each of them beside the copy the next check fetches again, since nothing was acknowledged.
//
// So every name is written to a list beside the inbox index ("<index>.pnd"), and the list flushed
// to disk, before any file gets that name; whoever next stores into that inbox removes the files a
// list left behind names that no index names. The list is locked (flock) while its owner lives, so
// a list in use is never taken for a leftover, and a killed owner's lock goes with its process.
//
// List format: the inbox index's file name on the first line, then one message file name a line.
// Only names of the form "XXXXXXXX.RCV" (any letter case) in the index's own directory are ever
// removed, whatever else the file holds.
#include <memory>
#include <string>
#include <vector>

namespace store {

class PendingArrivals {
 public:
  // Takes the list of the inbox index at `indexPath`: first removes what an interrupted predecessor
  // left (as RemoveInterruptedArrivals does), then holds the list, empty, until destroyed. Null with
  // errno set when the list cannot be made, or EWOULDBLOCK when another program holds it (it is
  // storing into the same inbox right now).
  static std::unique_ptr<PendingArrivals> Take(const std::string& indexPath);
  ~PendingArrivals();  // removes the list when nothing on it is pending
  PendingArrivals(const PendingArrivals&) = delete;
  PendingArrivals& operator=(const PendingArrivals&) = delete;

  // Adds file names (without directory) to what is pending and flushes the list to disk. Only once
  // this has returned 0 may a file be given one of them. 0, or the errno of the failed step.
  int Add(const std::vector<std::string>& names);
  // The name is off the list at its next write: its index line is safe on disk, or no file of ours
  // has it (gone again, or never given). The list itself goes when nothing is left on it.
  void Settled(const std::string& name);

 private:
  PendingArrivals(std::string path, std::string indexName, int fd);

  std::string m_path;
  std::string m_indexName;
  int m_fd;
  std::vector<std::string> m_pending;
};

// The list belonging to the inbox index at `indexPath`.
std::string PendingArrivalsPath(const std::string& indexPath);

// When a list of the inbox index at `indexPath` is left by a check that did not finish (nobody holds
// it), removes each file it names that neither the inbox index nor its outbox twin names, then the
// list. A list in use, or an index that cannot be read, leaves everything in place. Returns the
// number of files removed.
int RemoveInterruptedArrivals(const std::string& indexPath);

}  // namespace store
