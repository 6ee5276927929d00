#pragma once
// The client of every message window: the message pane (the message read, header and body), the
// reply pane (the text written) with the split bar between them, and the row of push buttons. This
// is its reading side: loading an index entry, the captions, the layouts and the header button.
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

namespace editor::ui {
class MleWindow;
}

namespace compose::ui {

class MessageReadingView;

enum class PaneLayout { MessagePane, ReplyPane, Split };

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

 protected:
  bool Layout(bool layoutFlag) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddButton(int id, const char* label);
  void UpdateLayoutButtons();
  // The reading view or the raw message pane, whichever shows the message read.
  QWidget* ReadPane() const;

  std::string m_name;
  int m_windowNumber;
  std::optional<store::MailEntry> m_entry;
  std::unique_ptr<store::MailMessage> m_readMessage;
  store::MailMessage* m_written = nullptr;  // writing arrives with composition
  std::size_t m_bodyLine = 0;
  editor::ui::MleWindow* m_messagePane = nullptr;
  editor::ui::MleWindow* m_replyPane = nullptr;
  MessageReadingView* m_readingView = nullptr;
  std::unique_ptr<mime::MimeMessage> m_mime;
  bool m_showSource = false;
  bool m_sourceFilled = false;
  bool m_headersAtLoad = false;
  QPointer<editor::ui::MleWindow> m_active;
  QSplitter* m_splitter = nullptr;
  QWidget* m_buttonRow = nullptr;
  QLabel* m_cursorField = nullptr;
  std::vector<std::pair<int, QPushButton*>> m_buttons;
  PaneLayout m_layout = PaneLayout::MessagePane;
  bool m_buttonsShown = true;
};

// Inbox and folder messages.
class MessageForm final : public BaseMessageForm {
 public:
  MessageForm(QWidget* owner, int windowNumber) : BaseMessageForm(owner, "Message", windowNumber) {}
};

// Outbox messages.
class OutMessageForm final : public BaseMessageForm {
 public:
  OutMessageForm(QWidget* owner, int windowNumber) : BaseMessageForm(owner, "OutMessage", windowNumber) {}
};

}  // namespace compose::ui
