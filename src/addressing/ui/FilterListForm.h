#pragma once
// "Filter Maintenance": the filters in the order they run.
#include <string>

#include "addressing/FilterManager.h"
#include "addressing/ui/FilterForm.h"
#include "addressing/ui/ListMaintenanceForm.h"
#include "store/StoreLayout.h"

namespace addressing::ui {

class FilterListForm final : public CollectionListForm<FilterManager, Filter> {
 public:
  // The context's manager becomes `filters`; its folders serve the filter dialog.
  FilterListForm(QWidget* owner, FilterManager& filters, FilterFormContext context,
                 std::string fileName = std::string(store::kFiltersFile));

  const Filter* FilterAt(int row) const { return RowAt(row); }

 protected:
  std::string RowText(int row) const override;
  bool NewRow() override;
  bool EditRow(int row) override;
  bool DeleteRow(int row) override;

 private:
  FilterFormContext m_context;
};

}  // namespace addressing::ui
