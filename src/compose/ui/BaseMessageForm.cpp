/*
 * Holds a form that shows a stored message and lets the user write a reply, a forward or a new
 * message beside it. A vertical splitter holds the decoded reading view, the raw message pane and
 * the reply pane; m_layout picks which of them show, ShowSource chooses between the first two, and
 * the raw text is loaded late through EnsureSourceText. BeginWriting points m_written at the draft
 * or at the read message and claims a work file, then ShowWriting fills the reply pane and starts
 * the auto-save timer. A run of the external editor hands the text back through ExternalEditDone
 * when a UM_RUNDONE message for that run arrives.
 */
#include "compose/ui/BaseMessageForm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "compose/ComposeFromTemplate.h"
#include "compose/MessageCommands.h"
#include "compose/MessageReading.h"
#include "compose/MessageText.h"
#include "compose/WorkFiles.h"
#include "compose/ui/EditHeaderForm.h"
#include "compose/ui/MessageIndex.h"
#include "compose/ui/MessageReadingView.h"
#include "compose/ui/WritingSettings.h"
#include "dialogs/ui/HeaderTextForm.h"
#include "editor/ForwardedMessage.h"
#include "editor/ui/MleWindow.h"
#include "kit/AtomicFile.h"
#include "kit/DialogService.h"
#include "kit/Process.h"
#include "kit/Trace.h"
#include "kit/ui/Mnemonics.h"
#include "shell/Session.h"
#include "shell/WindowMessages.h"
#include "store/ComposeHeader.h"
#include "store/HeaderFields.h"
#include "work/RunThread.h"

namespace compose::ui {
namespace {

// The work files of the open forms: two forms never write the same one, whichever views opened them
// (the outbox and the folder views both open outgoing-message forms).
std::set<std::string>& ClaimedWorkFiles() {
  // One set for the whole process: a name stays claimed from ClaimWorkFile until the destructor of
  // the form that holds it releases it.
  static std::set<std::string> claimed;
  return claimed;
}

// A text pane holds at most this much; a larger file from the external editor is not taken.
constexpr std::uintmax_t kMaxEditedFile = 256u << 20;

std::string UserDirectory() { return shell::FieldText(shell::CurrentSettings().userDirectory); }

}  // namespace

// The window number is kept without its sign, and the search for a work file name starts from it.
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
  connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
    // Reading view, message pane, reply pane: of the first two one is hidden and counts nothing.
    const QList<int> sizes = m_splitter->sizes();
    // The reading view comes first and the message pane second, with only one of them visible, so
    // their sum is the upper height. The share is remembered only in the split layout: e.g. 300 of
    // 500 pixels gives 60.
    const int upper = sizes.value(0) + sizes.value(1);
    const int total = upper + sizes.value(2);
    if (m_layout == PaneLayout::Split && total > 0) m_splitPercent = upper * 100 / total;
  });
  layout->addWidget(m_splitter, 1);

  m_buttonRow = new QWidget(this);
  auto* row = new QHBoxLayout(m_buttonRow);
  row->setContentsMargins(0, 0, 0, 0);
  AddButton(MC_REPLY, "~Reply");
  AddButton(MC_CLOSE_BUTTON, "~Close");
  AddButton(MC_HEADER, "Hea~der");
  AddButton(MC_HELP_BUTTON, "Help");
  AddButton(MC_REPLY_PANE, ">");
  AddButton(MC_MESSAGE_PANE, "<");
  AddButton(MC_SPLIT, "-");
  AddButton(MC_FONT_SWITCH_BUTTON, "f");
  AddButton(MC_HEADER_DISPLAY_BUTTON, "h");
  // The buttons go into the row in the order of the AddButton calls; the cursor field then takes
  // the rest of the width, on the right.
  for (auto& [id, button] : m_buttons) row->addWidget(button);
  m_cursorField = new QLabel(m_buttonRow);
  m_cursorField->setObjectName("1790");
  row->addWidget(m_cursorField, 1, Qt::AlignRight);
  layout->addWidget(m_buttonRow);

  for (editor::ui::MleWindow* pane : {m_messagePane, m_replyPane}) {
    pane->installEventFilter(this);
    // Each pane reports its cursor moves, but the field shows the position only of the active
    // pane.
    connect(pane, &editor::ui::MleWindow::CursorMoved, this, [this, pane](int, int) {
      if (pane == ActivePane()) m_cursorField->setText(pane->CursorFieldText());
    });
  }
  // The message pane is active until a pane gets focus or a layout change sets another.
  m_active = m_messagePane;
  m_replyPane->hide();
  m_autoSave = new QTimer(this);
  connect(m_autoSave, &QTimer::timeout, this, [this] { AutoSave(); });
  UpdateLayoutButtons();
  FinishInitialisation();
}

