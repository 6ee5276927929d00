/*
 * Builds the editor's tool bar on the shared ButtonBar. The editor's button table becomes bar
 * buttons, with hints and icon names read as Latin-1. Each button's offset follows the message
 * window's layout in a row. In a column it is a fixed step per button plus one gap for each group
 * end already passed. The location decides row or column once, at construction.
 */
#include "editor/ui/EditorToolBar.h"

#include <algorithm>

#include "compose/MessageCommands.h"
#include "compose/MessageWindowSettings.h"
#include "editor/EditorCommands.h"

namespace editor::ui {
namespace {

QString Text(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

std::vector<controls::ui::BarButton> BarButtons() {
  std::vector<controls::ui::BarButton> buttons;
  for (const EditorToolbarButton& b : kEditorToolbar)
    buttons.push_back({b.bitmap, b.command, Text(b.hint), Text(b.iconName)});
  return buttons;
}

bool IsColumn(int location) { return location == compose::kToolbarLeft || location == compose::kToolbarRight; }

// Laid out as the message window's bar, with the gaps after the editor's own groups.
int ButtonOffset(int i, bool column) {
  if (!column) return compose::ToolbarButtonOffset(i, false);
  // A group end counts once the index reaches it. With ends at 3 and 7, for example, button 5 has
  // passed one end and sits at 2 + 5 × step + 1 × gap.
  int gaps = int(std::count_if(kEditorToolbarGroupEnds.begin(), kEditorToolbarGroupEnds.end(),
                               [i](int end) { return i >= end; }));
  return 2 + i * compose::kToolbarColumnStep + gaps * compose::kToolbarGroupGap;
}

}  // namespace

// The offset callback captures the column flag by value, so the layout keeps the orientation the
// location had at construction.
EditorToolBar::EditorToolBar(QWidget* owner, int location, bool hints, int hintDelaySeconds)
    : ButtonBar(owner, BarButtons(), IsColumn(location), [column = IsColumn(location)](int i) { return ButtonOffset(i, column); },
                hints, hintDelaySeconds),
      m_location(location) {}

bool EditorToolBar::Column() const { return IsColumn(m_location); }

}  // namespace editor::ui
