#pragma once
// The folder master index: one row per folder of "folders.ndx". Folder pages are the main window's;
// this view asks for them through the page callbacks.
#include <functional>
#include <memory>
#include <string>

#include "shell/ui/BaseMainForm.h"
#include "store/FolderList.h"

namespace shell::ui {

class FolderIndexForm final : public BaseMainForm {
 public:
  FolderIndexForm(QWidget* owner, std::string folderListPath);

  store::FolderList* Folders() const { return m_folders.get(); }
  // Log-in points the view at another user's "folders.ndx"; log-out passes an empty path.
  void SetFolderListPath(std::string path);

  void LoadRows() override;
  int RowCount() const override;
  std::string RowTextAt(int row) const override;
  store::FolderEntry* EntryAt(int row) const;
  int RowOf(const store::FolderEntry* entry) const;
  bool OnCommand(int command) override;

  // The folder dialog and the new folder's files; the new entry, or null when cancelled or failed.
  store::FolderEntry* NewFolder();
  // A folder's content changed: redraw its row and reload its page.
  void FolderUpdated(store::FolderEntry& folder);

  std::function<void(store::FolderEntry&)> openPage;
  std::function<void(const store::FolderEntry&)> closePage;
  std::function<bool(const store::FolderEntry&)> isPageOpen;
  std::function<void(const store::FolderEntry&)> pageChanged;

 protected:
  void OnMessage(kit::PostedMessage& message) override;
  void FillRowMenu(QMenu& menu) override;
  void FillSpaceMenu(QMenu& menu) override;

 private:
  std::string UserDirectory() const;
  std::vector<store::FolderEntry*> SelectedFolders() const;
  void Open();
  void Close();
  void Edit();
  void Delete();
  void Rebuild();
  void Sort();
  bool PageOpen(const store::FolderEntry& f) const { return isPageOpen && isPageOpen(f); }

  std::string m_path;
  std::unique_ptr<store::FolderList> m_folders;
};

}  // namespace shell::ui
