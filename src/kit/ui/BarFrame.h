#pragma once
// A frame window's client area with a tool bar along one side of its client.
#include <QMainWindow>

namespace kit::ui {

enum class BarSide { Top, Left, Right, Bottom };

// Makes `client` the window's central widget, with `bar` (when not null) along the given side of
// it. A frame made for an earlier bar is deleted; the client itself is kept.
void FrameWithBar(QMainWindow& window, QWidget* client, QWidget* bar, BarSide side);

}  // namespace kit::ui
