// The message window's commands that act on the message or its files: stepping through the index,
// filing, saving, printing, attachments, the sender's address and the word at the cursor.
#include <QApplication>
#include <QColor>
#include <QFileDialog>
#include <QFontDialog>
#include <QTextCursor>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "addressing/ui/SaveEmailAddress.h"
#include "compose/MessageCommands.h"
#include "compose/MessageFiles.h"
#include "compose/MessageReading.h"
#include "compose/SenderAddress.h"
#include "compose/ui/BaseMessageForm.h"
#include "compose/ui/MessageReadingView.h"
#include "compose/ui/MessageToolBar.h"
#include "compose/ui/MessageWin.h"
#include "dialogs/ui/FileExistsForm.h"
#include "editor/DetachAttachments.h"
#include "editor/EditorCommands.h"
#include "editor/SaveAttachment.h"
#include "editor/Uuencode.h"
#include "editor/ui/Editor.h"
#include "spelling/ui/PaneTools.h"
#include "kit/DialogService.h"
#include "kit/ObjectRegistry.h"
#include "kit/OpenedCopies.h"
#include "kit/ui/FontSetting.h"
#include "shell/Session.h"
#include "store/HeaderFields.h"
#include "dialogs/ColorTable.h"
#include "work/PrintQueueEntry.h"
#include "work/PrintThread.h"
#include "work/ProgramRunner.h"
#include "dialogs/ui/ColorForm.h"

