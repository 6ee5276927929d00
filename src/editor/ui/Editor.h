#pragma once
// The program's own text editor: one text pane on a plain file, the signature file or one section of
// the template file. It offers the pane's edit commands, file commands (new, open, save, save as,
// close with a save question), printing, writing to a file, the spelling checker and the thesaurus.
// In section mode only a byte range of its file is edited; a save writes it back between the
// unchanged rest of the file. Display settings are kept in the program profile ("ED...").
//
// An editor deletes itself when it is closed, after telling the window that opened it
// (UM_WINDOWCLOSED, when one was given). Editors it opens itself (New, Open, the note on missing
// word lists) tell the same window.
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "editor/EditorFile.h"
#include "editor/EditorSettings.h"
#include "kit/ui/FrameWindow.h"

class QMenu;

namespace editor::ui {

class EditorToolBar;
class MleWindow;

// How an editor asks for file names; tests replace them.
struct EditorFileDialogs {
  std::function<QStringList(QWidget* owner, const QString& caption)> openFiles;       // several may be chosen
  std::function<QString(QWidget* owner, const QString& caption, const QString& preset)> saveFile;
};
EditorFileDialogs& FileDialogs();

// What an editor needs of the main window, which it cannot name: the main window sets it while it
// lives. `fillWindowList` appends the index views and their open windows to the editor's "~Window"
// menu, with items that run the main window's commands; `command` runs one of those commands (the
// index views and their windows, 8100 to 28400, and the folder list, 806) for the editor's keys.
struct MainWindowLink {
  std::function<void(QMenu& menu)> fillWindowList;
  std::function<void(int command)> command;
};
MainWindowLink& MainWindow();

class Editor final : public kit::ui::FrameWindow {
 public:
  // Number 0 for the internal and signature editors, 1 for template sections; it makes the position
  // key ("Editor0"). With a file name the whole file is loaded. `opener` hears of the editor's end.
  explicit Editor(int number, const std::string& fileName = {}, kit::WindowRef opener = {});
  ~Editor() override;

  // Section mode: loads the range of the file, for the template section `sectionName`. False (with
  // the error shown) when the range cannot be read.
  bool LoadSection(const std::string& fileName, SectionRange range, const std::string& sectionName);

  void OnCommand(int command) override;
  // Save (1005) and Save as (1006); true when the text was saved.
  bool Save(bool announce = false);
  bool SaveAs();

  MleWindow* Pane() const { return m_pane; }
  EditorToolBar* ToolBar() const { return m_toolBar; }
  const std::string& FileName() const { return m_fileName; }
  bool SectionMode() const { return !m_sectionName.empty(); }
  SectionRange Section() const { return m_section; }
  const EditorSettings& Settings() const { return m_settings; }

  // The desktop programs the "~Web browser" and "~Ftp" commands start with the word at the cursor.
  std::string browserProgram = "explore";
  std::string ftpProgram = "ftp";

 protected:
  void OnPosted(kit::PostedMessage& message) override;
  void closeEvent(QCloseEvent* event) override;
  void PrepareMenu(QMenu* menu) override;
  bool CommandEnabled(int command) const override;

 private:
  void BuildMenu();
  void InstallAccelerators();
  void RebuildWindowMenu();
  void PlaceToolBar(bool shown, int location);
  void ApplySettings();
  QFont PaneFont() const;
  void WriteSetting(const char* name, std::int32_t value);
  // Keeps `font` as the font in use (normal or mono) and writes it to the profile.
  void KeepFontSetting(const QFont& font);
  void SetCaption();
  // Loads a whole file after the text already in the pane. False (with the error shown) on failure.
  bool LoadFile(const std::string& fileName);
  bool WriteOut();
  Editor* OpenSibling();
  void Open();
  void Print();
  void WriteToFile();
  void RunTool(int command);
  void StartWithWord(const std::string& program);
  void ChooseColors();
  void ChooseFont();
  void SwitchFont();
  // A font or colour dropped on the pane is kept for the next editor.
  void PaneStyleChanged();
  std::vector<QWidget*> OpenEditors() const;

  int m_number;
  std::string m_fileName;
  kit::WindowRef m_opener;
  SectionRange m_section;
  std::string m_sectionName;   // empty: whole-file mode
  std::string m_sectionBytes;  // what the range held when loaded or last saved
  EditorSettings m_settings;
  MleWindow* m_pane = nullptr;
  EditorToolBar* m_toolBar = nullptr;
  QMenu* m_windowMenu = nullptr;
  QList<QAction*> m_windowList;  // the main window's entries below "~Cascade"
  bool m_closing = false;
};

}  // namespace editor::ui
