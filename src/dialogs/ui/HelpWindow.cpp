/*
 * Implements the help window, which shows an index of every help page beside a text browser,
 * together with the entry points that open it. ShowHelp picks the window: a fresh one parented to
 * the active modal widget or to a modal caller, otherwise one shared window that is created on
 * first use and reused while it lives. ShowTopic loads the page from the help directory and keeps
 * the index row in step. Picking an index row calls ShowTopic in turn.
 */
#include "dialogs/ui/HelpWindow.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QTextBrowser>

#include "dialogs/ui/InfoForms.h"

namespace dialogs::ui {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle("Ostrail Help Facility");
  // The window is deleted on close, so the shared QPointer becomes null and the next ShowHelp
  // builds a new window.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* row = new QHBoxLayout(this);
  m_index = new QListWidget;
  m_browser = new QTextBrowser;
  m_browser->setOpenExternalLinks(false);
  std::string dir = LocateHelpDirectory();
  // When no directory is found the search paths stay empty, and ShowTopic uses that to show the
  // not-found text.
  if (!dir.empty()) m_browser->setSearchPaths({QDir(QString::fromStdString(dir)).absolutePath()});
  for (const HelpPage& page : HelpPages())
    m_index->addItem(QString::fromUtf8(page.title.data(), qsizetype(page.title.size())));
  // The index is kept to its widest title plus 24 pixels, leaving the rest of the width to the
  // browser.
  m_index->setMaximumWidth(m_index->sizeHintForColumn(0) + 24);
  row->addWidget(m_index);
  row->addWidget(m_browser, 1);
  connect(m_index, &QListWidget::currentRowChanged, this, [this](int i) {
    if (i >= 0 && i < int(HelpPages().size())) ShowTopic(HelpPages()[i].topic);
  });
  resize(720, 480);
}

void HelpWindow::ShowTopic(HelpTopic topic) {
  const HelpPage& page = HelpPageOf(topic);
  if (m_browser->searchPaths().isEmpty()) {
    m_browser->setPlainText("The help pages were not found. They are shipped in the \"help\" folder beside the "
                            "program's data files.");
  } else {
    m_browser->setSource(QUrl(QString::fromUtf8(page.file.data(), qsizetype(page.file.size()))));
  }
  for (int i = 0; i < int(HelpPages().size()); ++i)
    if (HelpPages()[i].topic == topic && m_index->currentRow() != i) {
      // Signals are blocked so that selecting the row does not fire currentRowChanged and load the
      // same page a second time.
      QSignalBlocker block(m_index);
      m_index->setCurrentRow(i);
    }
}

HelpWindow* ShowHelp(HelpTopic topic, QWidget* from) {
  static QPointer<HelpWindow> shared;
  HelpWindow* window = nullptr;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal || (from && from->isModal())) {
    window = new HelpWindow(modal ? modal : from);
  } else {
    if (!shared) shared = new HelpWindow;
    window = shared;
  }
  window->ShowTopic(topic);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void ShowHelpPanel(int panel) { ShowHelp(TopicOfPanel(panel)); }

bool RunHelpCommand(QWidget* owner, int command) {
  switch (command) {
    case 2011:
      ShowHelp(HelpTopic::Index);
      return true;
    case 2012:
    case 998:
      ShowHelp(HelpTopic::MainWindow);
      return true;
    case 2013:
      ShowHelp(HelpTopic::UsingHelp);
      return true;
    case 2014:
      ShowHelp(HelpTopic::Keys);
      return true;
    case 2015: {
      // Run modally, so the command returns only after the product information closes.
      AboutForm about(owner, AboutForm::Opened::FromMenu);
      about.exec();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace dialogs::ui
