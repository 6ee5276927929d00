#pragma once
// The client of every message window: the message pane (the message read, header and body), the
// reply pane (the text written) with the split bar between them, and the row of push buttons.
//
// States: reading (an entry and its message, nothing written); writing a reply or forward (a draft
// apart from the message read); writing a new message (no entry; the message read is the one
// written); revising an outbox message (the message read is the one written). While writing, the
// reply pane's text is saved into the form's work file on every tick of the auto-save timer, and a
// normal close deletes that file; a crash leaves it for the next start.
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/BaseForm.h"
#include "mime/MimeMessage.h"
#include "store/MailEntry.h"
#include "store/MailMessage.h"

class QLabel;
class QPushButton;
class QSplitter;
class QTimer;

namespace editor::ui {
class MleWindow;
}
namespace work {
class RunThread;
}

namespace compose::ui {

class EditHeaderForm;
class MessageIndex;
class MessageReadingView;

enum class PaneLayout { MessagePane, ReplyPane, Split };
enum class ExportFirst { No, Yes };

class BaseMessageForm : public kit::ui::BaseForm {
 public:
  // `name` is "Message" or "OutMessage"; a negative window number counts as its absolute value.
  BaseMessageForm(QWidget* owner, std::string name, int windowNumber);
  ~BaseMessageForm() override;

  // Shows the message of the entry, read from `messagePath`; with no entry both panes are emptied.
  // The caption becomes the entry's banner. With `showHeaders` off the pane opens at the body.
  void LoadEntry(const std::optional<store::MailEntry>& entry, const std::string& messagePath, bool showHeaders);
  // The caption of a message being written: its Subject and To, and the tag (else the entry's file
  // name, else "New") in brackets.
  void SetTitle(const std::string& tag = {});
  // Scrolls the message pane so that the first body line is at the top.
  void ScrollPastHeader();

  void ShowMessagePane();
  void ShowReplyPane();
  // Toggles between the split layout and the message pane alone.
  void Split();
  PaneLayout CurrentLayout() const { return m_layout; }
  void ShowButtons(bool shown);
  bool ButtonsShown() const { return m_buttonsShown; }

  editor::ui::MleWindow* MessagePane() const { return m_messagePane; }
  // MIME mail is read decoded in the reading view; the message pane keeps the raw text, shown in its
  // place while "show source" is on (and always for mail that reads the same either way).
  MessageReadingView* ReadingView() const { return m_readingView; }
  const mime::MimeMessage* Mime() const { return m_mime.get(); }
  bool ReadingShown() const;
  void ShowSource(bool shown);
  bool SourceShown() const { return m_showSource; }
  // Fills the message pane with the raw text when the reading view has kept it empty so far; the
  // commands that work on the pane's text call it first.
  void EnsureSourceText();
  editor::ui::MleWindow* ReplyPane() const { return m_replyPane; }
  // The pane the edit commands act on: the one that had the focus last.
  editor::ui::MleWindow* ActivePane() const;
  QPushButton* Button(int id) const;
  QLabel* CursorField() const { return m_cursorField; }

  const std::optional<store::MailEntry>& Entry() const { return m_entry; }
  store::MailMessage* ReadMessage() const { return m_readMessage.get(); }
  // The form holds a message being written (a reply, a forward, a new or revised message).
  bool Writing() const { return m_written != nullptr; }
  store::MailMessage* WrittenMessage() const { return m_written; }
  // The view that opened the window: it stores and queues what is sent and marks what is answered.
  void SetIndex(MessageIndex* index) { m_index = index; }
  MessageIndex* Index() const { return m_index; }

  // Writing. A new message starts from the header dialog (or none), with `leadingBody` put before
  // the template's text. A recovered draft starts from the text of a work file, marked changed.
  void StartNewMessage(const EditHeaderForm* dialog, const std::string& leadingBody = {});
  void StartRecoveredDraft(const std::string& workText);
  // The reply button: a reply while reading, the send step while writing.
  virtual void ReplyButton() = 0;
  // "~Forward...": the forward draft through the header dialog in forward mode.
  void Forward();
  // The reply pane rebuilt from the written message: its header and one LF before the body while
  // the header is shown in the editor, else the body alone.
  void ResetReplyText();
  // The reply pane's text as it stands.
  std::string ExportReply() const;
  // The whole written text: the reply pane's, with the message's header and one LF before it when
  // the pane holds none.
  std::string WrittenText() const;
  // Saves the reply pane into the work file (header before it when the pane holds none), or with
  // `remove` deletes the work file. A failed save keeps the previous copy and says so once.
  void AutoSave(bool remove = false);
  const std::string& WorkFile() const { return m_workFile; }
  // The user's text goes to the external editor; the form takes it back when the editor ends.
  void EditExternally(ExportFirst exportFirst);
  bool EditingExternally() const { return m_run != nullptr; }
  // After a message was handed over for sending: closes the window, or returns to reading.
  void AfterSend();
  // The close question; true when the window may close. Then Closing() stops the work.
  bool MayClose();
  void Closing();
  // The form or the reply pane holds changes.
  bool Modified() const;

