/*
 * Tiles or cascades a list of windows. Arrange takes the reference window's screen, else the
 * primary one. It asks kit::TilePlaces or kit::CascadePlaces for one lower-left-origin rectangle
 * per window, then moves each window, flipping y to Qt's top-left origin.
 */
#include "kit/ui/WindowArrangement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "kit/DialogService.h"
#include "kit/Placement.h"

namespace kit::ui {
namespace {

bool Arrange(const std::vector<QWidget*>& windows, const QWidget* reference, bool tile) {
  // An empty list counts as arranged.
  if (windows.empty()) return true;
  QScreen* screen = reference && reference->screen() ? reference->screen() : QGuiApplication::primaryScreen();
  QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  kit::WindowMetrics metrics;
  metrics.titleBarHeight = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  metrics.minMaxButtonWidth = metrics.titleBarHeight;
  // Places are computed from the desktop's own origin; its left and top offsets are added back
  // when moving.
  kit::PlacementRect area{0, 0, desktop.width(), desktop.height()};
  auto places = tile ? kit::TilePlaces(area, metrics, windows.size()) : kit::CascadePlaces(area, metrics, windows.size());
  // Fewer places than windows means there is no room, so the alarm sounds before any window is
  // touched.
  if (places.size() != windows.size()) {
    kit::Dialogs().Alarm(kit::WA_WARNING);
    return false;
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    QWidget* w = windows[i];
    if (w->isMinimized() || w->isMaximized()) w->showNormal();
    const kit::PlacementRect& p = places[i];
    w->resize(p.width, p.height);
    w->move(desktop.left() + p.x, desktop.top() + kit::FlipY(p.y, p.height, desktop.height()));
  }
  return true;
}

}  // namespace

bool TileWindows(const std::vector<QWidget*>& windows, const QWidget* reference) {
  return Arrange(windows, reference, true);
}

bool CascadeWindows(const std::vector<QWidget*>& windows, const QWidget* reference) {
  return Arrange(windows, reference, false);
}

}  // namespace kit::ui
