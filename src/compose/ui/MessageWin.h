#pragma once
// The message window: one message of an index view, read, stepped through, filed, saved, printed,
// detached and searched. It owns the menu bar, the keys, the tool bar and the pane display settings
// (kept in the program profile); its client is the message form with the two text panes. Commands
// that move, delete or file the message go through the index view that opened it.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compose/MessageWindowSettings.h"
#include "compose/ui/MessageIndex.h"
#include "editor/ui/MleWindow.h"
#include "kit/ui/FrameWindow.h"
#include "store/MailEntry.h"

class QMenu;

namespace kit {
class Profile;
}

namespace compose::ui {

class BaseMessageForm;
class EditHeaderForm;
class MessageToolBar;

class MessageWin : public kit::ui::FrameWindow {
 public:
  // `viewName` is "InBox" for the inbox and folder views, "OutBox" for the outbox; with the window
  // number it makes the position key under which the window's placement is kept. The window shows
  // itself; it deletes itself when closed, after telling its view (UM_MESSAGECLOSED).
  MessageWin(MessageIndex* index, const std::optional<store::MailEntry>& entry, int windowNumber,
             const std::string& viewName);
  ~MessageWin() override;

  void OnCommand(int command) override;

  // A window made without an entry writes a new message: from the header dialog (or none) with
  // `leadingBody` before the template's text, or from the text of a draft left by a crash.
  void StartNewMessage(const EditHeaderForm* dialog, const std::string& leadingBody = {});
  void RecoverDraft(const std::string& workText);
  // The view that opened the window is going while the window stays (its writer kept the changes).
  void ForgetIndex();

  BaseMessageForm* Form() const { return m_form; }
  MessageToolBar* ToolBar() const { return m_toolBar; }
  editor::ui::MleWindow* ActivePane() const;
  const MessageWindowSettings& Settings() const { return m_settings; }
  const std::optional<store::MailEntry>& Entry() const;
  const std::string& EntryFileName() const;
  const editor::ui::FindState& FindState() const { return m_find; }

  // The desktop's opener of web addresses; it gets the word at the cursor as its one argument.
  std::string urlOpener = "xdg-open";

  // Where attachments are written to be opened: a private directory made on the first open, below
  // the parent that the program clears of old copies (kit/OpenedCopies.h).
  std::string openedAttachmentDirectory;

  // Asks for a file name (save and read dialogs); empty when cancelled. Tests replace it.
  std::function<QString(const QString& caption, bool forSaving)> chooseFile;

 protected:
  // Outbox windows make their form as an outgoing-message form.
  struct OutgoingTag {};
  MessageWin(MessageIndex* index, const std::optional<store::MailEntry>& entry, int windowNumber,
             const std::string& viewName, OutgoingTag);

  void OnPosted(kit::PostedMessage& message) override;
  void closeEvent(QCloseEvent* event) override;
  void PrepareMenu(QMenu* menu) override;
  bool CommandEnabled(int command) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build(const std::optional<store::MailEntry>& entry);
  void BuildMenu();
  void BuildAccelerators();
  // The form offers two panes (its split button is live).
  bool SplitAvailable() const;
  void PlaceToolBar(bool shown, std::int32_t location);
  void ApplyPaneSettings();
  QFont PaneFont() const;
  void WriteSetting(const char* name, std::int32_t value);
  void LoadEntry(const std::optional<store::MailEntry>& entry);
  std::string MessagePath() const;
  // The reply item, button and tool-bar hint follow what the form does now.
  void WritingChanged();

  // Command handlers (MessageWinCommands.cpp).
  void Navigate(int command);
  void StepSearchHit(Step step);
  void SaveAs();
  void WriteToFile();
  void Attach();
  void Detach();
  void Print(bool formatted);
  // A message read decoded prints its header lines and text as shown, or the selection in them.
  std::string ReadingPrintCopy();
  // Copy, find and their kin on the reading view while it is shown; false leaves them to the pane.
  bool RunReadingCommand(int command);
  void SaveAddress();
  void OpenWordAtCursor();
  void RunPaneTool(int command);
  void EditFile();
  void FileInFolder(bool move);
  void ChooseColors();
  void ChooseFont();
  void SwitchFont();
  void ToggleWrap();
  void ToggleHeaders();
  void SaveAttachment(std::size_t index);
  void OpenAttachment(std::size_t index);
  void PaneStyleChanged(editor::ui::MleWindow* pane);

  MessageIndex* m_index;
  MessageWindowSettings m_settings;
  BaseMessageForm* m_form = nullptr;
  MessageToolBar* m_toolBar = nullptr;
  editor::ui::FindState m_find;
  bool m_closing = false;
};

// The window of an outbox message (an outgoing-message form).
class OutMessageWin final : public MessageWin {
 public:
  OutMessageWin(MessageIndex* index, const std::optional<store::MailEntry>& entry, int windowNumber,
                const std::string& viewName)
      : MessageWin(index, entry, windowNumber, viewName, OutgoingTag{}) {}
};

}  // namespace compose::ui
