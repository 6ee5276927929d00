#pragma once
// wTabFolder: a tab strip above a framed page area that shows the page window of the selected tab.
// It forwards the strip's messages, keeps one page window per tab (as the tab's value) and swaps the
// pages when the selection changes. Notifications of the strip (identifier 999) reach the folder's
// owner unchanged through onControl.
//
// Pages stay their creator's: the folder only re-parents, shows and hides them. A page that is not
// shown is parked in a hidden holder; pages still held when the folder goes are destroyed with it.
#include <QWidget>
#include <functional>

#include "controls/ui/Tabs.h"

namespace controls::ui {

enum TabFolderMessage : int {
  TFM_SETFOCUS = 9040,   // mp1 window: gives it the input focus
  TFM_SETPAGE = 9042,    // mp1 tab index, mp2 page window (QWidget*) or 0
  TFM_QUERYPAGE = 9043,  // mp1 tab index
};

enum TabFolderStyle : unsigned {
  TABFOLDER_PAGECOLOR = 0x100,  // the page area takes the selected tab's background
};

class wTabFolder : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kStripId = 999;

  wTabFolder(QWidget* parent, int id, unsigned style = 0);

  std::intptr_t Send(int message, std::intptr_t mp1 = 0, std::intptr_t mp2 = 0);

  bool SetPage(int index, QWidget* page);
  QWidget* Page(int index) const;
  wTabs* Strip() const { return m_strip; }
  QWidget* PageArea() const { return m_area; }
  int Id() const { return m_id; }

  void SetColors(const TabColors& colors);

  std::function<void(int code, int id, int index)> onControl;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void LayoutFolder();
  void Park(QWidget* page);
  void ShowPage(int index);
  void PlacePage(QWidget* page);
  void OnStrip(int code, int id, int index);

  int m_id;
  unsigned m_style;
  wTabs* m_strip = nullptr;
  QWidget* m_area = nullptr;
  QWidget* m_parking = nullptr;
  TabColors m_colors;
  bool m_layingOut = false;
};

}  // namespace controls::ui