  // The window relabels its reply item and tool bar when the form starts or stops writing; it shows
  // the given entry's message again after a send.
  std::function<void()> onWritingChanged;
  std::function<void()> onReloadEntry;
  const std::string& Name() const { return m_name; }
  int WindowNumber() const { return m_windowNumber; }
  // The line where the body begins in the message pane.
  std::size_t BodyLine() const { return m_bodyLine; }

  // The window carries out the buttons' commands (reply, close, header switches, layouts).
  std::function<void(int command)> onCommand;
  // The caption changed.
  std::function<void(const QString& caption)> onTitle;

  // The header button while reading: the header in the "Message Header" dialog.
  void ShowHeaderDialog();
  // The header button while writing: the header dialog in edit mode on the written message.
  bool EditWrittenHeader();

 protected:
  bool Layout(bool layoutFlag) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void OnMessage(kit::PostedMessage& message) override;

  // A reply to the message read (both forms), from the reply-address choice to the reply pane.
  // `alwaysWarn` shows the questionable-address warning whatever the setting says.
  void Reply(bool alwaysWarn);
  // The form now writes `draft` (or, when null, the message read itself).
  void BeginWriting(std::unique_ptr<store::MailMessage> draft);
  // Buttons, caption, layout and auto-save once writing has begun.
  void ShowWriting();
  // Back to reading the message as it was loaded, nothing written.
  void StopWriting();
  // The send button while writing: the header step when asked for, then SendWritten and AfterSend.
  void SendButton();
  // 0 when the message was handed over, -1 when it was not.
  virtual int SendWritten() = 0;
  // Steps shared by both forms' send: the disposition check, the text taken from the pane, the
  // re-wrap. False when the message is not to be sent.
  bool PrepareWritten(const char* trace);
  // A new outbox file and entry for the written message, queued when it is to be sent now. False
  // when it could not be stored (the user was told; the draft stays).
  bool StoreAndQueue();
  // The form was edited beyond its panes (header dialog, external editor, recovery).
  void MarkEdited() { m_edited = true; }
  // The entry shown is gone from its view: the window closes after the send.
  void ForgetEntry() { m_entry.reset(); }
  bool Edited() const { return m_edited; }

 private:
  void AddButton(int id, const char* label);
  void UpdateLayoutButtons();
  // The reading view or the raw message pane, whichever shows the message read.
  QWidget* ReadPane() const;
  void StartAutoSave();
  void StopAutoSave();
  void ExternalEditDone(kit::PostedMessage& message);
  std::string ExternalCommand() const;
  // Claims a work file no other open form uses, preferring the window number.
  void ClaimWorkFile();
  void ReleaseWorkFile();

  std::string m_name;
  int m_windowNumber;
  std::optional<store::MailEntry> m_entry;
  std::unique_ptr<store::MailMessage> m_readMessage;
  std::unique_ptr<store::MailMessage> m_draft;  // a reply or forward being written
  store::MailMessage* m_written = nullptr;      // m_draft, or the message read itself
  MessageIndex* m_index = nullptr;
  bool m_edited = false;
  bool m_confirmClose = true;
  bool m_saveFailed = false;
  std::string m_workFile;
  std::string m_writingDirectory;  // the user's mail directory when writing began
  std::string m_externalFile;
  QTimer* m_autoSave = nullptr;
  std::unique_ptr<work::RunThread> m_run;
  std::size_t m_bodyLine = 0;
  editor::ui::MleWindow* m_messagePane = nullptr;
  editor::ui::MleWindow* m_replyPane = nullptr;
  MessageReadingView* m_readingView = nullptr;
  std::unique_ptr<mime::MimeMessage> m_mime;
  bool m_showSource = false;
  bool m_sourcePending = false;  // the message pane still waits for the raw text
  bool m_headersAtLoad = false;
  QPointer<editor::ui::MleWindow> m_active;
  QSplitter* m_splitter = nullptr;
  QWidget* m_buttonRow = nullptr;
  QLabel* m_cursorField = nullptr;
  std::vector<std::pair<int, QPushButton*>> m_buttons;
  PaneLayout m_layout = PaneLayout::MessagePane;
  int m_splitPercent = 50;  // the message pane's share of the split window
  bool m_buttonsShown = true;
};

// Inbox and folder messages.
class MessageForm final : public BaseMessageForm {
 public:
  MessageForm(QWidget* owner, int windowNumber) : BaseMessageForm(owner, "Message", windowNumber) {}
  void ReplyButton() override;

 protected:
  int SendWritten() override;
};

// Outbox messages.
class OutMessageForm final : public BaseMessageForm {
 public:
  OutMessageForm(QWidget* owner, int windowNumber) : BaseMessageForm(owner, "OutMessage", windowNumber) {}
  void ReplyButton() override;

 protected:
  int SendWritten() override;
};

}  // namespace compose::ui
