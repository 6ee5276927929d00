#include "compose/ui/BaseMessageForm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "compose/MessageReading.h"
#include "compose/MessageText.h"
#include "compose/ui/MessageReadingView.h"
#include "dialogs/ui/HeaderTextForm.h"
#include "editor/ui/MleWindow.h"
#include "kit/ui/Mnemonics.h"

namespace compose::ui {

BaseMessageForm::BaseMessageForm(QWidget* owner, std::string name, int windowNumber)
    // The window keeps the placement, under its position key: the form fills it.
    : BaseForm(owner),
      m_name(std::move(name)),
      m_windowNumber(std::abs(windowNumber)) {
  // The client of its message window, not a window of its own.
  setWindowFlags(Qt::Widget);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(4);
  m_splitter = new QSplitter(Qt::Vertical, this);
  m_splitter->setObjectName("9287");
  m_messagePane = new editor::ui::MleWindow(m_splitter);
  m_messagePane->setObjectName("334");
  m_messagePane->SetReadOnly(true);
  m_replyPane = new editor::ui::MleWindow(m_splitter);
  m_replyPane->setObjectName("1036");
  m_readingView = new MessageReadingView(m_splitter);
  m_readingView->setObjectName("readingView");
  m_readingView->hide();
  m_splitter->addWidget(m_readingView);
  m_splitter->addWidget(m_messagePane);
  m_splitter->addWidget(m_replyPane);
  m_splitter->setChildrenCollapsible(false);
  layout->addWidget(m_splitter, 1);

  m_buttonRow = new QWidget(this);
  auto* row = new QHBoxLayout(m_buttonRow);
  row->setContentsMargins(0, 0, 0, 0);
  AddButton(1030, "~Reply");
  AddButton(2, "~Close");
  AddButton(304, "Hea~der");
  AddButton(998, "Help");
  AddButton(2034, ">");
  AddButton(2032, "<");
  AddButton(1035, "-");
  AddButton(2090, "f");
  AddButton(1789, "h");
  for (auto& [id, button] : m_buttons) row->addWidget(button);
  m_cursorField = new QLabel(m_buttonRow);
  m_cursorField->setObjectName("1790");
  row->addWidget(m_cursorField, 1, Qt::AlignRight);
  layout->addWidget(m_buttonRow);

  for (editor::ui::MleWindow* pane : {m_messagePane, m_replyPane}) {
    pane->installEventFilter(this);
    connect(pane, &editor::ui::MleWindow::CursorMoved, this, [this, pane](int, int) {
      if (pane == ActivePane()) m_cursorField->setText(pane->CursorFieldText());
    });
  }
  m_active = m_messagePane;
  m_replyPane->hide();
  UpdateLayoutButtons();
  FinishInitialisation();
}

BaseMessageForm::~BaseMessageForm() = default;

void BaseMessageForm::AddButton(int id, const char* label) {
  auto* button = new QPushButton(kit::ui::MnemonicText(label), this);
  button->setObjectName(QString::number(id));
  button->setAutoDefault(false);
  if (std::string_view(label).size() == 1) button->setFixedWidth(28);
  connect(button, &QPushButton::clicked, this, [this, id] {
    if (id == 304 && !Writing()) return ShowHeaderDialog();
    if (id == 2032) return ShowMessagePane();
    if (id == 2034) return ShowReplyPane();
    if (id == 1035) return Split();
    if (onCommand) onCommand(id);
  });
  m_buttons.emplace_back(id, button);
}

QPushButton* BaseMessageForm::Button(int id) const {
  for (const auto& [n, button] : m_buttons)
    if (n == id) return button;
  return nullptr;
}

editor::ui::MleWindow* BaseMessageForm::ActivePane() const {
  if (m_active && m_active->isVisibleTo(this)) return m_active;
  return m_layout == PaneLayout::ReplyPane ? m_replyPane : m_messagePane;
}

bool BaseMessageForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == m_messagePane || watched == m_replyPane) {
      m_active = static_cast<editor::ui::MleWindow*>(watched);
      m_cursorField->setText(m_active->CursorFieldText());
    }
  }
  return BaseForm::eventFilter(watched, event);
}

