#pragma once
// wTabs: a row of selectable tabs with one or more lines of text each, and two arrow buttons that
// scroll the row when not every tab fits. Painted by the control itself and driven like a standard
// control by numbered messages (Send), each mapped onto a method; selections are reported to the
// owner through onControl with the strip's identifier.
#include <QColor>
#include <QFont>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

class QToolButton;

namespace controls::ui {

// Messages of the tab strip ("index" is a tab position from 0).
enum TabsMessage : int {
  TABM_INSERT = 8961,             // mp1 text (const char*), mp2 position: 0 first, <0 or >= count last
  TABM_DELETE = 8962,             // mp1 index
  TABM_COUNT = 8963,
  TABM_SETTEXTCOLOR = 8964,       // mp1 index, high word non-zero: mp2 is RGB, else a colour index
  TABM_SETBACKCOLOR = 8965,
  TABM_QUERYTEXTCOLOR = 8966,     // mp1 index; result RGB
  TABM_QUERYBACKCOLOR = 8967,
  TABM_RESETCOLORS = 8968,        // mp1 index
  TABM_SETVALUE = 8969,           // mp1 index, mp2 value
  TABM_QUERYVALUE = 8970,         // mp1 index
  TABM_QUERYSELECTION = 8971,
  TABM_QUERYFIRSTVISIBLE = 8972,
  TABM_SETFIRSTVISIBLE = 8973,    // mp1 index
  TABM_QUERYLAYOUT = 8975,        // mp1 address of two int32: columns, rows
  TABM_SELECT = 8976,             // mp1 index
};

// Notification codes sent to the owner.
enum TabsNotification : int { TABN_SELECTED = 1, TABN_DESELECTED = 2, TABN_ACTIVATED = 3 };

// Style bits.
enum TabsStyle : unsigned {
  TABS_BOTTOM = 1,         // tabs below, opening upwards
  TABS_WRAP = 8,           // several rows instead of scrolling
  TABS_JOINPAGE = 16,      // one pixel row below the tabs that joins the selected tab to a page
  TABS_NATURALWIDTH = 32,  // cells keep their natural width
};

// Colour arguments: an RGB value (0xRRGGBB) or a colour index of the platform's palette.
enum ColorIndex : long {
  CLR_WHITE = -2,
  CLR_BLACK = -1,
  CLR_BLUE = 1,
  CLR_RED = 2,
  CLR_PINK = 3,
  CLR_GREEN = 4,
  CLR_CYAN = 5,
  CLR_YELLOW = 6,
  CLR_NEUTRAL = 7,
  CLR_DARKGRAY = 8,
  SYSCLR_BUTTONDARK = -39,
  SYSCLR_OUTPUTTEXT = -27,
  SYSCLR_DIALOGBACKGROUND = -34,
};
// A colour index as a colour: system colours (−50 to −10) from the widget's palette, the rest from
// the fixed table.
QColor ColorFromIndex(long index, const QWidget* widget = nullptr);
inline std::intptr_t RgbValue(const QColor& c) { return std::intptr_t(c.rgb() & 0xFFFFFF); }

// The five colours shared by the strip and the folder.
struct TabColors {
  QColor text, background, border, selectedText, selectedBackground;
  static TabColors Defaults(const QWidget* widget);
};

class wTabs : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBackArrowId = 1001;
  static constexpr int kForwardArrowId = 1002;

  wTabs(QWidget* parent, int id, unsigned style = 0);
  ~wTabs() override;

  // The message interface: every message above, with its result.
  std::intptr_t Send(int message, std::intptr_t mp1 = 0, std::intptr_t mp2 = 0);

  // The methods behind the messages.
  int InsertTab(const std::string& text, int position);
  bool DeleteTab(int index);
  int Count() const { return int(m_tabs.size()); }
  bool SetTabColor(int index, bool background, std::optional<QColor> color);
  QColor TabTextColor(int index) const;
  QColor TabBackColor(int index) const;
  bool SetValue(int index, std::intptr_t value);
  std::intptr_t Value(int index) const;
  int Selection() const { return m_selected; }
  int FirstVisible() const { return m_firstVisible; }
  bool SetFirstVisible(int index);
  int Columns() const { return m_columns; }
  int Rows() const { return m_rows; }
  bool Select(int index);
  QString TabText(int index) const;

  int Id() const { return m_id; }
  unsigned Style() const { return m_style; }
  QSize CellSize() const { return m_cell; }
  // The rectangle of a tab's cell in the strip, or an empty one when the tab is scrolled away.
  QRect TabRect(int index) const;
  int TabAt(QPoint point) const;
  QToolButton* BackArrow() const { return m_back; }
  QToolButton* ForwardArrow() const { return m_forward; }

  void SetColors(const TabColors& colors);
  const TabColors& Colors() const { return m_colors; }

  // Called with (notification, identifier, tab index) for every notification.
  std::function<void(int code, int id, int index)> onControl;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

  // Computes the geometry from the font, the texts and the width.
  void LayoutTabs();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct FTab {
    std::vector<QString> lines;
    std::optional<QColor> text, background;
    std::intptr_t value = 0;
  };

  FTab* At(int index);
  const FTab* At(int index) const;
  void Notify(int code, int index);
  void MoveFocus(int index);
  void ScrollIntoView(int index);
  void UpdateArrows();
  void Scroll(int delta);
  void DrawTab(QPainter& p, int index);

  int m_id;
  unsigned m_style;
  std::list<FTab> m_tabs;
  int m_selected = -1;
  int m_focused = -1;
  int m_pressed = -1;
  int m_firstVisible = 0;
  QSize m_cell{0, 0};
  int m_columns = 0;
  int m_rows = 1;
  int m_lineHeight = 0;
  int m_arrowWidth = 0;
  TabColors m_colors;
  QToolButton* m_back = nullptr;
  QToolButton* m_forward = nullptr;
  bool m_resizing = false;
};

}  // namespace controls::ui
