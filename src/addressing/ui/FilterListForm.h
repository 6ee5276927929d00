#pragma once
// "Filter Maintenance": the filters in the order they run.
#include <string>
#include <vector>

#include "addressing/ui/FilterForm.h"
#include "addressing/ui/ListMaintenanceForm.h"
#include "store/StoreLayout.h"

namespace addressing {
class Filter;
class FilterManager;
}

namespace addressing::ui {

class FilterListForm final : public ListMaintenanceForm {
 public:
  // The context's manager is `filters`; its folders serve the filter dialog.
  FilterListForm(QWidget* owner, FilterManager& filters, FilterFormContext context,
                 std::string fileName = std::string(store::kFiltersFile));

  const Filter* FilterAt(int row) const;

 protected:
  int RowCount() const override { return int(m_rows.size()); }
  std::string RowText(int row) const override;
  bool NewRow() override;
  bool EditRow(int row) override;
  bool DeleteRow(int row) override;
  int SaveCollection(const std::string& fileName) override;
  void ReloadCollection(const std::string& fileName) override;

 private:
  FilterManager& m_filters;
  FilterFormContext m_context;
  std::vector<Filter*> m_rows;
};

}  // namespace addressing::ui