// A form is not closed while its external editor runs (MayClose): the run thread is joined here
// only when the program itself goes.
BaseMessageForm::~BaseMessageForm() { ReleaseWorkFile(); }

void BaseMessageForm::AddButton(int id, const char* label) {
  auto* button = new QPushButton(kit::ui::MnemonicText(label), this);
  button->setObjectName(QString::number(id));
  button->setAutoDefault(false);
  // One-character labels get a narrow fixed width.
  if (std::string_view(label).size() == 1) button->setFixedWidth(28);
  connect(button, &QPushButton::clicked, this, [this, id] {
    // The header button edits the written header while writing and otherwise shows the read
    // message's header; the three layout buttons are handled here, and every other id goes to
    // onCommand when it is set.
    if (id == MC_HEADER) return Writing() ? void(EditWrittenHeader()) : ShowHeaderDialog();
    if (id == MC_MESSAGE_PANE) return ShowMessagePane();
    if (id == MC_REPLY_PANE) return ShowReplyPane();
    if (id == MC_SPLIT) return Split();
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
  // The pane focused last counts only while it is visible; otherwise the pane that the layout
  // shows counts.
  if (m_active && m_active->isVisibleTo(this)) return m_active;
  return m_layout == PaneLayout::ReplyPane ? m_replyPane : m_messagePane;
}

bool BaseMessageForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // Only focus entering one of the two panes changes the active pane, and the event still goes
    // on to the base filter.
    if (watched == m_messagePane || watched == m_replyPane) {
      m_active = static_cast<editor::ui::MleWindow*>(watched);
      m_cursorField->setText(m_active->CursorFieldText());
    }
  }
  return BaseForm::eventFilter(watched, event);
}

void BaseMessageForm::LoadEntry(const std::optional<store::MailEntry>& entry, const std::string& messagePath,
                                bool showHeaders) {
  // Everything from the previous entry is dropped first, so an empty load shows no text left from
  // before.
  m_entry = entry;
  m_readMessage.reset();
  m_readingView->Show(nullptr);
  m_mime.reset();
  m_sourcePending = false;
  // With no entry, both panes are cleared and the body line is reset; the title is left as it was.
  if (!entry) {
    m_bodyLine = 0;
    ShowSource(m_showSource);
    m_messagePane->SetText({});
    m_replyPane->SetText({});
    return;
  }
  // Sent again, a stored message goes with the user's send flags.
  m_readMessage = std::make_unique<store::MailMessage>(
      store::MailMessage::FromFile(messagePath, SenderOf(shell::CurrentSettings())));
  QString caption = kit::ui::DisplayText(EntryBanner(*entry));
  setWindowTitle(caption);
  if (onTitle) onTitle(caption);
  m_replyPane->SetText({});
  m_replyPane->SetModified(false);
  // A MIME message is built only for headers that may read better decoded; ReadingShown then puts
  // the finer ReadsBetterDecoded test to it.
  if (MayReadBetterDecoded(m_readMessage->header))
    m_mime = std::make_unique<mime::MimeMessage>(mime::MimeMessage::FromFile(messagePath));
  m_readingView->Show(m_mime.get());
  m_readingView->HeaderLabel()->setVisible(showHeaders);
  m_headersAtLoad = showHeaders;
  m_sourcePending = true;
  // The header's line count plus one for the blank separator; EnsureSourceText later replaces it
  // with the pane content's own count. E.g. a header of three lines, each ending in LF, gives 4.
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
  // Runs at most once per load: the pending flag is cleared first, so ShowSource and BeginWriting
  // may call this as often as they like.
  if (!m_sourcePending || !m_readMessage) return;
  m_sourcePending = false;
  PaneContent content = MessagePaneContent(*m_readMessage);
  m_bodyLine = content.bodyLine;
  m_messagePane->SetText(content.text);
  m_messagePane->moveCursor(QTextCursor::Start);
  // The header is scrolled out of sight only when the entry was loaded with its headers hidden.
  if (!m_headersAtLoad) ScrollPastHeader();
  m_messagePane->SetModified(false);
  m_messagePane->viewport()->update();
}

