#pragma once
// The calendar window: a month calendar beside the main window. It keeps its size and position
// under "CalWin" and whether it is shown under "CalShow" in the program profile, so that it comes
// back as the user left it. Closing it only hides it.
#include <QWidget>

#include "kit/Profile.h"

class QCalendarWidget;

namespace controls::ui {

class CalendarWin final : public QWidget {
 public:
  static constexpr const char* kPlacementApp = "CalWin";
  static constexpr const char* kShownApp = "CalShow";

  // Restores size and position (default 120 by 100 dialog units, placed by the system) and shows
  // the window when "CalShow" is 1. `mainWindow` is brought to the front when the calendar closes.
  CalendarWin(kit::Profile& profile, QWidget* mainWindow);

  // Shows and raises it, or hides it; either way the state is stored.
  void ShowCalendar();
  void HideCalendar();
  // The main window's command: hides a visible calendar, else shows it.
  void Toggle();
  QCalendarWidget* Calendar() const { return m_calendar; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void StorePlacement();

  kit::Profile& m_profile;
  QWidget* m_mainWindow;
  QCalendarWidget* m_calendar = nullptr;
  bool m_restoring = true;
};

}  // namespace controls::ui