namespace compose::ui {
namespace {

// Measures the formatted length with a null buffer first, then formats into a string one longer,
// for snprintf's terminating NUL, and drops that NUL. For example, "Error %d uuencoding %s" with 3
// and "a.txt" measures 24, allocates 25 and returns 24 characters.
std::string Format(const char* format, auto... args) {
  int size = std::snprintf(nullptr, 0, format, args...);
  std::string out(std::size_t(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.pop_back();
  return out;
}

// A set chooseFile takes precedence over the toolkit dialogs. Either way, an empty string means
// the user cancelled.
QString AskForFile(QWidget* owner, const QString& caption, bool forSaving,
                   const std::function<QString(const QString&, bool)>& chooseFile) {
  if (chooseFile) return chooseFile(caption, forSaving);
  // The toolkit's own overwrite question would come before ours, which offers appending.
  return forSaving ? QFileDialog::getSaveFileName(owner, caption, {}, {}, nullptr, QFileDialog::DontConfirmOverwrite)
                   : QFileDialog::getOpenFileName(owner, caption);
}

// The file-exists question for a chosen file: nothing for a new file, else the user's answer.
struct TargetChoice {
  // The defaults describe a file that does not exist yet: go ahead, replace it, and write no
  // separator.
  bool go = true;
  SaveMode mode = SaveMode::Replace;
  SaveSeparator separator = SaveSeparator::None;
};

// Returns the defaults without asking when the file is absent. The error_code form of exists
// returns false when the check itself fails, so such a path is also treated as new.
TargetChoice AskAboutTarget(QWidget* owner, const std::string& file) {
  TargetChoice choice;
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return choice;
  int separator = dialogs::ui::FileExistsForm::kDashedLine;
  dialogs::ui::FileExistsForm ask(owner, separator);
  ask.exec();
  if (ask.Chosen() == dialogs::ui::FileExistsForm::kCancel) {
    choice.go = false;
    return choice;
  }
  // Any answer other than Cancel and Append replaces the file.
  choice.mode = ask.Chosen() == dialogs::ui::FileExistsForm::kAppend ? SaveMode::Append : SaveMode::Replace;
  // The separator follows the value left in `separator` after the dialog: kDashedLine gives
  // SaveSeparator::DashedLine, and any other value gives None.
  choice.separator = separator == dialogs::ui::FileExistsForm::kDashedLine ? SaveSeparator::DashedLine
                                                                           : SaveSeparator::None;
  return choice;
}

}  // namespace

// Steps or deletes through the index that opened the window and loads the result into this window.
// A message being written, a forgotten index or a window without an entry gets the warning beep.
void MessageWin::Navigate(int command) {
  if (m_form->Writing() || !m_index || !Entry()) return kit::Dialogs().Alarm(kit::WA_WARNING);
  // Only the deleting commands are confirmed, and only while confirmDeleteViewer is set. Any
  // answer but OK leaves everything as it was.
  if (command != MC_NEXT && command != MC_PREVIOUS && shell::CurrentSettings().confirmDeleteViewer &&
      kit::ShowMessage("Mail Item Delete", "Delete the currently displayed message?", kit::MessageButtons::OkCancel,
                       kit::MessageIcon::Warning, kit::HelpButton::Yes) != kit::MBID_OK)
    return;
  const std::string current = EntryFileName();
  // A plain delete has no neighbour to show, so the window closes once the index has removed the
  // entry.
  if (command == MC_DELETE) {
    m_index->DeleteEntry(current);
    close();
    return;
  }
  // Only MC_NEXT and MC_DELETE_NEXT step forward; every other command that reaches here steps
  // back. Every command but MC_NEXT and MC_PREVIOUS removes the current entry as it steps.
  const Step step = command == MC_NEXT || command == MC_DELETE_NEXT ? Step::Next : Step::Previous;
  const DeleteCurrent remove = command == MC_NEXT || command == MC_PREVIOUS ? DeleteCurrent::No : DeleteCurrent::Yes;
  std::optional<store::MailEntry> next = m_index->StepEntry(this, current, step, remove);
  if (next) return LoadEntry(next);
  // With no neighbour after a removal, the shown message is gone and the window closes. A plain
  // step past either end only beeps.
  if (remove == DeleteCurrent::Yes) {
    close();
    return;
  }
  kit::Dialogs().Alarm(kit::WA_WARNING);
}

// Asks the index for the previous or next hit of its search, counted from this window's entry.
// With no such hit, while writing or without an index, it beeps and the message stays.
void MessageWin::StepSearchHit(Step step) {
  if (m_form->Writing() || !m_index) return kit::Dialogs().Alarm(kit::WA_WARNING);
  std::optional<store::MailEntry> hit = m_index->StepSearchHit(this, EntryFileName(), step);
  if (!hit) return kit::Dialogs().Alarm(kit::WA_WARNING);
  LoadEntry(hit);
}

void MessageWin::FileInFolder(bool move) {
  if (!Entry() || !m_index) return kit::Dialogs().Alarm(kit::WA_WARNING);
  // The window closes only when a move succeeded; a copy or a failed filing leaves the message
  // shown.
  if (m_index->FileEntry(EntryFileName(), move) && move) close();
}

// Saves either text from the active pane or the message's own file, after asking for the name and,
// for an existing file, whether to replace or append.
void MessageWin::SaveAs() {
  QString chosen = AskForFile(this, "Save as", true, chooseFile);
  if (chosen.isEmpty()) return;
  const std::string file = chosen.toStdString();
  TargetChoice target = AskAboutTarget(this, file);
  if (!target.go) return;
  editor::ui::MleWindow* pane = ActivePane();
  std::string selected = pane ? pane->SelectedText() : std::string();
  std::optional<std::string> paneText;
  // UsesPaneText decides, from the selection size, editability and modification, whether the
  // pane's text is saved instead of the file. A selection longer than kSelectionThreshold is then
  // saved alone; otherwise the whole pane is saved.
  if (pane && UsesPaneText(selected.size(), !pane->ReadOnly(), pane->Modified()))
    paneText = selected.size() > kSelectionThreshold ? selected : pane->Text();
  // Without a message file the pane is the only source, so its whole text is used, or an empty
  // string when there is no pane.
  if (!paneText && MessagePath().empty()) paneText = pane ? pane->Text() : std::string();
  // The wait cursor is restored before any message is shown, whether the save worked or not.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool saved = SaveMessageAs(file, target.mode, target.separator, paneText, MessagePath());
  QApplication::restoreOverrideCursor();
  if (!saved) kit::ShowMessage("Save as", "The file " + file + " could not be written completely.");
}

void MessageWin::WriteToFile() {
  editor::ui::MleWindow* pane = ActivePane();
  if (!pane) return;
  // With nothing selected, the whole pane can be written: Yes selects all, so SelectedText below
  // returns everything, while No or Cancel stops. The selection stays in the pane afterwards.
  if (!pane->textCursor().hasSelection()) {
    int answer = kit::ShowMessage("No Text Selected", "No text selected.  Write the entire file?",
                                  kit::MessageButtons::YesNoCancel, kit::MessageIcon::Question);
    if (answer != kit::MBID_YES) return;
    pane->selectAll();
  }
  QString chosen = AskForFile(this, "Write to file", true, chooseFile);
  if (chosen.isEmpty()) return;
  const std::string file = chosen.toStdString();
  TargetChoice target = AskAboutTarget(this, file);
  if (!target.go) return;
  if (!WriteTextFile(file, target.mode, target.separator, pane->SelectedText()))
    kit::ShowMessage("Write to file", "The file " + file + " could not be written completely.");
}

// Appends a uuencoded copy of a chosen file at the end of the active pane, wherever the cursor
// was. A missing or read-only pane gets the beep.
void MessageWin::Attach() {
  editor::ui::MleWindow* pane = ActivePane();
  if (!pane || pane->ReadOnly()) return kit::Dialogs().Alarm(kit::WA_WARNING);
  QString chosen = AskForFile(this, "Attach a file", false, chooseFile);
  if (chosen.isEmpty()) return;
  const std::string path = chosen.toStdString();
  std::string block;
  int status = editor::UuencodeFile(path, block);
  // A nonzero status from UuencodeFile is shown as a number with the path, and the pane is left
  // untouched.
  if (status != 0) {
    kit::ShowMessage("Error", Format("Error %d uuencoding %s", status, path.c_str()), kit::MessageButtons::Ok,
                     kit::MessageIcon::Error);
    return;
  }
  pane->moveCursor(QTextCursor::End);
  pane->insertPlainText(QString::fromLatin1(block.data(), qsizetype(block.size())));
}

// Detaches the attachments found in the whole pane text into the directory from the settings. The
// summary is shown only when DetachAttachments returns one.
void MessageWin::Detach() {
  editor::ui::MleWindow* pane = ActivePane();
  if (!pane) return;
  std::string directory = shell::FieldText(shell::CurrentSettings().attachDirectory);
  // An empty setting falls back to the relative name "Attached"; SaveAttachment below uses the
  // same rule.
  if (directory.empty()) directory = "Attached";
  editor::DetachResult result = editor::DetachAttachments(pane->Text(), directory);
  if (result.summary) kit::Dialogs().MessageBox(*result.summary);
}

// Saves attachment `index` of the decoded message without overwriting at first. When the file
// exists, the user is asked, and Yes repeats the save with overwrite on. `path` is filled in by
// SaveAttachment and names the file in every message shown.
void MessageWin::SaveAttachment(std::size_t index) {
  const mime::MimeMessage* message = m_form->Mime();
  if (!message) return kit::Dialogs().Alarm(kit::WA_WARNING);
  std::string directory = shell::FieldText(shell::CurrentSettings().attachDirectory);
  if (directory.empty()) directory = "Attached";
  std::string path;
  int status = editor::SaveAttachment(*message, index, directory, editor::Overwrite::No, path);
  if (status == editor::kAttachmentExists) {
    int answer = kit::ShowMessage("File Exists!",
                                  "The file \"" + path + "\" already exists.  Would you like to overwrite?",
                                  kit::MessageButtons::YesNo, kit::MessageIcon::Question);
    if (answer != kit::MBID_YES) return;
    status = editor::SaveAttachment(*message, index, directory, editor::Overwrite::Yes, path);
  }
  // kAttachmentMissing ends silently; any status other than kAttachmentSaved is reported as a
  // write failure.
  if (status == editor::kAttachmentSaved)
    kit::ShowMessage("File Creation Successful!", "Saved the attachment as\n\n" + path, kit::MessageButtons::Ok,
                     kit::MessageIcon::Information);
  else if (status != editor::kAttachmentMissing)
    kit::ShowMessage("Save Attachment", "The file " + path + " could not be written.", kit::MessageButtons::Ok,
                     kit::MessageIcon::Error);
}

// Writes the attachment into a private directory and hands its path to urlOpener, run in the
// background.
void MessageWin::OpenAttachment(std::size_t index) {
  const mime::MimeMessage* message = m_form->Mime();
  if (!message) return kit::Dialogs().Alarm(kit::WA_WARNING);
  // The directory is made on the first open and then reused by every later open from this window.
  if (openedAttachmentDirectory.empty()) {
    std::string error;
    openedAttachmentDirectory = kit::OpenedCopies(kit::OpenedCopies::DefaultParent()).NewDirectory(error);
    if (openedAttachmentDirectory.empty()) {
      kit::ShowMessage("Open Attachment", "No private directory could be made for the attachment.\n\n" + error);
      return;
    }
  }
  std::string path;
  // Overwrite is on here, so opening the same attachment again writes over the earlier copy.
  if (editor::SaveAttachment(*message, index, openedAttachmentDirectory, editor::Overwrite::Yes, path) !=
      editor::kAttachmentSaved) {
    kit::ShowMessage("Open Attachment", "The attachment could not be written to " + path + ".");
    return;
  }
  if (work::RunExternalProgram(urlOpener, path, work::RunMode::Background) != 0)
    kit::ShowMessage("Open Attachment", "The program " + urlOpener + " could not be started for " + path + ".");
}

// Queues the print on the print thread found in the object registry, beeping when none is
// registered. While the reading view is shown, a decoded copy is printed. When the pane's text is
// used or there is no message file, a copy of the pane text is printed. Otherwise the message file
// itself is printed.
void MessageWin::Print(bool formatted) {
  auto* printer = kit::ObjectRegistry::Instance().GetObject<work::PrintThread>(work::kPrintThreadObject);
  if (!printer) return kit::Dialogs().Alarm(kit::WA_WARNING);
  editor::ui::MleWindow* pane = ActivePane();
  const shell::UserSettings& s = shell::CurrentSettings();
  std::string selected = pane ? pane->SelectedText() : std::string();
  std::string file = MessagePath();
  bool temporary = false;
  if (m_form->ReadingShown()) {
    // The file holds the message encoded for the wire (base64, quoted-printable, HTML): paper gets
    // it as the reader sees it.
    file = ReadingPrintCopy();
    if (file.empty()) {
      kit::ShowMessage("Mail Item Print", "The text to print could not be written to a file.");
      return;
    }
    temporary = true;
  } else if (pane && (UsesPaneText(selected.size(), !pane->ReadOnly(), pane->Modified()) || file.empty())) {
    const bool selection = selected.size() > kSelectionThreshold;
    const bool messagePane = pane == m_form->MessagePane();
    std::optional<std::string> header;
    store::MailMessage* message = m_form->ReadMessage();
    // The stored header is added when only a selection is printed, when the message pane is
    // printed with headers hidden, or when another pane is printed with headers left out of the
    // editor.
    if (message && (selection || (messagePane && !s.showHeadersNow) || (!messagePane && !s.headerInEditorNow)))
      header = message->header;
    // A selection longer than kSelectionThreshold is printed alone; otherwise the whole pane text
    // is printed.
    file = WritePrintCopy("", header, selection ? selected : pane->Text());
    if (file.empty()) {
      kit::ShowMessage("Mail Item Print", "The text to print could not be written to a file.");
      return;
    }
    temporary = true;
  }
  // `temporary` marks a copy written above, as opposed to the message's own file. `formatted`
  // picks the formatted or the draft template.
  printer->Enqueue(file, EntryFileName(), formatted ? work::kFormattedTemplate : work::kDraftTemplate, formatted,
                   work::PrintThread::Release::Yes, temporary);
}

// Always includes the decoded header. The body is the reading view's selection when it is longer
// than kSelectionThreshold, else PrintedBody of the decoded text. An empty return is reported by
// Print as a failed write.
std::string MessageWin::ReadingPrintCopy() {
  ReadingText text = MessageReadingText(*m_form->Mime());
  std::string selected = m_form->ReadingView()->SelectedText();
  if (selected.size() > kSelectionThreshold) return WritePrintCopy("", text.header, selected);
  return WritePrintCopy("", text.header, PrintedBody(text));
}

// For a message being read, the address comes from ChooseReplyAddress; for one being written, from
// its To field. An empty result beeps; otherwise SplitSenderText parts the text into name and
// address for SaveEmailAddress.
void MessageWin::SaveAddress() {
  std::string text;
  if (store::MailMessage* message = m_form->ReadMessage(); message && Entry())
    store::ChooseReplyAddress(*message, text);
  else if (store::MailMessage* written = m_form->WrittenMessage())
    store::GetHeaderValue(*written, "To", text);
  if (text.empty()) return kit::Dialogs().Alarm(kit::WA_WARNING);
  NameAndAddress split = SplitSenderText(text);
  addressing::ui::SaveEmailAddress(this, split.name, split.address);
}

void MessageWin::OpenWordAtCursor() {
  // While the reading view is shown the raw pane behind it is hidden, and its cursor is not where
  // the reader points.
  editor::ui::MleWindow* pane = ActivePane();
  // With the reading view hidden and no pane, the word is empty and gets the beep.
  QString at = m_form->ReadingShown() ? m_form->ReadingView()->WordAtCursor() : pane ? pane->WordAtCursor() : QString();
  std::string word = at.toStdString();
  // A word that begins with "-" would be read as an option of the opener, not as what to open.
  if (word.empty() || word.front() == '-') return kit::Dialogs().Alarm(kit::WA_WARNING);
  if (work::RunExternalProgram(urlOpener, word, work::RunMode::Background) != 0)
    kit::ShowMessage("Web Browser", "The program " + urlOpener + " could not be started for " + word + ".");
}

// Runs a pane tool on the active pane, which must exist and be editable. A note the tool produces
// is opened on its path in a new editor window.
void MessageWin::RunPaneTool(int command) {
  editor::ui::MleWindow* pane = ActivePane();
  if (!pane || pane->ReadOnly()) return kit::Dialogs().Alarm(kit::WA_WARNING);
  spelling::ui::ToolContext context;
  context.startupDirectory = spelling::ui::ProgramDirectory();
  context.showNote = [](const std::string& path) { new editor::ui::Editor(0, path); };
  spelling::ui::RunToolCommand(*pane, command, context);
}

void MessageWin::EditFile() {
  auto* editor = new editor::ui::Editor(0);
  editor->OnCommand(editor::ED_OPEN);  // "~Open...": it asks for the file
}

// A cancelled dialog changes nothing; otherwise both colours go to the panes first and then to the
// profile.
void MessageWin::ChooseColors() {
  dialogs::ui::ColorForm form(this, m_settings.foreground, m_settings.background);
  if (form.exec() != QDialog::Accepted) return;
  m_settings.foreground = form.Foreground();
  m_settings.background = form.Background();
  ApplyPaneSettings();
  WriteSetting(kSetForeground, m_settings.foreground);
  WriteSetting(kSetBackground, m_settings.background);
}

// The chosen font goes to the active pane only. Its name is stored under whichever font is in use,
// normal or mono, cut to at most kFontNameCapacity - 1 characters. The profile is written only
// when the window has one.
void MessageWin::ChooseFont() {
  editor::ui::MleWindow* pane = ActivePane();
  if (!pane) return;
  bool ok = false;
  QFont chosen = QFontDialog::getFont(&ok, pane->font(), this, "Font");
  if (!ok) return;
  pane->SetTextFont(chosen);
  std::string& name = m_settings.normalFontInUse ? m_settings.normalFont : m_settings.monoFont;
  name = kit::ui::FontSettingName(chosen).substr(0, kFontNameCapacity - 1);
  if (kit::Profile* profile = Profile())
    WriteFontSetting(*profile, m_settings.normalFontInUse ? kSetNormalFont : kSetMonoFont, name);
}

void MessageWin::SwitchFont() {
  // Any nonzero value becomes 0 and 0 becomes 4; the new value is written to the profile as it is.
  m_settings.normalFontInUse = m_settings.normalFontInUse ? 0 : 4;
  // Only the active pane gets the newly selected font.
  if (editor::ui::MleWindow* pane = ActivePane()) pane->SetTextFont(PaneFont());
  WriteSetting(kSetCurrentFont, m_settings.normalFontInUse);
}

// Flips word wrap in the active pane and records it for that pane alone: the message pane in
// wrapMessage, any other pane in wrapReply.
void MessageWin::ToggleWrap() {
  editor::ui::MleWindow* pane = ActivePane();
  if (!pane) return;
  pane->SetWordWrap(!pane->WordWrap());
  const bool messagePane = pane == m_form->MessagePane();
  (messagePane ? m_settings.wrapMessage : m_settings.wrapReply) = pane->WordWrap() ? 1 : 0;
  WriteSetting(messagePane ? kSetWrapMessage : kSetWrapReply, pane->WordWrap() ? 1 : 0);
}

// Does nothing while writing. showHeadersNow belongs to the shared user settings, so the change
// holds for everything that reads them; reloading the entry makes the new value take effect in
// this window.
void MessageWin::ToggleHeaders() {
  if (m_form->Writing()) return;
  shell::UserSettings& s = shell::CurrentSettings();
  s.showHeadersNow = s.showHeadersNow ? 0 : 1;
  LoadEntry(Entry());
}

// Copies the font and colours that a pane has already applied to itself into this window's
// settings and the profile. The font name goes to the slot in use, as in ChooseFont.
void MessageWin::PaneStyleChanged(editor::ui::MleWindow* pane) {
  kit::Profile* profile = Profile();
  std::string name = kit::ui::FontSettingName(pane->font()).substr(0, kFontNameCapacity - 1);
  (m_settings.normalFontInUse ? m_settings.normalFont : m_settings.monoFont) = name;
  if (profile) WriteFontSetting(*profile, m_settings.normalFontInUse ? kSetNormalFont : kSetMonoFont, name);
  // The pane's colours are kept as the nearest of the sixteen the settings can name.
  auto nearest = [](const QColor& c) {
    // QColor components run from 0 to 255, so narrowing them to uint8_t keeps their values.
    return dialogs::NearestColor({std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())});
  };
  m_settings.foreground = nearest(pane->Foreground());
  m_settings.background = nearest(pane->Background());
  WriteSetting(kSetForeground, m_settings.foreground);
  WriteSetting(kSetBackground, m_settings.background);
}

}  // namespace compose::ui
