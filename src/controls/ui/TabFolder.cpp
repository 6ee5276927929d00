/*
 * Combines a wTabs strip, a page area and a hidden parking widget into a notebook. Each tab's
 * value stores its page pointer; Send forwards most messages to the strip, and after an insert or
 * delete it compares the selected index and page with those before, swapping the visible page if
 * either changed. Strip notifications pass through OnStrip, which parks the deselected page and
 * shows the selected one before handing the notification to onControl. LayoutFolder puts the strip
 * at the top or bottom and fits the area inside a 2 px frame that paintEvent draws.
 */
#include "controls/ui/TabFolder.h"

#include <QMouseEvent>
#include <QPainter>

namespace controls::ui {

wTabFolder::wTabFolder(QWidget* parent, int id, unsigned style) : QWidget(parent), m_id(id), m_style(style) {
  setObjectName(QString::number(id));
  setFocusPolicy(Qt::StrongFocus);
  m_colors = TabColors::Defaults(this);
  // The strip gets only the folder's TABS_BOTTOM bit plus TABS_JOINPAGE; the other style bits stay
  // with the folder.
  m_strip = new wTabs(this, kStripId, (style & TABS_BOTTOM) | TABS_JOINPAGE);
  m_strip->onControl = [this](int code, int stripId, int index) { OnStrip(code, stripId, index); };
  m_area = new QWidget(this);
  m_area->setObjectName("ClientArea");
  // The area paints its palette's Window colour, which SetColors and ShowPage set.
  m_area->setAutoFillBackground(true);
  m_parking = new QWidget(this);
  m_parking->hide();
  SetColors(m_colors);
  LayoutFolder();
}

std::intptr_t wTabFolder::Send(int message, std::intptr_t mp1, std::intptr_t mp2) {
  switch (message) {
    case TABM_INSERT:
    case TABM_DELETE: {
      int selected = m_strip->Selection();
      QWidget* shown = Page(selected);
      std::intptr_t result = m_strip->Send(message, mp1, mp2);
      LayoutFolder();
      // A deletion may pass the selection to another tab: show that tab's page instead.
      if (m_strip->Selection() != selected || Page(m_strip->Selection()) != shown) {
        if (shown) Park(shown);
        ShowPage(m_strip->Selection());
      }
      return result;
    }
    // The index is the low 16 bits read as signed, so 0xFFFF becomes -1, which SetPage rejects.
    case TFM_SETPAGE: return SetPage(int(std::int16_t(mp1 & 0xFFFF)), reinterpret_cast<QWidget*>(mp2)) ? 1 : 0;
    case TFM_QUERYPAGE: return reinterpret_cast<std::intptr_t>(Page(int(std::int16_t(mp1 & 0xFFFF))));
    case TFM_SETFOCUS:
      if (auto* w = reinterpret_cast<QWidget*>(mp1)) w->setFocus(Qt::OtherFocusReason);
      return 0;
    case TABM_COUNT:
    case TABM_SETTEXTCOLOR:
    case TABM_SETBACKCOLOR:
    case TABM_RESETCOLORS:
    case TABM_QUERYSELECTION:
    case TABM_QUERYFIRSTVISIBLE:
    case TABM_SETFIRSTVISIBLE:
    case TABM_QUERYLAYOUT:
    case TABM_SELECT:
      return m_strip->Send(message, mp1, mp2);
    default: return 0;
  }
}

QWidget* wTabFolder::Page(int index) const { return reinterpret_cast<QWidget*>(m_strip->Value(index)); }

bool wTabFolder::SetPage(int index, QWidget* page) {
  if (index < 0 || index >= m_strip->Count()) return false;
  // A replaced page is parked, not destroyed; passing the same page again leaves it where it is.
  if (QWidget* old = Page(index); old && old != page) Park(old);
  m_strip->SetValue(index, reinterpret_cast<std::intptr_t>(page));
  if (!page) return true;
  page->hide();
  page->setParent(m_area);
  // Makes sure the page is a plain child of the area, not a window of its own.
  page->setWindowFlags(Qt::Widget);
  PlacePage(page);
  if (index == m_strip->Selection()) page->show();
  return true;
}

void wTabFolder::Park(QWidget* page) {
  page->hide();
  // A hidden child of the folder keeps the page alive and out of sight, and takes it down with the
  // folder.
  page->setParent(m_parking);
}

void wTabFolder::PlacePage(QWidget* page) {
  // Centred in a direction in which it is smaller than the area, otherwise at the origin; it keeps
  // its own size.
  QSize area = m_area->size(), own = page->size();
  int x = own.width() < area.width() ? (area.width() - own.width()) / 2 : 0;
  // Example: a 200 by 250 page in a 300 by 200 area goes to (50, 0).
  int y = own.height() < area.height() ? (area.height() - own.height()) / 2 : 0;
  page->move(x, y);
}

void wTabFolder::ShowPage(int index) {
  if (m_style & TABFOLDER_PAGECOLOR) {
    QPalette pal = m_area->palette();
    // With no selection (index below 0) the area falls back to the folder's background.
    pal.setColor(QPalette::Window, index >= 0 ? m_strip->TabBackColor(index) : m_colors.background);
    m_area->setPalette(pal);
    m_area->update();
  }
  QWidget* page = Page(index);
  if (!page) return;
  page->setParent(m_area);
  page->setWindowFlags(Qt::Widget);
  PlacePage(page);
  page->show();
}

void wTabFolder::OnStrip(int code, int stripId, int index) {
  if (code == TABN_DESELECTED) {
    if (QWidget* page = Page(index)) Park(page);
  } else if (code == TABN_SELECTED) {
    ShowPage(index);
  }
  if (onControl) onControl(code, stripId, index);
}

void wTabFolder::SetColors(const TabColors& colors) {
  m_colors = colors;
  m_strip->SetColors(colors);
  QPalette pal = m_area->palette();
  pal.setColor(QPalette::Window, colors.background);
  m_area->setPalette(pal);
  update();
}

void wTabFolder::LayoutFolder() {
  // A call made while a layout is running returns at once.
  if (m_layingOut) return;
  m_layingOut = true;
  m_strip->setGeometry(0, 0, width(), m_strip->height());
  m_strip->LayoutTabs();
  // The height is read after LayoutTabs, which may change it. Example: a 200 by 150 folder with a
  // 24 px strip on top gets an area of (2, 24, 196, 124).
  int stripHeight = m_strip->height();
  if (m_style & TABS_BOTTOM) {
    m_strip->move(0, height() - stripHeight);
    m_area->setGeometry(2, 2, std::max(0, width() - 4), std::max(0, height() - stripHeight - 2));
  } else {
    m_strip->move(0, 0);
    m_area->setGeometry(2, stripHeight, std::max(0, width() - 4), std::max(0, height() - stripHeight - 2));
  }
  if (QWidget* page = Page(m_strip->Selection())) PlacePage(page);
  m_layingOut = false;
  update();
}

void wTabFolder::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect a = m_area->geometry();
  QRect outer = a.adjusted(-2, -2, 1, 1);
  QRect inner = a.adjusted(-1, -1, 0, 0);
  bool tabsOnTop = !(m_style & TABS_BOTTOM);
  bool noTabs = m_strip->Count() == 0;
  // The edge toward the tabs stays open: the strip's bottom row closes it.
  auto edge = [&](const QRect& r, const QColor& light, const QColor& dark) {
    p.setPen(light);
    p.drawLine(r.topLeft(), r.bottomLeft());
    if (!tabsOnTop || noTabs) p.drawLine(r.topLeft(), r.topRight());
    p.setPen(dark);
    p.drawLine(r.topRight(), r.bottomRight());
    if (tabsOnTop || noTabs) p.drawLine(r.bottomLeft(), r.bottomRight());
  };
  edge(outer, m_colors.border, m_colors.border);
  // The outer line is the border colour on every drawn side; the inner line is white and dark for
  // a raised look.
  edge(inner, Qt::white, ColorFromIndex(SYSCLR_BUTTONDARK, this));
}

void wTabFolder::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutFolder();
}

void wTabFolder::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // The strip's font is set explicitly and the layout redone, because tab sizes depend on the
    // font.
    m_strip->setFont(font());
    LayoutFolder();
  }
}

void wTabFolder::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Focus is handed straight on to the strip, so keyboard input reaches the tabs.
  Send(TFM_SETFOCUS, reinterpret_cast<std::intptr_t>(m_strip));
}

void wTabFolder::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !hasFocus()) {
    raise();
    // A left click raises the folder and takes focus, which focusInEvent then passes to the strip.
    setFocus(Qt::MouseFocusReason);
  }
  QWidget::mousePressEvent(event);
}

}  // namespace controls::ui
