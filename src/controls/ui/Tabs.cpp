/*
 * A self-painted tab strip that keeps its tabs in a list addressed by position. Send decodes
 * numbered messages into the public methods. Each change adjusts the selected, focused and
 * first-visible positions. LayoutTabs then recomputes cell size, columns, rows and the strip's
 * fixed height, and paintEvent draws every tab through TabRect. Without TABS_WRAP, two arrow
 * buttons shift the first visible tab; with it, the tabs fill several rows. Selections and
 * activations reach the owner through onControl.
 */
#include "controls/ui/Tabs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace controls::ui {

// Indexes from -50 to -10 read the widget's palette, or the application's when the widget is null;
// every index in that range other than the two named below falls to Window,
// SYSCLR_DIALOGBACKGROUND included. Indexes 0 to 15 pick a table entry, and any other index yields
// black.
QColor ColorFromIndex(long index, const QWidget* widget) {
  if (index >= -50 && index <= -10) {
    QPalette pal = widget ? widget->palette() : QApplication::palette();
    switch (index) {
      case SYSCLR_OUTPUTTEXT: return pal.color(QPalette::WindowText);
      case SYSCLR_BUTTONDARK: return pal.color(QPalette::Dark);
      default: return pal.color(QPalette::Window);
    }
  }
  static const QColor table[] = {
      QColor(255, 255, 255), QColor(0, 0, 255),   QColor(255, 0, 0),   QColor(255, 0, 255),
      QColor(0, 255, 0),     QColor(0, 255, 255), QColor(255, 255, 0), QColor(0, 0, 0),
      QColor(128, 128, 128), QColor(0, 0, 128),   QColor(128, 0, 0),   QColor(128, 0, 128),
      QColor(0, 128, 0),     QColor(0, 128, 128), QColor(128, 128, 0), QColor(204, 204, 204),
  };
  if (index == CLR_WHITE) return Qt::white;
  if (index == CLR_BLACK) return Qt::black;
  if (index >= 0 && index < 16) return table[index];
  return Qt::black;
}

TabColors TabColors::Defaults(const QWidget* widget) {
  return TabColors{ColorFromIndex(SYSCLR_OUTPUTTEXT, widget), ColorFromIndex(SYSCLR_DIALOGBACKGROUND, widget),
                   ColorFromIndex(CLR_BLACK), ColorFromIndex(CLR_BLACK),
                   ColorFromIndex(SYSCLR_DIALOGBACKGROUND, widget)};
}

namespace {

// Arrows take no focus, so clicking one leaves keyboard focus on the strip, and they start
// disabled until UpdateArrows finds room to scroll.
QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType type, int id) {
  auto* b = new QToolButton(parent);
  b->setArrowType(type);
  b->setAutoRaise(false);
  b->setFocusPolicy(Qt::NoFocus);
  b->setObjectName(QString::number(id));
  b->setEnabled(false);
  return b;
}

}  // namespace

