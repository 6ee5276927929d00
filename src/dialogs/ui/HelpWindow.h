#pragma once
// The help window: the index of the help pages beside the page being read. One window serves the
// whole program; a dialog that is open modally gets a window of its own, since the modal dialog
// would otherwise block the shared one.
#include <QWidget>

#include "dialogs/HelpPages.h"

class QListWidget;
class QTextBrowser;

namespace dialogs::ui {

class HelpWindow final : public QWidget {
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  void ShowTopic(HelpTopic topic);
  QTextBrowser* Browser() const { return m_browser; }
  QListWidget* Index() const { return m_index; }

 private:
  QListWidget* m_index = nullptr;
  QTextBrowser* m_browser = nullptr;
};

// Shows the topic's page and returns the window that shows it.
HelpWindow* ShowHelp(HelpTopic topic, QWidget* from = nullptr);
// The handler for the Help buttons of message boxes.
void ShowHelpPanel(int panel);

// The "~Help" menu every frame window offers: 2011 "Help ~index", 2012 "~General help" (also a
// form's Help button, 998), 2013 "~Using help", 2014 "~Keys help" and 2015 "~Product information...".
// False for any other command.
bool RunHelpCommand(QWidget* owner, int command);

}  // namespace dialogs::ui
