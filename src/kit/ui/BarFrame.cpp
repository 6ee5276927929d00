#include "kit/ui/BarFrame.h"

#include <QBoxLayout>

namespace kit::ui {

void FrameWithBar(QMainWindow& window, QWidget* client, QWidget* bar, BarSide side) {
  QWidget* old = window.takeCentralWidget();
  if (old && old != client) {
    client->setParent(nullptr);
    delete old;
  }
  if (!bar) {
    window.setCentralWidget(client);
    return;
  }
  // The bar is a widget of the frame around the client, placed by a small layout of its own.
  auto* frame = new QWidget(&window);
  const bool column = side == BarSide::Left || side == BarSide::Right;
  auto* box = column ? static_cast<QBoxLayout*>(new QHBoxLayout(frame)) : static_cast<QBoxLayout*>(new QVBoxLayout(frame));
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  bar->setParent(frame);
  const bool first = side == BarSide::Top || side == BarSide::Left;
  if (first) box->addWidget(bar, 0, Qt::AlignLeft | Qt::AlignTop);
  box->addWidget(client, 1);
  if (!first) box->addWidget(bar, 0, Qt::AlignLeft | Qt::AlignTop);
  window.setCentralWidget(frame);
}

}  // namespace kit::ui