wTabs::wTabs(QWidget* parent, int id, unsigned style) : QWidget(parent), m_id(id), m_style(style) {
  setObjectName(QString::number(id));
  setFocusPolicy(Qt::StrongFocus);
  m_colors = TabColors::Defaults(this);
  m_arrowWidth = std::max(12, QWidget::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  // Only the scrolling style gets arrow buttons; with TABS_WRAP m_back and m_forward stay null,
  // which layout, painting and UpdateArrows test for.
  if (!(m_style & TABS_WRAP)) {
    m_back = MakeArrow(this, Qt::LeftArrow, kBackArrowId);
    m_forward = MakeArrow(this, Qt::RightArrow, kForwardArrowId);
    connect(m_back, &QToolButton::clicked, this, [this] { Scroll(-1); });
    connect(m_forward, &QToolButton::clicked, this, [this] { Scroll(+1); });
  }
  LayoutTabs();
}

wTabs::~wTabs() = default;

std::intptr_t wTabs::Send(int message, std::intptr_t mp1, std::intptr_t mp2) {
  // The low 16 bits of mp1 are taken as signed, so 0xFFFF gives -1 and fails every range check;
  // TABM_INSERT and TABM_QUERYLAYOUT read mp1 as an address instead.
  int index = int(std::int16_t(mp1 & 0xFFFF));
  // Decoded only by the two set-colour messages: a non-zero high part of mp1 marks mp2 as
  // 0xRRGGBB, otherwise mp2 is a colour index.
  auto color = [&]() { return (mp1 >> 16) != 0 ? QColor::fromRgb(QRgb(mp2)) : ColorFromIndex(long(mp2), this); };
  switch (message) {
    // A null text inserts one empty line; the comma makes the result 0, not the chosen position.
    case TABM_INSERT: return InsertTab(mp1 ? reinterpret_cast<const char*>(mp1) : "", int(mp2)), 0;
    case TABM_DELETE: return DeleteTab(index) ? 1 : 0;
    case TABM_COUNT: return Count();
    case TABM_SETTEXTCOLOR: return SetTabColor(index, false, color()) ? 1 : 0;
    case TABM_SETBACKCOLOR: return SetTabColor(index, true, color()) ? 1 : 0;
    case TABM_QUERYTEXTCOLOR: return RgbValue(TabTextColor(index));
    case TABM_QUERYBACKCOLOR: return RgbValue(TabBackColor(index));
    case TABM_RESETCOLORS: {
      if (!At(index)) return 0;
      SetTabColor(index, false, std::nullopt);
      SetTabColor(index, true, std::nullopt);
      return 1;
    }
    case TABM_SETVALUE: return SetValue(index, mp2) ? 1 : 0;
    case TABM_QUERYVALUE: return Value(index);
    case TABM_QUERYSELECTION: return Selection();
    case TABM_QUERYFIRSTVISIBLE: return FirstVisible();
    case TABM_SETFIRSTVISIBLE: return SetFirstVisible(index) ? 1 : 0;
    case TABM_QUERYLAYOUT: {
      if (auto* out = reinterpret_cast<std::int32_t*>(mp1)) {
        out[0] = m_columns;
        out[1] = m_rows;
      }
      return 1;
    }
    case TABM_SELECT: return Select(index) ? 1 : 0;
    default: return 0;
  }
}

// The list has no indexed access, so the tab is reached by walking from the front; out of range
// gives null.
wTabs::FTab* wTabs::At(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  return &*std::next(m_tabs.begin(), index);
}

const wTabs::FTab* wTabs::At(int index) const { return const_cast<wTabs*>(this)->At(index); }

QString wTabs::TabText(int index) const {
  const FTab* tab = At(index);
  if (!tab) return {};
  QStringList lines;
  for (const auto& l : tab->lines) lines << l;
  return lines.join('\n');
}

int wTabs::InsertTab(const std::string& text, int position) {
  FTab tab;
  for (const QString& line : QString::fromUtf8(text.data(), qsizetype(text.size())).split('\n'))
    tab.lines.push_back(line);
  // 0 is the first place; a negative position or one past the end appends. Otherwise the new tab
  // goes before the tab now at that position.
  int at = position < 0 || position >= Count() ? Count() : position;
  m_tabs.insert(std::next(m_tabs.begin(), at), std::move(tab));
  // The first tab, or the first after all were deleted, becomes selected and focused without any
  // notification.
  if (m_selected < 0) {
    m_selected = m_focused = at;
  } else {
    // With tab 2 selected, inserting at 1 moves the selection to 3, while inserting at 3 leaves it
    // at 2, so the same tab stays selected.
    if (at <= m_selected) ++m_selected;
    if (at <= m_focused) ++m_focused;
  }
  LayoutTabs();
  update();
  return at;
}

bool wTabs::DeleteTab(int index) {
  if (!At(index)) return false;
  m_tabs.erase(std::next(m_tabs.begin(), index));
  // A deleted selected or focused tab passes its role to the next tab, or to the previous one when
  // it was the last.
  auto pass = [&](int& role) {
    // With three tabs and tab 2 selected, deleting tab 2 leaves Count 2, so the selection moves to
    // 1; deleting the only tab sets the role to -1.
    if (role > index) --role;
    else if (role == index && role >= Count()) role = Count() - 1;
  };
  pass(m_selected);
  pass(m_focused);
  // A press on the deleted tab is forgotten, so its release cannot select the tab that moved into
  // that place.
  if (m_pressed == index) m_pressed = -1;
  m_firstVisible = std::clamp(m_firstVisible, 0, std::max(0, Count() - 1));
  LayoutTabs();
  update();
  return true;
}

bool wTabs::SetTabColor(int index, bool background, std::optional<QColor> color) {
  FTab* tab = At(index);
  if (!tab) return false;
  (background ? tab->background : tab->text) = color;
  update(TabRect(index));
  return true;
}

QColor wTabs::TabTextColor(int index) const {
  const FTab* tab = At(index);
  // Without an override this is the strip's plain text colour, even for the selected tab, which
  // DrawTab paints in selectedText.
  return tab && tab->text ? *tab->text : m_colors.text;
}

QColor wTabs::TabBackColor(int index) const {
  const FTab* tab = At(index);
  return tab && tab->background ? *tab->background : m_colors.background;
}

bool wTabs::SetValue(int index, std::intptr_t value) {
  FTab* tab = At(index);
  if (!tab) return false;
  tab->value = value;
  return true;
}

std::intptr_t wTabs::Value(int index) const {
  const FTab* tab = At(index);
  return tab ? tab->value : 0;
}

// With 10 tabs in 4 columns, index 8 becomes 6, so tabs 6 to 9 fill the row.
bool wTabs::SetFirstVisible(int index) {
  if (index < 0 || index >= Count()) return false;
  // Keep the last columns filled.
  m_firstVisible = std::clamp(index, 0, std::max(0, Count() - m_columns));
  UpdateArrows();
  update();
  return true;
}

// Reselecting succeeds silently. Otherwise focus follows the selection and the row scrolls to show
// the tab. The owner then gets TABN_DESELECTED for the old tab, then TABN_SELECTED for the new
// one.
bool wTabs::Select(int index) {
  if (!At(index)) return false;
  if (index == m_selected) return true;
  int previous = m_selected;
  m_selected = m_focused = index;
  ScrollIntoView(index);
  update();
  if (previous >= 0) Notify(TABN_DESELECTED, previous);
  Notify(TABN_SELECTED, index);
  return true;
}

void wTabs::Notify(int code, int index) {
  if (onControl) onControl(code, m_id, index);
}

void wTabs::SetColors(const TabColors& colors) {
  m_colors = colors;
  update();
}

void wTabs::LayoutTabs() {
  QFontMetrics fm(font());
  m_lineHeight = fm.height();
  int widest = 0, maxLines = 1;
  for (const FTab& tab : m_tabs) {
    for (const QString& line : tab.lines) widest = std::max(widest, fm.horizontalAdvance(line));
    maxLines = std::max(maxLines, int(tab.lines.size()));
  }
  int cellWidth = widest + 6;
  int cellHeight = m_lineHeight * maxLines + 6;
  int count = Count();
  int width = std::max(1, this->width());

  if (!(m_style & TABS_WRAP)) {
    // Columns are the cells that fit beside the arrows. Example: width 300 with 16-pixel arrows
    // leaves 264; 50-pixel cells give 5 columns, cut to 3 when only 3 tabs exist. Without
    // TABS_NATURALWIDTH each cell then widens to 264 / 3 = 88.
    int space = std::max(0, width - 2 * m_arrowWidth - 4);
    m_columns = cellWidth > 0 ? space / cellWidth : 0;
    if (count <= m_columns) m_columns = count;
    if (m_columns < 1) m_columns = std::min(1, count);
    if (!(m_style & TABS_NATURALWIDTH) && m_columns > 0) cellWidth = std::max(cellWidth, space / m_columns);
    m_rows = 1;
  } else {
    // As many columns as fit, at least one and at most the tab count, then enough rows: 7 tabs in
    // 3 columns take 3 rows, and no tabs still take 1.
    m_columns = std::max(1, std::min(count, width / std::max(1, cellWidth)));
    m_rows = count == 0 ? 1 : (count + m_columns - 1) / m_columns;
  }
  m_cell = QSize(cellWidth, cellHeight);
  // The row never ends in empty columns while enough tabs remain.
  m_firstVisible = std::clamp(m_firstVisible, 0, std::max(0, count - m_columns));

  int height = cellHeight * m_rows + ((m_style & TABS_JOINPAGE) ? 1 : 0);
  if (!m_resizing && this->height() != height) {
    // The strip sets its own height; the guard keeps that resize from laying out again.
    m_resizing = true;
    setFixedHeight(height);
    m_resizing = false;
  }
  if (m_back) {
    int side = std::min(m_arrowWidth, std::max(8, cellHeight - 4));
    int y = (m_style & TABS_BOTTOM) ? 4 : std::max(0, height - 4 - side);
    m_back->setGeometry(width - 2 * m_arrowWidth, y, m_arrowWidth, side);
    m_forward->setGeometry(width - m_arrowWidth, y, m_arrowWidth, side);
  }
  UpdateArrows();
  updateGeometry();
}

void wTabs::UpdateArrows() {
  if (!m_back) return;
  // Both stay disabled when every tab fits; otherwise back needs a hidden tab before the row and
  // forward one after it.
  bool allFit = Count() <= m_columns;
  m_back->setEnabled(!allFit && m_firstVisible > 0);
  m_forward->setEnabled(!allFit && m_firstVisible + m_columns < Count());
}

void wTabs::Scroll(int delta) {
  int first = std::clamp(m_firstVisible + delta, 0, std::max(0, Count() - m_columns));
  if (first == m_firstVisible) return;
  m_firstVisible = first;
  UpdateArrows();
  update();
}

void wTabs::ScrollIntoView(int index) {
  if (m_columns <= 0 || (m_style & TABS_WRAP)) return;
  if (index < m_firstVisible) m_firstVisible = index;
  else if (index >= m_firstVisible + m_columns) m_firstVisible = index - m_columns + 1;
  UpdateArrows();
}

QSize wTabs::sizeHint() const {
  int width = m_columns * m_cell.width() + (m_back ? 2 * m_arrowWidth + 4 : 0);
  return {width, m_cell.height() * m_rows + ((m_style & TABS_JOINPAGE) ? 1 : 0)};
}

QRect wTabs::TabRect(int index) const {
  if (!At(index)) return {};
  int k = index - ((m_style & TABS_WRAP) ? 0 : m_firstVisible);
  if (k < 0 || k >= m_columns * m_rows) return {};
  int column = k % std::max(1, m_columns), row = k / std::max(1, m_columns);
  int foot = height() - ((m_style & TABS_JOINPAGE) ? 1 : 0);
  // With TABS_BOTTOM, rows stack from the top; otherwise they stack against the foot. Example: two
  // rows of 20-pixel cells in a 40-pixel strip put row 0 at 0 and row 1 at 20.
  int top = (m_style & TABS_BOTTOM) ? row * m_cell.height() : foot - (m_rows - row) * m_cell.height();
  return QRect(column * m_cell.width(), top, m_cell.width(), m_cell.height());
}

int wTabs::TabAt(QPoint point) const {
  for (int i = 0; i < Count(); ++i)
    if (TabRect(i).contains(point)) return i;
  return -1;
}

void wTabs::DrawTab(QPainter& p, int index) {
  QRect r = TabRect(index);
  if (r.isEmpty()) return;
  const FTab* tab = At(index);
  bool selected = index == m_selected;
  // A tab's own colours win. The selected tab takes selectedText only when it has no own
  // background, so text on a custom background keeps the plain text colour.
  QColor fore = tab->text ? *tab->text : (selected && !tab->background ? m_colors.selectedText : m_colors.text);
  QColor back = tab->background ? *tab->background : (selected ? m_colors.selectedBackground : m_colors.background);

  // The outline: top corners rounded (radius 5), open at the foot.
  QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, 0.5);
  QPainterPath path;
  const double radius = 5;
  path.moveTo(box.left(), box.bottom());
  path.lineTo(box.left(), box.top() + radius);
  path.quadTo(box.left(), box.top(), box.left() + radius, box.top());
  path.lineTo(box.right() - radius, box.top());
  path.quadTo(box.right(), box.top(), box.right(), box.top() + radius);
  path.lineTo(box.right(), box.bottom());
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillPath(path, back);
  p.setPen(m_colors.border);
  p.drawPath(path);
  p.setRenderHint(QPainter::Antialiasing, false);
  // 3-D edge inside the outline.
  p.setPen(Qt::white);
  p.drawLine(r.left() + 1, r.bottom(), r.left() + 1, r.top() + 4);
  p.drawLine(r.left() + 4, r.top() + 1, r.right() - 4, r.top() + 1);
  p.setPen(ColorFromIndex(SYSCLR_BUTTONDARK, this));
  p.drawLine(r.right() - 1, r.top() + 4, r.right() - 1, r.bottom());

  p.setPen(fore);
  for (int i = 0; i < int(tab->lines.size()); ++i) {
    QRect line(r.left() + 3, r.top() + 4 + i * m_lineHeight, r.width() - 7, m_lineHeight);
    p.drawText(line, Qt::AlignCenter | Qt::TextSingleLine, tab->lines[i]);
  }

  QRect focus = r.adjusted(4, 4, -4, -4);
  // The dotted mark shows only on the focused tab while the strip has focus and no mouse button is
  // down; otherwise the rectangle is drawn solid in the tab's background, so it does not show.
  bool showFocus = index == m_focused && hasFocus() && QApplication::mouseButtons() == Qt::NoButton;
  QPen pen(showFocus ? fore : back);
  pen.setStyle(showFocus ? Qt::DotLine : Qt::SolidLine);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(focus);
}

