/*
 * Hosts a month calendar in its own top-level window whose placement and visibility are kept in
 * the program profile. The constructor restores the placement, falling back to 120 by 100 dialog
 * units, and shows the window when the stored flag is 1; ShowCalendar and HideCalendar rewrite
 * that flag. A close is refused and turned into a hide, handing activation back to the main
 * window. Moves and resizes store the placement once restoring is over.
 */
#include "controls/ui/CalendarWin.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QLocale>
#include <QVBoxLayout>

#include "kit/ui/WindowPlacement.h"

namespace controls::ui {

CalendarWin::CalendarWin(kit::Profile& profile, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window), m_profile(profile), m_mainWindow(mainWindow) {
  setWindowTitle("Calendar");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_calendar = new QCalendarWidget;
  m_calendar->setObjectName("20007");
  m_calendar->setAccessibleName("Calendar Window");
  // Weekdays as "Sun" to "Sat", Sunday first, whatever the desktop's language.
  m_calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  m_calendar->setFirstDayOfWeek(Qt::Sunday);
  m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  layout->addWidget(m_calendar);
  const QSize fallback(qRound(120 * kit::ui::DialogUnitX(this)), qRound(100 * kit::ui::DialogUnitY(this)));
  // When nothing is restored, the window takes the fallback size, grown where needed to the
  // calendar's minimum size hint; expandedTo keeps the larger of each width and height.
  if (!kit::ui::RestoreWindowPlacement(m_profile, this, kPlacementApp, fallback)) resize(fallback.expandedTo(minimumSizeHint()));
  m_restoring = false;
  // A missing entry counts as 0, so the calendar then starts hidden.
  if (m_profile.QueryInt(kShownApp, ".").value_or(0) == 1) ShowCalendar();
}

void CalendarWin::ShowCalendar() {
  show();
  raise();
  activateWindow();
  m_profile.WriteInt(kShownApp, ".", 1);
}

void CalendarWin::HideCalendar() {
  hide();
  m_profile.WriteInt(kShownApp, ".", 0);
}

void CalendarWin::Toggle() { isVisible() ? HideCalendar() : ShowCalendar(); }

void CalendarWin::closeEvent(QCloseEvent* event) {
  // The window lives as long as the main window; closing it is hiding it.
  event->ignore();
  HideCalendar();
  if (m_mainWindow) {
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
  }
}

void CalendarWin::StorePlacement() {
  if (m_restoring || isMinimized() || !isVisible()) return;
  kit::ui::SaveWindowPlacement(m_profile, this, kPlacementApp);
}

void CalendarWin::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  StorePlacement();
}

void CalendarWin::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  StorePlacement();
}

}  // namespace controls::ui