bool BaseMessageForm::ReadingShown() const {
  // The decoded view is shown only for a stored entry, while not writing, when the raw source is
  // not asked for and the MIME test says decoding helps.
  return !m_showSource && m_mime && m_entry && !Writing() && ReadsBetterDecoded(*m_mime);
}

QWidget* BaseMessageForm::ReadPane() const {
  return ReadingShown() ? static_cast<QWidget*>(m_readingView) : static_cast<QWidget*>(m_messagePane);
}

void BaseMessageForm::ShowSource(bool shown) {
  m_showSource = shown;
  // In the reply-pane layout neither reading pane shows: only the flag is kept, and the next
  // layout change applies it.
  if (m_layout == PaneLayout::ReplyPane) return;
  QWidget* other = ReadPane() == m_readingView ? static_cast<QWidget*>(m_messagePane) : m_readingView;
  // The raw text is loaded before the message pane becomes visible.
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
  // A body line past the document's end falls back to the last block.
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
  // Split toggles: pressed in the split layout, it goes back to the message pane alone.
  if (m_layout == PaneLayout::Split) return ShowMessagePane();
  m_layout = PaneLayout::Split;
  ShowSource(m_showSource);
  m_replyPane->show();
  int total = m_splitter->height();
  // The upper share comes from the remembered percentage: e.g. 600 pixels at 60 percent gives 360
  // to the upper panes and 240 to the reply pane.
  int message = total * m_splitPercent / 100;
  // The sizes go to every widget of the splitter, the hidden one of reading view and raw pane too.
  m_splitter->setSizes({message, message, total - message});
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

// ---------------------------------------------------------------------------------------------
// Writing

void BaseMessageForm::ClaimWorkFile() {
  // A form keeps the work file it first claimed for its whole life, so later calls do nothing.
  if (!m_workFile.empty()) return;
  const std::string directory = UserDirectory();
  auto& claimed = ClaimedWorkFiles();
  // The first name that no open form holds is taken, starting from the window number or 1: e.g.
  // with number 2 already claimed, a second form of window 2 gets number 3.
  for (int n = m_windowNumber > 0 ? m_windowNumber : 1;; ++n) {
    std::string name = WorkFileName(directory, m_name, n);
    if (claimed.insert(name).second) {
      m_workFile = std::move(name);
      break;
    }
  }
  // The editor's file is the form's own too: two windows edited at once never share one.
  m_externalFile = m_workFile.substr(0, m_workFile.size() - 4) + "-reply.msg";
}

void BaseMessageForm::ReleaseWorkFile() {
  // Only the claim is dropped here; the file itself is removed by AutoSave(true).
  if (!m_workFile.empty()) ClaimedWorkFiles().erase(m_workFile);
}

void BaseMessageForm::BeginWriting(std::unique_ptr<store::MailMessage> draft) {
  // Writing works on the message pane's text: a raw text held back for the reading view comes now.
  EnsureSourceText();
  m_writingDirectory = UserDirectory();
  m_draft = std::move(draft);
  // With no draft, the read message itself is the one written, as for a new or a recovered
  // message.
  m_written = m_draft ? m_draft.get() : m_readMessage.get();
  ClaimWorkFile();
}

void BaseMessageForm::ShowWriting() {
  ResetReplyText();
  SetTitle();
  m_replyPane->SetReadOnly(false);
  ShowReplyPane();
  if (shell::CurrentSettings().splitReplyEditor) Split();
  StartAutoSave();
  if (onWritingChanged) onWritingChanged();
}

void BaseMessageForm::StartNewMessage(const EditHeaderForm* dialog, const std::string& leadingBody) {
  const shell::UserSettings& s = shell::CurrentSettings();
  m_entry.reset();
  // A new message starts empty with the user's sender settings; the header dialog and the template
  // fill it.
  m_readMessage = std::make_unique<store::MailMessage>(SenderOf(s));
  if (dialog) {
    ApplyHeaderDialog(*dialog, *m_readMessage);
    ComposeRequest request = TemplateRequestOf(s, dialog->TemplateName());
    request.newMessage = NewMessage::Yes;
    // The template reads from a copy, so writing into m_readMessage does not change the source it
    // draws its words from.
    store::MailMessage source = *m_readMessage;
    request.words.source = &source;
    ComposeFromTemplate(*m_readMessage, source, request);
  }
  // The leading body goes in front of whatever the template wrote.
  m_readMessage->body.insert(0, leadingBody);
  BeginWriting(nullptr);
  // The message pane shows the new message as the reply pane does.
  const bool header = s.headerInEditorNow != 0;
  m_messagePane->SetText(header ? m_readMessage->header + "\n" + m_readMessage->body : m_readMessage->body);
  ShowWriting();
  if (s.useExternalEditor) {
    // A new message has no source, so a source.msg left from an earlier reply is removed before
    // the editor starts.
    std::remove((UserDirectory() + "/source.msg").c_str());
    EditExternally(ExportFirst::No);
  }
}

void BaseMessageForm::StartRecoveredDraft(const std::string& workText) {
  store::MailMessage draft(SenderOf(shell::CurrentSettings()));
  // A draft without an empty line is all text: shown as body, none of it can hide in a header.
  if (!store::SplitMessageText(workText, draft.header, draft.body)) draft.body = workText;
  m_entry.reset();
  m_readMessage = std::make_unique<store::MailMessage>(std::move(draft));
  BeginWriting(nullptr);
  m_messagePane->SetText(workText);
  // Marked edited at once, so closing asks before it discards the recovered text.
  MarkEdited();
  ShowWriting();
  // Saved under this form's own name at once: the file it came from is deleted next.
  AutoSave();
}

void BaseMessageForm::ResetReplyText() {
  if (!m_written) return;
  // With headers in the editor, the reply pane holds the header, a blank line and the body;
  // WrittenText follows the same setting the other way.
  if (shell::CurrentSettings().headerInEditorNow)
    m_replyPane->SetText(m_written->header + "\n" + m_written->body);
  else
    m_replyPane->SetText(m_written->body);
}

std::string BaseMessageForm::ExportReply() const { return m_replyPane->Text(); }

std::string BaseMessageForm::WrittenText() const {
  std::string text = ExportReply();
  // When the pane holds only the body, the stored header and a blank line go in front, so the
  // result is a whole message text; m_written must be set.
  if (!shell::CurrentSettings().headerInEditorNow) text.insert(0, m_written->header + "\n");
  return text;
}

bool BaseMessageForm::Modified() const { return m_edited || m_replyPane->Modified(); }

void BaseMessageForm::StartAutoSave() {
  const shell::UserSettings& s = shell::CurrentSettings();
  const std::int32_t seconds = s.autosaveSeconds;  // a packed field: read by value
  if (s.useExternalEditor || seconds <= 0 || !m_written) return;
  // The interval is capped at a day, so seconds times 1000 stays within an int: 86400 s gives
  // 86,400,000 ms.
  m_autoSave->start(int(seconds < 24 * 3600 ? seconds : 24 * 3600) * 1000);
}

void BaseMessageForm::StopAutoSave() { m_autoSave->stop(); }

void BaseMessageForm::AutoSave(bool remove) {
  if (remove) {
    // The result of the removal is not checked, so a file that was never written causes no
    // message.
    if (!m_workFile.empty()) std::remove(m_workFile.c_str());
    return;
  }
  if (!m_written || m_workFile.empty()) return;
  if (int error = SaveWorkFile(m_workFile, WrittenText())) {
    // Said once until a save succeeds again: a full disk would otherwise ask at every tick.
    if (!m_saveFailed)
      kit::ShowMessage("Draft Not Saved",
                       "The draft of this message could not be saved in " + m_workFile + " (" + std::strerror(error) +
                           ").  The copy saved before is kept.  Ostrail tries again at the next auto-save.",
                       kit::MessageButtons::Ok, kit::MessageIcon::Warning);
    m_saveFailed = true;
    return;
  }
  // A success arms the warning again for a later failure.
  m_saveFailed = false;
}

bool BaseMessageForm::EditWrittenHeader() {
  if (!m_written) return false;
  // The text as it stands becomes the message the dialog edits.
  FinishWrittenMessage(*m_written, WrittenText(), HeaderInText::Yes, Reformat::No, 0);
  EditHeaderForm dialog(this, m_written, HeaderMode::Edit);
  const bool ok = dialog.exec() == QDialog::Accepted;
  if (ok) {
    ApplyHeaderDialog(dialog, *m_written);
    MarkEdited();
  }
  // The reply pane is written again even after a cancel, because its text was already taken into
  // m_written above.
  ResetReplyText();
  if (ok) SetTitle();
  return ok;
}

void BaseMessageForm::Reply(bool alwaysWarn) {
  if (!m_readMessage) return kit::Dialogs().Alarm(kit::WA_WARNING);
  const shell::UserSettings& s = shell::CurrentSettings();
  store::MailMessage& source = *m_readMessage;
  std::string target, carbonCopy;
  const int found = store::ChooseReplyAddress(source, target);
  // Results 3 and 4 raise the questionable-address warning, and results 2 and 4 ask for the target
  // in ReplyAddressForm, so 4 does both, in that order.
  if ((found == 3 || found == 4) && (alwaysWarn || s.warnQuestionableHeader))
    kit::ShowMessage("Questionable Reply-to Address",
                     "The source message contained a malformed or abnormal header area.  No valid reply-to address "
                     "was found in the header, however one was found somewhere in the message 'body'.  Please review "
                     "this address and visually confirm that it is the correct target user.",
                     kit::MessageButtons::Ok, kit::MessageIcon::Warning, kit::HelpButton::Yes);
  if (found == 2 || found == 4) {
    ReplyAddressForm choice(this, source);
    if (choice.exec() != QDialog::Accepted) return;
    target = choice.Target();
    carbonCopy = choice.CarbonCopy();
  }
  auto draft = std::make_unique<store::MailMessage>(
      store::MakeReplyMessage(source, std::nullopt, target, carbonCopy, SenderOf(s)));

  // A selection counts only past the threshold: a shorter one is taken for a slip of the mouse.
  std::optional<std::string> selection;
  // The length is measured on the pane's cursor selection, while SelectedText supplies the text
  // that is quoted.
  if (std::size_t(m_messagePane->textCursor().selectedText().size()) > kQuoteSelectionThreshold)
    selection = m_messagePane->SelectedText();

  ComposeRequest request;
  // With the header dialog first, its template and quote choice drive the composition, and its
  // fields are applied afterwards over what the template wrote; a cancel leaves the form as it
  // was.
  if (s.headerEditBefore) {
    EditHeaderForm dialog(this, draft.get(), HeaderMode::NewOrReply);
    if (dialog.exec() != QDialog::Accepted) return;
    request = TemplateRequestOf(s, dialog.TemplateName());
    if (dialog.Quote()) request.quotePrefix = shell::FieldText(s.quotePrefix);
    request.selection = selection;
    request.words.source = &source;
    ComposeFromTemplate(*draft, source, request);
    ApplyHeaderDialog(dialog, *draft);
  } else {
    request = TemplateRequestOf(s, shell::FieldText(s.replyTemplate));
    if (s.quoteOnReply) request.quotePrefix = shell::FieldText(s.quotePrefix);
    request.selection = selection;
    request.words.source = &source;
    ComposeFromTemplate(*draft, source, request);
    // The subject says it is a reply, once, as the header dialog would have made it.
    std::string subject;
    // The header defaults are applied only when the template left a subject that ReplySubject
    // would still change.
    if (store::GetHeaderValue(*draft, "Subject", subject) && ReplySubject(subject) != subject) {
      HeaderValues values = InitialHeaderValues(draft.get(), HeaderMode::NewOrReply, HeaderDefaultsOf(s));
      ApplyHeaderValues(*draft, values, SenderOf(s));
    }
  }
  BeginWriting(std::move(draft));
  ShowWriting();
  if (s.useExternalEditor) {
    // The read message is saved as source.msg in the user directory before the editor starts.
    store::SaveMessageFile(source, UserDirectory() + "/source.msg", store::StorePath::No);
    EditExternally(ExportFirst::No);
  }
}

void BaseMessageForm::Forward() {
  // Forwarding needs a stored entry and no writing under way; otherwise it only sounds the warning
  // alarm.
  if (Writing() || !m_readMessage || !m_entry) return kit::Dialogs().Alarm(kit::WA_WARNING);
  const shell::UserSettings& s = shell::CurrentSettings();
  store::MailMessage& source = *m_readMessage;
  std::string sender;
  // A zero from ChooseReplyAddress leaves a fixed text in place of the sender.
  if (!store::ChooseReplyAddress(source, sender)) sender = "Message source undeterminable";
  auto draft = std::make_unique<store::MailMessage>(
      store::MakeReplyMessage(source, sender, std::string(), "", SenderOf(s)));
  EditHeaderForm dialog(this, draft.get(), HeaderMode::Forward);
  if (dialog.exec() != QDialog::Accepted) return;
  ComposeRequest request = TemplateRequestOf(s, dialog.TemplateName());
  const bool whole = dialog.ForwardWhole();
  // Forwarded whole, the message goes along as it came and is not quoted as well.
  if (whole)
    request.quotePrefix.reset();
  else
    request.quotePrefix = "";
  // The width and the quote end are fixed for forwarding rather than taken from the user settings.
  request.width = kForwardWidth;
  request.quoteEnd = QuoteEnd::Whole;
  request.words.source = &source;
  ComposeFromTemplate(*draft, source, request);
  // The whole message is appended after the template text and before the dialog's header fields
  // are applied.
  if (whole) editor::AppendForwardedMessage(*draft, source);
  ApplyHeaderDialog(dialog, *draft);
  BeginWriting(std::move(draft));
  ShowWriting();
  if (s.useExternalEditor) EditExternally(ExportFirst::No);
}

void BaseMessageForm::SendButton() {
  if (!m_written) return;
  // With header editing after writing, a cancelled dialog stops the send.
  if (shell::CurrentSettings().headerEditAfter && !EditWrittenHeader()) return;
  if (SendWritten() != 0) return;
  // A reply to a stored entry goes on through AfterSend; a new message has no entry to go back to,
  // so its window closes without the question about unsaved changes.
  if (m_entry)
    AfterSend();
  else {
    m_confirmClose = false;
    if (QWidget* w = window()) w->close();
  }
}

bool BaseMessageForm::PrepareWritten(const char* trace) {
  const shell::UserSettings& s = shell::CurrentSettings();
  // A message neither kept nor sent would be lost, so this choice is refused before anything is
  // stopped.
  if (!m_written->keepCopy && !m_written->sendNow) {
    kit::ShowMessage("WARNING: Questionable message disposition selected!",
                     "\nYou have chosen NOT to save this message to your outbox, and at the same time, NOT to send it "
                     "right now.  If you wish to add to and/or send this message later, you must allow Ostrail to "
                     "place it in the outbox.  Otherwise, please select to SEND the message immediately, or CANCEL "
                     "from the message form, confirming the deletion of the message.\n",
                     kit::MessageButtons::Ok, kit::MessageIcon::Warning, kit::HelpButton::Yes);
    return false;
  }
  // Auto-save stops before the text is taken, and each refusal from here on starts it again.
  StopAutoSave();
  std::string text = ExportReply();
  if (text.empty()) {
    // Nothing is sent, and the window stays: a send that did nothing is not reported as done.
    kit::ShowMessage("Empty Message", "Message is empty, cannot send!");
    StartAutoSave();
    return false;
  }
  TraceLine("%s", trace);
  FinishWrittenMessage(*m_written, text, s.headerInEditorNow ? HeaderInText::Yes : HeaderInText::No,
                       s.reformatOutgoing ? Reformat::Yes : Reformat::No, s.wrapColumn);
  return true;
}

bool BaseMessageForm::StoreAndQueue() {
  // m_writingDirectory was taken in BeginWriting; comparing it with the current directory catches
  // a change of profile in between.
  if (UserDirectory() != m_writingDirectory) {
    // Another user has logged in since: the message is not theirs to send.
    kit::ShowMessage("Message Not Stored",
                     "This message was begun while another user profile was logged in; it is not sent from this "
                     "one.  Its text stays in this window.");
    StartAutoSave();
    return false;
  }
  std::string problem = "This window belongs to no outbox.";
  // With no index, the default problem text is what gets reported.
  std::optional<std::string> stored = m_index ? m_index->AddOutgoing(*m_written, problem) : std::nullopt;
  if (!stored) {
    kit::ShowMessage("Message Not Stored", problem + "  The message was not sent; its text stays in this window.");
    StartAutoSave();
    return false;
  }
  // Only a message marked to send now is queued; a stored one that is not stays in the outbox.
  if (m_written->sendNow) m_index->QueueOutgoing(*stored, m_written->keepCopy);
  return true;
}

void BaseMessageForm::StopWriting() {
  StopAutoSave();
  // The work file is removed here but stays claimed until the form is destroyed, so later writing
  // in this form reuses the same name.
  AutoSave(true);
  m_draft.reset();
  m_written = nullptr;
  m_edited = false;
  m_replyPane->SetText({});
  ShowMessagePane();
  if (onWritingChanged) onWritingChanged();
}

void BaseMessageForm::AfterSend() {
  // Without stay-after-reply the window closes without asking; otherwise the form goes back to
  // reading and onReloadEntry refreshes the entry.
  if (!shell::CurrentSettings().stayAfterReply) {
    m_confirmClose = false;
    if (QWidget* w = window()) w->close();
    return;
  }
  StopWriting();
  if (onReloadEntry) onReloadEntry();
}

bool BaseMessageForm::MayClose() {
  if (m_run) {
    // The editor still has the text; it comes back here when the editor ends.
    kit::Dialogs().Alarm(kit::WA_WARNING);
    return false;
  }
  // Asks only when close confirmation is on, writing is under way and the text has changed.
  if (!m_confirmClose || !Writing() || !Modified()) return true;
  return kit::ShowMessage("Changes Not Saved",
                          "Changes have been made and not saved.  Do you want to close this message and discard the "
                          "changes to this text?",
                          kit::MessageButtons::OkCancel, kit::MessageIcon::Warning,
                          kit::HelpButton::Yes) == kit::MBID_OK;
}

void BaseMessageForm::Closing() {
  StopAutoSave();
  // A normal close removes the work file, so it does not remain for the next start.
  AutoSave(true);
}

std::string BaseMessageForm::ExternalCommand() const {
  std::string configured = shell::FieldText(shell::CurrentSettings().externalEditor);
  if (!configured.empty()) return configured;
  // The desktop's own choice: a visual editor first. In a terminal of its own, so that a terminal
  // editor gets a window; a graphical one starts from there just the same.
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    // The first variable that is set and not empty wins; EDITOR is read only when VISUAL is unset
    // or empty.
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    if (kit::FindOnPath("x-terminal-emulator")) return std::string("x-terminal-emulator -e ") + value;
    return value;
  }
  // An empty command makes EditExternally refuse with the warning alarm.
  return {};
}