void wTabs::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  for (int i = 0; i < Count(); ++i) DrawTab(p, i);
  if (m_style & TABS_JOINPAGE) {
    // The bottom row is the top edge of the page below; under the selected tab it takes the tab's
    // background so that the tab opens into the page.
    int y = height() - 1;
    int right = m_back ? width() - 2 * m_arrowWidth - 4 : width();
    p.setPen(Qt::white);
    p.drawLine(0, y, right, y);
    QRect sel = TabRect(m_selected);
    if (!sel.isEmpty()) {
      // The line under the selected tab matches its fill: the tab's own background when set, else
      // selectedBackground. At(m_selected) is valid because the rectangle is non-empty.
      p.setPen(TabBackColor(m_selected) == m_colors.background && !At(m_selected)->background
                   ? m_colors.selectedBackground
                   : TabBackColor(m_selected));
      p.drawLine(sel.left() + 1, y, sel.right() - 1, y);
      p.setPen(ColorFromIndex(SYSCLR_BUTTONDARK, this));
      p.drawPoint(sel.right() - 1, y);
    }
  }
}

void wTabs::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Skipped while LayoutTabs itself sets the height, which would otherwise lay out again.
  if (!m_resizing) LayoutTabs();
}

void wTabs::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    LayoutTabs();
    update();
  }
}

