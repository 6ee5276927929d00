#pragma once
// A plain read-only window with a message's text: what opening a row shows until the message
// window takes its place. Closing it tells its view (UM_MESSAGECLOSED with the file name).
#include <QPlainTextEdit>
#include <string>

#include "kit/Window.h"

namespace shell::ui {

class MessageTextWindow final : public QPlainTextEdit {
 public:
  MessageTextWindow(const std::string& messagePath, std::string fileName, kit::WindowRef view);
  ~MessageTextWindow() override;
  const std::string& FileName() const { return m_fileName; }

 private:
  std::string m_fileName;
  kit::WindowRef m_view;
};

}  // namespace shell::ui
