/*
 * Stores and restores window placement as lower-left-origin rectangles relative to the available
 * desktop. Current converts the widget's client geometry into that form with kit::FlipY, and Apply
 * converts back after kit::KeepOnScreen, so a save followed by a restore puts the client area
 * where it was. A zero first number counts as nothing stored.
 */
#include "kit/ui/WindowPlacement.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "kit/Placement.h"

namespace kit::ui {
namespace {

QRect Desktop(const QWidget* window) {
  QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  // With no screen at all, a fixed area at the origin stands in for the desktop.
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Twenty horizontal dialog units, so the margin follows the font: an average character width of 8
// pixels gives 20 × 2 = 40 pixels.
std::int32_t Margin(const QWidget* window) { return std::int32_t(20 * DialogUnitX(window)); }

// Places a lower-left-origin rectangle, kept on screen, on the widget.
void Apply(QWidget* window, kit::PlacementRect r) {
  QRect desktop = Desktop(window);
  r = kit::KeepOnScreen(r, Margin(window), desktop.width(), desktop.height());
  // The stored corner is the client area's (Current reads geometry()); setGeometry places that
  // corner, where move() would place the frame's and let each store-and-restore creep the window
  // down and right by its title bar.
  window->setGeometry(desktop.left() + r.x, desktop.top() + kit::FlipY(r.y, r.height, desktop.height()), r.width,
                      r.height);
}

kit::PlacementRect Current(const QWidget* window) {
  QRect desktop = Desktop(window);
  QRect g = window->geometry();
  // x and y are taken relative to the desktop's top-left corner, then y is flipped to count up
  // from the bottom.
  return kit::PlacementRect{g.x() - desktop.left(), kit::FlipY(g.y() - desktop.top(), g.height(), desktop.height()),
                            g.width(), g.height()};
}

}  // namespace

double DialogUnitX(const QWidget* widget) {
  QFontMetrics fm(widget ? widget->font() : QGuiApplication::font());
  // Example: an average character width of 7 pixels gives 1.75 pixels per unit.
  return fm.averageCharWidth() / 4.0;
}

double DialogUnitY(const QWidget* widget) {
  QFontMetrics fm(widget ? widget->font() : QGuiApplication::font());
  // Example: a character height of 16 pixels gives 2 pixels per unit.
  return fm.height() / 8.0;
}

bool RestoreWindowPlacement(const kit::Profile& profile, QWidget* window, const std::string& app,
                            std::optional<QSize> defaultSize, std::optional<QPoint> defaultLowerLeft) {
  auto size = profile.QueryIntPair(app, "SIZE");
  // Only the first number decides whether the pair counts as stored, so a width of 0 falls back to
  // the default.
  if (!size || size->first == 0) {
    if (!defaultSize) return false;
    size = std::make_pair(defaultSize->width(), defaultSize->height());
  }
  auto pos = profile.QueryIntPair(app, "POS");
  // Returns before any change when the position is missing with no default, even though a size was
  // found.
  if (!pos || pos->first == 0) {
    if (!defaultLowerLeft) return false;
    pos = std::make_pair(defaultLowerLeft->x(), defaultLowerLeft->y());
  }
  Apply(window, kit::PlacementRect{pos->first, pos->second, size->first, size->second});
  return true;
}

bool RestorePosition(const kit::Profile& profile, QWidget* window, const std::string& app) {
  auto pos = profile.QueryIntPair(app, "POS");
  if (pos && pos->first != 0) {
    // Keeps the window's current size; only the position comes from the profile.
    Apply(window, kit::PlacementRect{pos->first, pos->second, window->width(), window->height()});
    return true;
  }
  // With no usable stored position the window is centred on its parent widget, or on the desktop
  // when it has none; this path skips KeepOnScreen and always returns true.
  QWidget* owner = window->parentWidget();
  QRect around = owner ? owner->geometry() : Desktop(window);
  QRect g = window->geometry();
  g.moveCenter(around.center());
  window->move(g.topLeft());
  return true;
}

std::size_t HasStoredSize(const kit::Profile& profile, const std::string& app) {
  return profile.QuerySize(app, "SIZE").value_or(0);
}

bool SaveWindowPlacement(kit::Profile& profile, const QWidget* window, const std::string& app) {
  kit::PlacementRect r = Current(window);
  // The && stops at the first failed write, so a failed SIZE write leaves POS unwritten.
  return profile.WriteIntPair(app, "SIZE", r.width, r.height) && profile.WriteIntPair(app, "POS", r.x, r.y);
}

bool SavePosition(kit::Profile& profile, const QWidget* window, const std::string& app) {
  kit::PlacementRect r = Current(window);
  return profile.WriteIntPair(app, "POS", r.x, r.y);
}

}  // namespace kit::ui
