/*
 * Shows a parsed message for reading: a plain-text header label, a MessageBodyBrowser for the
 * body, and an attachment list whose Save and Open buttons pass the chosen row to the onSave and
 * onOpen callbacks. Show() loads a message, or clears the view for null, and keeps the pointer for
 * the body's "cid:" images and for Copy all. The body's context menu sends copy, select and find
 * commands to RunEditCommand and every other command to onCommand. Find uses the shared state in
 * m_find and searches the header label before the body text.
 */
#include "compose/ui/MessageReadingView.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include "editor/ui/SearchDlg.h"

namespace compose::ui {

namespace {

// Converts exactly text.size() bytes, so a NUL inside the text does not end it.
QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

using namespace editor::ui;

}  // namespace

MessageReadingView::MessageReadingView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  m_header = new QLabel(this);
  m_header->setObjectName("readingHeader");
  // Plain text, so header values are never read as markup.
  m_header->setTextFormat(Qt::PlainText);
  m_header->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_header->setWordWrap(true);
  m_header->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(m_header);
  m_body = new MessageBodyBrowser(this);
  m_body->setObjectName("readingBody");
  layout->addWidget(m_body, 1);

  m_attachmentRow = new QWidget(this);
  auto* row = new QHBoxLayout(m_attachmentRow);
  row->setContentsMargins(0, 0, 0, 0);
  m_attachments = new QListWidget(m_attachmentRow);
  m_attachments->setObjectName("readingAttachments");
  m_attachments->setMaximumHeight(90);
  row->addWidget(m_attachments, 1);
  auto* buttons = new QVBoxLayout;
  m_save = new QPushButton("&Save", m_attachmentRow);
  m_save->setObjectName("saveAttachment");
  m_open = new QPushButton("&Open", m_attachmentRow);
  m_open->setObjectName("openAttachment");
  for (QPushButton* b : {m_save, m_open}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  row->addLayout(buttons);
  layout->addWidget(m_attachmentRow);

  // Save, Open and activating a row all go through Act, which picks the row.
  connect(m_save, &QPushButton::clicked, this, [this] { Act(onSave); });
  connect(m_open, &QPushButton::clicked, this, [this] { Act(onOpen); });
  connect(m_attachments, &QListWidget::itemActivated, this, [this] { Act(onOpen); });
  // Commands this view takes run here; any other goes to onCommand, and is dropped when that is
  // not set.
  m_body->onContextMenu = [this](const QPoint& at) {
    MleWindow::ContextMenu(this, MleWindow::MenuFor::Reading, [this](int command) {
      if (Takes(command))
        RunEditCommand(command);
      else if (onCommand)
        onCommand(command);
    })->popup(at);
  };
}

void MessageReadingView::Act(const std::function<void(std::size_t)>& action) {
  int row = m_attachments->currentRow();
  // With no current row, a single attachment is used; with several and none current, nothing
  // happens.
  if (row < 0 && m_attachments->count() == 1) row = 0;
  // A null callback is skipped.
  if (row >= 0 && action) action(std::size_t(row));
}

void MessageReadingView::Show(const mime::MimeMessage* message) {
  m_message = message;
  // The body is given the message before any text is set, so the old resources go and images
  // resolve against the new message; the message must outlive its display.
  m_body->SetMessage(message);
  m_attachments->clear();
  if (!message) {
    m_header->clear();
    m_body->clear();
    m_attachmentRow->hide();
    return;
  }
  ReadingContent content = MessageReadingContent(*message);
  m_header->setText(Utf8(ShownHeaderText(content.headerLines)));
  if (content.html)
    m_body->setHtml(Utf8(content.body));
  else
    m_body->setPlainText(Utf8(content.body));
  // Notes an unreadable part below the text, in the body itself.
  if (content.incomplete)
    m_body->append("\n[Part of this message could not be read; \"Show source\" shows all of it.]");
  for (const std::string& line : content.attachmentLines) m_attachments->addItem(Utf8(line));
  m_attachmentRow->setVisible(!content.attachmentLines.empty());
  // Selects the first attachment so Save and Open act on it at once.
  if (m_attachments->count() > 0) m_attachments->setCurrentRow(0);
}

std::string MessageReadingView::SelectedText() const {
  // The fragment gives line ends and plain blanks where the cursor's text has paragraph separators
  // and no-break spaces.
  QByteArray bytes = WithoutBreakMarks(m_body->textCursor().selection().toPlainText()).toUtf8();
  // Built from the byte count, so the UTF-8 text is copied whole.
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

QString MessageReadingView::WordAtCursor() const {
  // A break mark in a long word (a long address) is no end of it: the word is found in the line
  // without the marks.
  QTextCursor cursor = m_body->textCursor();
  if (cursor.hasSelection()) cursor.setPosition(cursor.selectionStart());
  const QString line = cursor.block().text();
  const QString plain = WithoutBreakMarks(line);
  // Without marks, the cursor's position is already right for the line.
  if (plain.size() == line.size()) return MleWindow::WordAt(cursor);
  QTextDocument unmarked(plain);
  QTextCursor inPlain(&unmarked);
  // Maps the cursor to the unmarked line: in "ab", a mark, "cd", position 4 is after "c"; its left
  // part loses the mark and has length 3, so position 3 in "abcd".
  inPlain.setPosition(int(WithoutBreakMarks(line.left(cursor.positionInBlock())).size()));
  return MleWindow::WordAt(inPlain);
}

// Cut is taken as well although never enabled, because RunEditCommand turns it into Copy.
bool MessageReadingView::Takes(int command) {
  switch (command) {
    case CMD_CUT:
    case CMD_COPY:
    case CMD_COPYALL:
    case CMD_APPEND:
    case CMD_SELECTALL:
    case CMD_FIND:
    case CMD_FINDAGAIN: return true;
    default: return false;
  }
}

bool MessageReadingView::CommandEnabled(int command) const {
  switch (command) {
    case CMD_COPY:
    case CMD_APPEND: return m_body->textCursor().hasSelection();
    // Copy all reads m_message, so it needs one.
    case CMD_COPYALL: return m_message != nullptr;
    case CMD_SELECTALL: return true;
    // Without search state, Find and Find again are disabled, which keeps Search from reading a
    // null m_find.
    case CMD_FIND: return m_find != nullptr;
    case CMD_FINDAGAIN: return m_find && !m_find->search.isEmpty();
    default: return false;  // nothing here is edited, so a cut is never offered
  }
}

bool MessageReadingView::RunEditCommand(int command) {
  // As in a read-only pane, the cut key still copies a selection.
  if (command == CMD_CUT) command = CMD_COPY;
  // Returns false for a disabled or unknown command, doing nothing.
  if (!CommandEnabled(command)) return false;
  QClipboard* clipboard = QApplication::clipboard();
  switch (command) {
    case CMD_COPY:
      clipboard->setText(Utf8(SelectedText()));
      return true;
    case CMD_APPEND:
      // Joined with a line end even when the clipboard was empty.
      clipboard->setText(clipboard->text() + u'\n' + Utf8(SelectedText()));
      return true;
    case CMD_COPYALL: {
      // The header goes into the copy only when its label is shown.
      const WithHeader header = m_header->isHidden() ? WithHeader::No : WithHeader::Yes;
      clipboard->setText(Utf8(JoinedText(MessageReadingText(*m_message), header)));
      return true;
    }
    case CMD_SELECTALL:
      m_body->selectAll();
      m_body->setFocus();
      return true;
    case CMD_FIND: {
      SearchDlg dialog(this, *m_find);
      // The dialog's state is kept whatever was chosen, so Find again uses the latest search text.
      dialog.exec();
      *m_find = dialog.State();
      // Replacing has nothing to change in a message read.
      if (dialog.Choice() == SearchDlg::Action::Search) Search(SearchStart::Top);
      return true;
    }
    case CMD_FINDAGAIN:
      Search(SearchStart::AfterHit);
      return true;
    default:
      return false;
  }
}

void MessageReadingView::Search(SearchStart start) {
  // The header lines shown stand above the text, so a search runs through them first.
  const bool header = !m_header->isHidden() && !m_find->search.isEmpty();
  // A hit already selected in the header means the next search continues there.
  const bool hitInHeader = header && m_header->hasSelectedText();
  if (header && (start == SearchStart::Top || hitInHeader)) {
    // Continues after the current hit: a hit at 10 of length 4 searches on from 14.
    const int from = hitInHeader ? m_header->selectionStart() + int(m_header->selectedText().size()) : 0;
    const Qt::CaseSensitivity cs = m_find->caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int at = int(m_header->text().indexOf(m_find->search, from, cs));
    if (at >= 0) {
      m_header->setSelection(at, int(m_find->search.size()));
      // One hit is marked at a time: a selection left in the text would be what prints.
      QTextCursor cursor = m_body->textCursor();
      cursor.clearSelection();
      m_body->setTextCursor(cursor);
      return;
    }
  }
  // Past the header, its selection is cleared before the body is searched.
  m_header->setSelection(0, 0);
  // After a header hit the body is searched from its start, not from its cursor.
  const bool fromTop = start == SearchStart::Top || hitInHeader;
  QTextCursor match = fromTop ? FindMatch(*m_body->document(), 0, *m_find)
                              : FindNextMatch(*m_body->document(), m_body->textCursor(), *m_find);
  // With no match the body cursor stays where it was.
  if (match.isNull()) return ReportNotFound();
  m_body->setTextCursor(match);
  m_body->ensureCursorVisible();
  m_body->setFocus();
}

}  // namespace compose::ui
