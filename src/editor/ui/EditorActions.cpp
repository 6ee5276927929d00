// The editor's commands beyond its files: printing, writing the text to a file, the spelling
// checker and the thesaurus, the programs started with the word at the cursor, colours and fonts.
#include <QColor>
#include <QFontDialog>
#include <filesystem>

#include "compose/MessageFiles.h"
#include "compose/MessageWindowSettings.h"
#include "dialogs/ColorTable.h"
#include "dialogs/ui/ColorForm.h"
#include "dialogs/ui/FileExistsForm.h"
#include "editor/EditorCommands.h"
#include "editor/ui/Editor.h"
#include "editor/ui/MleWindow.h"
#include "kit/DialogService.h"
#include "kit/ObjectRegistry.h"
#include "kit/Profile.h"
#include "kit/ui/BaseForm.h"
#include "kit/ui/FontSetting.h"
#include "spelling/ui/PaneTools.h"
#include "work/PrintQueueEntry.h"
#include "work/PrintThread.h"
#include "work/ProgramRunner.h"

namespace editor::ui {

// Print: with no print thread in the object registry, the method only raises the kit's warning
// alarm and queues nothing.
void Editor::Print() {
  auto* printer = kit::ObjectRegistry::Instance().GetObject<work::PrintThread>(work::kPrintThreadObject);
  if (!printer) return kit::Dialogs().Alarm(kit::WA_WARNING);
  // The file as it is on disk, unless the pane holds something else: then a copy of the text,
  // which the print job deletes when it is done.
  std::string file = m_fileName;
  bool temporary = false;
  // A text with no name, section mode or unsaved edits means the file on disk is not what the pane
  // shows, so the pane's bytes are written to a print copy instead. An empty name back from
  // WritePrintCopy means that copy failed, and nothing is queued.
  if (file.empty() || SectionMode() || m_pane->Modified()) {
    file = compose::WritePrintCopy("", std::nullopt, m_pane->Text());
    if (file.empty()) {
      kit::ShowMessage("Print", "The text to print could not be written to a file.");
      return;
    }
    temporary = true;
  }
  // The last argument tells the job whether the file is the temporary copy; the other arguments
  // are the same for both cases.
  printer->Enqueue(file, "", work::kFormattedTemplate, true, work::PrintThread::Release::Yes, temporary);
}

// WriteToFile: writes the selection to a file the user names. With no selection, only a Yes answer
// goes on, and it selects the whole text first, so that selection stays in the pane afterwards; No
// and Cancel both leave without writing.
void Editor::WriteToFile() {
  if (!m_pane->textCursor().hasSelection()) {
    int answer = kit::ShowMessage("No Text Selected", "No text selected.  Write the entire file?",
                                  kit::MessageButtons::YesNoCancel, kit::MessageIcon::Question);
    if (answer != kit::MBID_YES) return;
    m_pane->selectAll();
  }
  // An empty name from the save dialog is a cancel.
  QString chosen = FileDialogs().saveFile(this, QStringLiteral("Write to file"), {});
  if (chosen.isEmpty()) return;
  const std::string target = chosen.toStdString();
  // Replace with no separator, unless an existing file brings up the form below.
  compose::SaveMode mode = compose::SaveMode::Replace;
  compose::SaveSeparator separator = compose::SaveSeparator::None;
  std::error_code error;
  // The error_code form of exists() returns false on an error, so a file that cannot be checked is
  // treated as new and replaced.
  if (std::filesystem::exists(target, error)) {
    // The dashed line is the starting choice. It is read again after the form closes, so if the
    // form leaves it as it is, a dashed separator is used for an append as well as a replace.
    int separatorChoice = dialogs::ui::FileExistsForm::kDashedLine;
    dialogs::ui::FileExistsForm ask(this, separatorChoice);
    ask.exec();
    if (ask.Chosen() == dialogs::ui::FileExistsForm::kCancel) return;
    if (ask.Chosen() == dialogs::ui::FileExistsForm::kAppend) mode = compose::SaveMode::Append;
    if (separatorChoice == dialogs::ui::FileExistsForm::kDashedLine) separator = compose::SaveSeparator::DashedLine;
  }
  // SelectedText() turns the selection back into bytes in the encoding and line ends the pane read
  // them with; a false result is reported as an incomplete write.
  if (!compose::WriteTextFile(target, mode, separator, m_pane->SelectedText()))
    kit::ShowMessage("Write to file", "The file " + target + " could not be written completely.");
}

// RunTool: the spelling and thesaurus commands need an editable pane. A note the tool asks to show
// opens as a new Editor 10 pixels right of and below where this window stood when the tool
// started. The opener and position are captured by value, so the callback does not reach back into
// this editor.
void Editor::RunTool(int command) {
  if (m_pane->ReadOnly()) return kit::Dialogs().Alarm(kit::WA_WARNING);
  spelling::ui::ToolContext context;
  context.startupDirectory = spelling::ui::ProgramDirectory();
  kit::WindowRef opener = m_opener;
  QPoint place = pos();
  context.showNote = [opener, place](const std::string& path) {
    auto* note = new Editor(0, path, opener);
    note->move(place + QPoint(10, 10));
  };
  spelling::ui::RunToolCommand(*m_pane, command, context);
}

void Editor::StartWithWord(const std::string& program) {
  const std::string word = m_pane->WordAtCursor().toStdString();
  // A word that begins with "-" would be read as an option of the program, not as what to open.
  if (word.empty() || word.front() == '-') return kit::Dialogs().Alarm(kit::WA_WARNING);
  // Any non-zero result from RunExternalProgram counts as a failure to start and is reported with
  // the program and the word.
  if (work::RunExternalProgram(program, word, work::RunMode::Background) != 0)
    kit::ShowMessage("Web Browser", "The program " + program + " could not be started for " + word + ".");
}

// The form starts from the current pair of colours. Only OK applies both to the pane and writes
// both to the settings, so a cancel changes neither.
void Editor::ChooseColors() {
  dialogs::ui::ColorForm form(this, m_settings.foreground, m_settings.background);
  if (form.exec() != QDialog::Accepted) return;
  m_settings.foreground = form.Foreground();
  m_settings.background = form.Background();
  ApplySettings();
  WriteSetting(kSetEdForeground, m_settings.foreground);
  WriteSetting(kSetEdBackground, m_settings.background);
}

// The dialog starts from the pane's font, and a cancel keeps it. MleWindow::SetTextFont holds back
// the pane's style-change notice, so the setting has to be written here.
void Editor::ChooseFont() {
  bool ok = false;
  QFont chosen = QFontDialog::getFont(&ok, m_pane->font(), this, QStringLiteral("Font"));
  if (!ok) return;
  m_pane->SetTextFont(chosen);
  KeepFontSetting(chosen);
}

// Stores the font name in whichever slot is in use, normal or mono, cut to one less than
// kFontNameCapacity characters. With a capacity of 32, a longer name keeps its first 31
// characters. It is written to the profile only when there is one.
void Editor::KeepFontSetting(const QFont& font) {
  std::string& name = m_settings.normalFontInUse ? m_settings.normalFont : m_settings.monoFont;
  name = kit::ui::FontSettingName(font).substr(0, compose::kFontNameCapacity - 1);
  if (kit::Profile* profile = Profile())
    compose::WriteFontSetting(*profile, m_settings.normalFontInUse ? kSetEdNormalFont : kSetEdMonoFont, name);
}

void Editor::SwitchFont() {
  // Any non-zero value counts as the normal font. The toggle stores 4 for it and 0 for the mono
  // font, and that value is written to the setting unchanged.
  m_settings.normalFontInUse = m_settings.normalFontInUse ? 0 : 4;
  m_pane->SetTextFont(PaneFont());
  WriteSetting(kSetEdCurrentFont, m_settings.normalFontInUse);
}

// Reads the font and both colours back from the pane and keeps them. Each colour is moved to the
// nearest entry of the colour table, so a colour that is not in the table is stored as the closest
// one.
void Editor::PaneStyleChanged() {
  KeepFontSetting(m_pane->font());
  auto nearest = [](const QColor& c) {
    return dialogs::NearestColor({std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())});
  };
  m_settings.foreground = nearest(m_pane->Foreground());
  m_settings.background = nearest(m_pane->Background());
  WriteSetting(kSetEdForeground, m_settings.foreground);
  WriteSetting(kSetEdBackground, m_settings.background);
}

}  // namespace editor::ui