void BaseMessageForm::LoadEntry(const std::optional<store::MailEntry>& entry, const std::string& messagePath,
                                bool showHeaders) {
  m_entry = entry;
  m_readMessage.reset();
  m_readingView->Show(nullptr);
  m_mime.reset();
  if (!entry) {
    m_bodyLine = 0;
    ShowSource(m_showSource);
    m_messagePane->SetText({});
    m_replyPane->SetText({});
    return;
  }
  m_readMessage = std::make_unique<store::MailMessage>(store::MailMessage::FromFile(messagePath));
  QString caption = kit::ui::DisplayText(EntryBanner(*entry));
  setWindowTitle(caption);
  if (onTitle) onTitle(caption);
  m_replyPane->SetText({});
  m_replyPane->SetModified(false);
  if (MayReadBetterDecoded(m_readMessage->header))
    m_mime = std::make_unique<mime::MimeMessage>(mime::MimeMessage::FromFile(messagePath));
  m_readingView->Show(m_mime.get());
  m_readingView->HeaderLabel()->setVisible(showHeaders);
  m_headersAtLoad = showHeaders;
  m_sourceFilled = false;
  m_bodyLine = std::size_t(std::count(m_readMessage->header.begin(), m_readMessage->header.end(), '\n')) + 1;
  // Mail shown decoded gets its raw text only when it is asked for: a large message would
  // otherwise hold up the reading view for the text nobody looks at.
  if (ReadingShown()) {
    m_messagePane->SetText({});
    m_messagePane->SetModified(false);
  } else {
    EnsureSourceText();
  }
  ShowSource(m_showSource);
}

void BaseMessageForm::EnsureSourceText() {
  if (m_sourceFilled || !m_readMessage) return;
  m_sourceFilled = true;
  PaneContent content = MessagePaneContent(*m_readMessage);
  m_bodyLine = content.bodyLine;
  m_messagePane->SetText(content.text);
  m_messagePane->moveCursor(QTextCursor::Start);
  if (!m_headersAtLoad) ScrollPastHeader();
  m_messagePane->SetModified(false);
  m_messagePane->viewport()->update();
}

bool BaseMessageForm::ReadingShown() const {
  return !m_showSource && m_mime && !Writing() && ReadsBetterDecoded(*m_mime);
}

QWidget* BaseMessageForm::ReadPane() const {
  return ReadingShown() ? static_cast<QWidget*>(m_readingView) : static_cast<QWidget*>(m_messagePane);
}

void BaseMessageForm::ShowSource(bool shown) {
  m_showSource = shown;
  if (m_layout == PaneLayout::ReplyPane) return;
  QWidget* other = ReadPane() == m_readingView ? static_cast<QWidget*>(m_messagePane) : m_readingView;
  if (ReadPane() == m_messagePane) EnsureSourceText();
  other->hide();
  ReadPane()->show();
}

void BaseMessageForm::SetTitle(const std::string& tag) {
  store::MailMessage* shown = m_written ? m_written : m_readMessage.get();
  if (!shown) return;
  QString caption = kit::ui::DisplayText(WritingTitle(*shown, tag, m_entry ? m_entry->fileName() : std::string()));
  setWindowTitle(caption);
  if (onTitle) onTitle(caption);
}

void BaseMessageForm::ScrollPastHeader() {
  QTextBlock body = m_messagePane->document()->findBlockByNumber(int(m_bodyLine));
  if (!body.isValid()) body = m_messagePane->document()->lastBlock();
  // Past the end first, so that the body line comes to rest at the top rather than the bottom.
  m_messagePane->moveCursor(QTextCursor::End);
  QTextCursor cursor(body);
  m_messagePane->setTextCursor(cursor);
  m_messagePane->ensureCursorVisible();
}

void BaseMessageForm::UpdateLayoutButtons() {
  // Reading: the reply pane belongs to writing, so its layouts are not offered.
  Button(2032)->setEnabled(Writing() && m_layout != PaneLayout::MessagePane);
  Button(2034)->setEnabled(Writing() && m_layout != PaneLayout::ReplyPane);
  Button(1035)->setEnabled(Writing());
}

void BaseMessageForm::ShowMessagePane() {
  m_layout = PaneLayout::MessagePane;
  m_replyPane->hide();
  ShowSource(m_showSource);
  m_messagePane->setFocus();
  m_active = m_messagePane;
  UpdateLayoutButtons();
}

void BaseMessageForm::ShowReplyPane() {
  m_layout = PaneLayout::ReplyPane;
  m_messagePane->hide();
  m_readingView->hide();
  m_replyPane->show();
  m_replyPane->setFocus();
  m_active = m_replyPane;
  UpdateLayoutButtons();
}

void BaseMessageForm::Split() {
  if (m_layout == PaneLayout::Split) return ShowMessagePane();
  m_layout = PaneLayout::Split;
  ShowSource(m_showSource);
  m_replyPane->show();
  int total = m_splitter->height();
  // The sizes go to every widget of the splitter, the hidden one of reading view and raw pane too.
  m_splitter->setSizes({total / 2, total / 2, total - total / 2});
  UpdateLayoutButtons();
}

void BaseMessageForm::ShowButtons(bool shown) {
  m_buttonsShown = shown;
  m_buttonRow->setVisible(shown);
}

bool BaseMessageForm::Layout(bool) { return false; }

void BaseMessageForm::ShowHeaderDialog() {
  if (!m_readMessage) return;
  dialogs::ui::HeaderTextForm form(this, m_readMessage->header);
  form.exec();
}

}  // namespace compose::ui
