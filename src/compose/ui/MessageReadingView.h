#pragma once
// The reading view of a message window: a MIME message as a reader sees it. The decoded header
// lines, the readable text (HTML as rich text that never reaches the network: only images of the
// message itself, named by "cid:", are loaded) and the list of attachments with Save and Open. The
// raw message pane stays beside it for "show source".
#include <QWidget>
#include <functional>

#include "compose/MessageReading.h"
#include "compose/ui/MessageBodyBrowser.h"
#include "editor/ui/MleWindow.h"
#include "mime/MimeMessage.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace compose::ui {

class MessageReadingView final : public QWidget {
 public:
  explicit MessageReadingView(QWidget* parent);

  // Shows the message; it must outlive the view or be replaced by the next call (nullptr clears).
  void Show(const mime::MimeMessage* message);

  MessageBodyBrowser* Body() const { return m_body; }

  // The edit commands that read text (copy, copy all, append, select all, find, find again; a cut
  // copies), with the numbers of the text pane's, carried out on the text shown: Takes names them.
  // Copy all takes the header lines while they are shown. RunEditCommand is false when the command
  // does not apply now; find needs the window's find state.
  static bool Takes(int command);
  bool CommandEnabled(int command) const;
  bool RunEditCommand(int command);
  void SetFindState(editor::ui::FindState* state) { m_find = state; }
  // The text selected in the body as plain UTF-8 (empty without a selection), as the message has it.
  std::string SelectedText() const;
  // The word at the body's cursor, found as the text pane finds it, as the message has it.
  QString WordAtCursor() const;
  QListWidget* AttachmentList() const { return m_attachments; }
  QLabel* HeaderLabel() const { return m_header; }

  // The Save and Open buttons (and a double click, which opens) with the chosen attachment's index.
  std::function<void(std::size_t index)> onSave;
  std::function<void(std::size_t index)> onOpen;
  // The body's context menu is the read-only text pane's: copy and append act on the selection
  // here; reply, forward, web browser and ftp go to the window with their command numbers.
  std::function<void(int command)> onCommand;

 private:
  void Act(const std::function<void(std::size_t)>& action);
  // Selects and shows the next match of the window's search text in the header lines shown and the
  // body, from the top or after the match selected last; or says there is none.
  enum class SearchStart { Top, AfterHit };
  void Search(SearchStart start);

  QLabel* m_header = nullptr;
  MessageBodyBrowser* m_body = nullptr;
  QWidget* m_attachmentRow = nullptr;
  QListWidget* m_attachments = nullptr;
  QPushButton* m_save = nullptr;
  QPushButton* m_open = nullptr;
  const mime::MimeMessage* m_message = nullptr;
  editor::ui::FindState* m_find = nullptr;
};

}  // namespace compose::ui
