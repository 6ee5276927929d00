#pragma once
// What a message window asks of the index view that opened it. The view names entries by their
// message file names, never by pointers into its list: the list may be reloaded while a window is
// open. Every call runs on the window thread.
#include <optional>
#include <string>
#include <vector>

#include "kit/Window.h"
#include "store/MailEntry.h"
#include "store/MailMessage.h"

class QWidget;

namespace compose::ui {

enum class Step { Next, Previous };
enum class DeleteCurrent { No, Yes };

class MessageIndex {
 public:
  virtual ~MessageIndex() = default;

  // The message file of an entry of this view.
  virtual std::string MessagePathOf(const store::MailEntry& entry) const = 0;
  // Deletes the entry (its file, its row) and saves the list; false when it is no longer listed.
  virtual bool DeleteEntry(const std::string& fileName) = 0;
  // The entry after or before the one named, in row order, marked read and recorded as what
  // `window` shows now; with DeleteCurrent::Yes the named one is deleted first. None at the end.
  virtual std::optional<store::MailEntry> StepEntry(QWidget* window, const std::string& fileName, Step step,
                                                    DeleteCurrent remove) = 0;
  // The view's text-search hits.
  virtual bool HasSearchHits() const = 0;
  virtual std::optional<store::MailEntry> StepSearchHit(QWidget* window, const std::string& fileName, Step step) = 0;
  // Copies or moves the entry into a folder the user picks. True when it was filed.
  virtual bool FileEntry(const std::string& fileName, bool move) = 0;
  // A command of the main window (the window list, the folder index).
  virtual void MainCommand(int command) = 0;
  // Every open message window of the program, for tiling and cascading.
  virtual std::vector<QWidget*> MessageWindows() const = 0;
  // Where the window posts UM_MESSAGECLOSED.
  virtual kit::WindowRef IndexWindow() const = 0;

  // What is sent from a window of this view goes to the program's outbox: a new outbox file and
  // entry for the message (its file name, or none with `problem` saying why), and its queueing for
  // the send thread (`keep`: it stays in the outbox once sent). False when there is no send thread.
  virtual std::optional<std::string> AddOutgoing(const store::MailMessage& message, std::string& problem) = 0;
  virtual bool QueueOutgoing(const std::string& fileName, bool keep) = 0;
  // Marks the named entry of this view answered ("R"), saves the list and redraws its row.
  virtual void MarkReplied(const std::string& fileName) = 0;
  // This view is the outbox itself (not a folder).
  virtual bool IsOutbox() const = 0;
};

}  // namespace compose::ui
