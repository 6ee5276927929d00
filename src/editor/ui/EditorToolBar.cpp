#include "editor/ui/EditorToolBar.h"

#include <QIcon>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "compose/MessageCommands.h"
#include "compose/MessageWindowSettings.h"
#include "controls/ui/HintBubble.h"
#include "editor/EditorCommands.h"

namespace editor::ui {
namespace {

QString Text(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// A picture for a button when the icon theme has none: a tile with the hint's initial.
QIcon ButtonIcon(const EditorToolbarButton& button) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor::fromHsv((button.bitmap * 37) % 360, 110, 210));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
  p.setPen(Qt::black);
  p.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(button.hint.front())));
  return QIcon::fromTheme(Text(button.iconName), QIcon(pixmap));
}

// Made once, for the same reason as the message window's: the toolkit caches what it paints.
const std::vector<QIcon>& ButtonIcons() {
  static const std::vector<QIcon> icons = [] {
    std::vector<QIcon> made;
    for (const EditorToolbarButton& b : kEditorToolbar) made.push_back(ButtonIcon(b));
    return made;
  }();
  return icons;
}

int ButtonOffset(int i, bool column) {
  if (!column) return 2 + i * (compose::kToolbarButtonSize + 2);
  int gaps = int(std::count_if(kEditorToolbarGroupEnds.begin(), kEditorToolbarGroupEnds.end(),
                               [i](int end) { return i >= end; }));
  return 2 + i * compose::kToolbarColumnStep + gaps * compose::kToolbarGroupGap;
}

}  // namespace

EditorToolBar::EditorToolBar(QWidget* owner, int location, bool hints, int hintDelaySeconds)
    : QWidget(owner), m_location(location) {
  const bool column = Column();
  const int length = ButtonOffset(int(kEditorToolbar.size()), column);
  if (column)
    setFixedSize(compose::kToolbarThickness, length);
  else
    setFixedSize(length, compose::kToolbarThickness);
  int i = 0;
  for (const EditorToolbarButton& b : kEditorToolbar) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::number(b.bitmap));
    button->setIcon(ButtonIcons()[std::size_t(i)]);
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setFixedSize(compose::kToolbarButtonSize, compose::kToolbarButtonSize);
    const int along = ButtonOffset(i, column);
    button->move(column ? QPoint(2, along) : QPoint(along, 2));
    connect(button, &QToolButton::clicked, this, [this, command = b.command] {
      if (onCommand) onCommand(command);
    });
    m_buttons.push_back(button);
    if (hints) {
      using controls::ui::wHintBubble;
      auto* bubble = new wHintBubble(button, wHintBubble::kToolbarIdBase + b.bitmap, Text(b.hint),
                                     wHintBubble::kToolbarStyle, QPoint(compose::kToolbarButtonSize, 0),
                                     wHintBubble::ShowDelayFor(hintDelaySeconds), wHintBubble::kToolbarHideDelay);
      bubble->SetColors(Qt::black, Qt::white);
      m_hints.emplace_back(bubble);
    }
    ++i;
  }
}

EditorToolBar::~EditorToolBar() {
  // Bubbles are windows of their own; they go with the bar.
  for (auto& hint : m_hints) delete hint.data();
}

bool EditorToolBar::Column() const { return m_location == compose::kToolbarLeft || m_location == compose::kToolbarRight; }

QString EditorToolBar::HintText(int button) const {
  if (button < 0 || button >= int(m_hints.size()) || !m_hints[std::size_t(button)]) return {};
  QStringList lines;
  for (const QString& line : m_hints[std::size_t(button)]->Lines()) lines << line;
  return lines.join('\n');
}

}  // namespace editor::ui