void BaseMessageForm::EditExternally(ExportFirst exportFirst) {
  const std::string command = ExternalCommand();
  // A run already under way is refused: a form has one external file and one run thread.
  if (command.empty() || !m_written || m_run) return kit::Dialogs().Alarm(kit::WA_WARNING);
  const shell::UserSettings& s = shell::CurrentSettings();
  // With ExportFirst, the reply pane's current text is taken into m_written before the file is
  // written.
  if (exportFirst == ExportFirst::Yes)
    FinishWrittenMessage(*m_written, ExportReply(), s.headerInEditorNow ? HeaderInText::Yes : HeaderInText::No,
                         Reformat::No, 0);
  // A no-op for a form that has already claimed, and otherwise gives the form its file names.
  ClaimWorkFile();
  // A file that cannot be written still leaves the editor to start, on whatever the file holds.
  if (s.headerInEditor)
    store::SaveMessageFile(*m_written, m_externalFile, store::StorePath::No);
  else
    kit::WriteFileAtomically(m_externalFile, m_written->body);
  // Auto-save stops for the run, because the pane's text is out of date until the editor returns.
  StopAutoSave();
  // Only a containing window is hidden; a form that is its own window stays.
  if (QWidget* w = window(); w && w != this) w->hide();
  // The end of the run is expected as a UM_RUNDONE message whose first parameter is this run's id;
  // ExternalEditDone checks it.
  m_run = std::make_unique<work::RunThread>(Ref(), command, m_externalFile, work::RunMode::Wait);
}