// Moves focus only, without selecting or notifying; an index out of range, such as Left on the
// first tab, is ignored.
void wTabs::MoveFocus(int index) {
  if (!At(index)) return;
  m_focused = index;
  ScrollIntoView(index);
  update();
}

void wTabs::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Return and Enter select the focused tab, then report TABN_ACTIVATED; Space only selects.
    // With no focused tab the key goes on to the base class.
    case Qt::Key_Space: {
      int focused = m_focused;
      if (focused < 0) break;
      Select(focused);
      if (event->key() != Qt::Key_Space) Notify(TABN_ACTIVATED, focused);
      return;
    }
    case Qt::Key_Home: MoveFocus(0); return;
    case Qt::Key_End: MoveFocus(Count() - 1); return;
    case Qt::Key_Left: MoveFocus(m_focused - 1); return;
    case Qt::Key_Right: MoveFocus(m_focused + 1); return;
    default: break;
  }
  QWidget::keyPressEvent(event);
}

void wTabs::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // The strip takes focus, rises above its siblings and records the tab under the pointer;
  // selection waits for the release.
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  raise();
  m_pressed = TabAt(event->position().toPoint());
  update();
}

void wTabs::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  int pressed = m_pressed;
  m_pressed = -1;
  // Only a release over the tab that was pressed selects it.
  if (pressed >= 0 && TabAt(event->position().toPoint()) == pressed) Select(pressed);
  update();
}

void wTabs::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  int index = TabAt(event->position().toPoint());
  // Reports activation of the tab under the pointer without selecting it here.
  if (index >= 0) Notify(TABN_ACTIVATED, index);
}

void wTabs::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void wTabs::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

}  // namespace controls::ui
