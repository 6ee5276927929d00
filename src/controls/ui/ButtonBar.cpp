#include "controls/ui/ButtonBar.h"

#include <QIcon>
#include <QPainter>
#include <QToolButton>
#include <map>

#include "controls/ui/HintBubble.h"
#include "desktop/ui/ToolIcons.h"

namespace controls::ui {
namespace {

constexpr int kButtonSize = 30;
constexpr int kThickness = 34;

// Made once per picture: every window shows the same pictures, and pictures made anew for each
// window would leave their rendered copies behind in the toolkit's pixmap cache. The desktop's icon
// theme first, then our own drawings; a button neither has gets a tile with its hint's initial.
const QIcon& ButtonIcon(const BarButton& button) {
  static std::map<std::pair<QString, int>, QIcon> icons;
  const std::pair<QString, int> key{button.iconName, button.picture};
  auto it = icons.find(key);
  if (it != icons.end()) return it->second;
  const QByteArray name = button.iconName.toLatin1();
  QIcon icon = desktop::ui::ToolIcon(std::string_view(name.constData(), std::size_t(name.size())));
  if (icon.isNull()) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv((button.picture * 37) % 360, 110, 210));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    p.setPen(Qt::black);
    p.drawText(pixmap.rect(), Qt::AlignCenter, button.hint.left(1));
    p.end();
    icon = QIcon(pixmap);
  }
  return icons.emplace(key, icon).first->second;
}

}  // namespace

ButtonBar::ButtonBar(QWidget* owner, const std::vector<BarButton>& buttons, bool column,
                     const std::function<int(int)>& offset, bool hints, int hintDelaySeconds)
    : QWidget(owner) {
  const int length = offset(int(buttons.size()));
  if (column)
    setFixedSize(kThickness, length);
  else
    setFixedSize(length, kThickness);
  int i = 0;
  for (const BarButton& b : buttons) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::number(b.picture));
    button->setIcon(ButtonIcon(b));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize, kButtonSize);
    const int along = offset(i);
    button->move(column ? QPoint(2, along) : QPoint(along, 2));
    m_buttons.push_back(button);
    m_commands.push_back(b.command);
    if (hints) {
      auto* bubble = new wHintBubble(button, wHintBubble::kToolbarIdBase + b.picture, b.hint, wHintBubble::kToolbarStyle,
                                     QPoint(kButtonSize, 0), wHintBubble::ShowDelayFor(hintDelaySeconds),
                                     wHintBubble::kToolbarHideDelay);
      bubble->SetColors(Qt::black, Qt::white);
      m_hints.emplace_back(bubble);
    }
    ++i;
  }
}

ButtonBar::~ButtonBar() {
  // Bubbles are windows of their own; they go with the bar.
  for (auto& hint : m_hints) delete hint.data();
}

QString ButtonBar::HintText(int button) const {
  if (button < 0 || button >= int(m_hints.size()) || !m_hints[std::size_t(button)]) return {};
  QStringList lines;
  for (const QString& line : m_hints[std::size_t(button)]->Lines()) lines << line;
  return lines.join('\n');
}

}  // namespace controls::ui