void BaseMessageForm::ExternalEditDone(kit::PostedMessage& m) {
  // A message for another run, or one that comes after the run was cleared, is ignored.
  if (!m_run || m.mp1 != m_run->Id()) return;
  m_run->Join();
  m_run.reset();
  const shell::UserSettings& s = shell::CurrentSettings();
  std::string content;
  std::error_code error;
  const auto size = std::filesystem::file_size(m_externalFile, error);
  // The file is taken back only when its size can be read, is at most 256 MiB and the whole file
  // reads; otherwise the window's text stays.
  if (m_written && !error && size <= kMaxEditedFile && kit::ReadWholeFile(m_externalFile, content)) {
    if (s.headerInEditor) {
      store::MailMessage edited = store::MailMessage::FromText(content);
      m_written->header = std::move(edited.header);
      m_written->body = std::move(edited.body);
    } else {
      // Without headers in the editor, the file is the body alone, so the kept header is joined in
      // front before the content is replaced.
      m_written->ReplaceContent(m_written->header + "\n" + content);
    }
    MarkEdited();
  } else {
    kit::ShowMessage("External Editor", "The edited text could not be read back from " + m_externalFile +
                                            "; the text in the window is kept.");
  }
  // The editor's file is removed in both cases; the pane is then filled again from m_written and
  // marked modified, so closing asks.
  std::remove(m_externalFile.c_str());
  ResetReplyText();
  m_replyPane->SetModified(true);
  // Saved at once, so the returned text is in the work file before the next tick.
  AutoSave();
  ShowReplyPane();
  StartAutoSave();
  if (QWidget* w = window(); w && w != this) w->show();
  if (s.headerEditAfter) EditWrittenHeader();
  SetTitle();
}

void BaseMessageForm::OnMessage(kit::PostedMessage& m) {
  if (m.id == shell::UM_RUNDONE) return ExternalEditDone(m);
  BaseForm::OnMessage(m);
}

}  // namespace compose::ui
