/*
 * Shows a message file's raw bytes in a read-only, unwrapped editor that is deleted when closed.
 * On destruction it posts UM_MESSAGECLOSED with its file name to the view that opened it.
 */
#include "shell/ui/MessageTextWindow.h"

#include <fstream>
#include <sstream>

#include "kit/ui/Mnemonics.h"
#include "shell/WindowMessages.h"

namespace shell::ui {

MessageTextWindow::MessageTextWindow(const std::string& messagePath, std::string fileName, kit::WindowRef view)
    : m_fileName(std::move(fileName)), m_view(std::move(view)) {
  // Closing the window therefore runs the destructor, which is where the view is told.
  setAttribute(Qt::WA_DeleteOnClose);
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setWindowTitle(kit::ui::DisplayText(m_fileName));
  std::ifstream in(messagePath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The stream's state after the copy decides: a file that cannot be opened shows an error text
  // naming its path instead of an empty window.
  setPlainText(in ? kit::ui::DisplayText(text.str()) : QString("The message file %1 cannot be read.").arg(kit::ui::DisplayText(messagePath)));
  resize(640, 480);
}

MessageTextWindow::~MessageTextWindow() {
  m_view.Post(UM_MESSAGECLOSED, 0, 0, kit::MakePayload(m_fileName));
}

}  // namespace shell::ui
