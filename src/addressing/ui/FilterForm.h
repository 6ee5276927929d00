#pragma once
// "Filter Maintenance" for one filter: its names, type, options, test, actions and final disposition.
// The dialog edits a copy; OK checks the search text and writes every field back.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "addressing/Filter.h"
#include "kit/ui/BaseForm.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace addressing {
class FilterManager;
}

namespace addressing::ui {

class LimitedTextEdit;

// A folder as the filter dialog offers it: its name, and the directory name a filter stores.
struct FolderChoice {
  std::string name;
  std::string id;
};

// What the filter dialog needs from the rest of the program.
struct FilterFormContext {
  FilterManager* filters = nullptr;  // the secondary-filter list and where "New" adds a filter
  std::vector<FolderChoice> folders;  // in folder order
  // The folder dialog and the new folder's files; nothing when cancelled or failed.
  std::function<std::optional<FolderChoice>()> createFolder;
  // A filter made with the secondary filter's "New" has been appended to the manager.
  std::function<void(Filter*)> filterAdded;
};

class FilterForm final : public kit::ui::BaseForm {
 public:
  // `context` must outlive the dialog; its folder list grows when a folder is made from here.
  FilterForm(QWidget* owner, Filter& filter, FilterFormContext& context);

  // Whether OK changed the stored filter.
  bool Modified() const { return m_modified; }
  void accept() override;

  // The buttons the dialog's actions offer beside their fields.
  void NewFolder();
  void NewSecondaryFilter();
  void FindScript(QLineEdit* into);

 private:
  QWidget* BuildTest();
  QWidget* BuildActions();
  void ShowTypeGroup();
  void ApplyAreaRules();
  // The filter as the fields describe it, or nothing (after telling why) when OK must be refused.
  std::optional<Filter> Collect();

  Filter& m_filter;
  FilterFormContext& m_context;
  const Filter m_original;
  bool m_modified = false;

  QLineEdit* m_description = nullptr;
  QLineEdit* m_alias = nullptr;
  QButtonGroup* m_type = nullptr;
  QCheckBox* m_smartSearch = nullptr;
  QCheckBox* m_translate = nullptr;
  QButtonGroup* m_when = nullptr;
  QButtonGroup* m_sense = nullptr;
  QCheckBox* m_enabled = nullptr;

  QGroupBox* m_simpleGroup = nullptr;
  QGroupBox* m_freeFormGroup = nullptr;
  QGroupBox* m_rexxGroup = nullptr;
  QGroupBox* m_specialGroup = nullptr;
  QCheckBox* m_allAreas = nullptr;
  QCheckBox* m_header = nullptr;
  QCheckBox* m_body = nullptr;
  QCheckBox* m_from = nullptr;
  QCheckBox* m_to = nullptr;
  QCheckBox* m_subject = nullptr;
  QLineEdit* m_simpleText = nullptr;
  LimitedTextEdit* m_freeFormText = nullptr;
  QLineEdit* m_rexxScript = nullptr;
  QButtonGroup* m_special = nullptr;
  QLineEdit* m_sizeLimit = nullptr;
  QLineEdit* m_lineLimit = nullptr;

  QCheckBox* m_copy = nullptr;
  QComboBox* m_folder = nullptr;
  QCheckBox* m_autoReply = nullptr;
  QLineEdit* m_autoReplyText = nullptr;
  QCheckBox* m_forward = nullptr;
  QLineEdit* m_forwardTo = nullptr;
  QCheckBox* m_notify = nullptr;
  QCheckBox* m_link = nullptr;
  QComboBox* m_linked = nullptr;
  std::vector<std::string> m_linkedAliases;  // of the secondary-filter choices, in their order
  bool m_folderPicked = false;               // the user chose a folder or made one
  bool m_linkedPicked = false;
  QCheckBox* m_linkRexx = nullptr;
  QLineEdit* m_rexxProgram = nullptr;
  QButtonGroup* m_disposition = nullptr;
};

}  // namespace addressing::ui
