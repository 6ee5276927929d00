/*
 * Shows message boxes through Qt from any thread. On the window thread, MessageBox shows the box
 * directly. From another thread, AskFromBackground records a Pending in the shared Questions,
 * queues the showing onto the application object, and sleeps until Questions::Answer or
 * WithdrawQuestions sets the answer. A withdrawal gives every unanswered question its cautious
 * answer, and later background questions get it at once until WithdrawQuestions(false) reopens.
 * The destructor unregisters the service and withdraws.
 */
#include "kit/ui/QtDialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include "kit/ObjectRegistry.h"
#include "kit/ui/Mnemonics.h"

namespace kit::ui {

// Looked up for each box, so the box belongs to whichever frame is registered at that moment; a
// null owner makes ShowOnWindowThread use application modality.
QWidget* AppFrame() { return kit::ObjectRegistry::Instance().GetObject<QWidget>("AppFrame"); }

QtDialogService::QtDialogService() { kit::SetDialogService(this); }

QtDialogService::~QtDialogService() {
  kit::SetDialogService(nullptr);
  WithdrawQuestions(true);
}

int QtDialogService::MessageBox(const kit::MessageBoxRequest& request) {
  // With no application object no box can be shown, so the request gets kit::DefaultAnswer.
  if (!qApp) return kit::DefaultAnswer(request);
  if (QThread::currentThread() == qApp->thread()) return ShowOnWindowThread(request);
  return AskFromBackground(request);
}

int QtDialogService::AskFromBackground(const kit::MessageBoxRequest& request) {
  // Shared so that the queued call and this waiting thread both keep the question alive, whichever
  // finishes last.
  auto pending = std::make_shared<Pending>();
  pending->cautious = kit::CautiousAnswer(request.buttons);
  // A local copy keeps the lock and condition variable alive through the wait, even if the service
  // is destroyed meanwhile.
  std::shared_ptr<Questions> questions = m_questions;
  {
    std::lock_guard<std::mutex> hold(questions->lock);
    // This is checked under the lock WithdrawQuestions takes, so a question arriving after a
    // withdrawal never reaches the window thread.
    if (questions->withdrawn) return pending->cautious;
    questions->pending.insert(pending);
  }
  // Queued rather than blocking: the wait below is one a withdrawal can end, where Qt's own
  // blocking call would wait for the window thread whatever it is doing.
  QMetaObject::invokeMethod(
      qApp,
      [this, questions, pending, request] {
        {
          std::lock_guard<std::mutex> hold(questions->lock);
          // The question was withdrawn before the window thread got to it, so no box is shown.
          if (pending->answered) return;
        }
        // Answer drops this result when a withdrawal answered the question while the box was open.
        questions->Answer(*pending, ShowOnWindowThread(request));
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> hold(questions->lock);
  // The predicate covers spurious wake-ups and notify_all calls made for other questions.
  questions->answered.wait(hold, [&] { return pending->answered; });
  // Only the asker erases its question, so WithdrawQuestions sees every question whose thread is
  // still waiting.
  questions->pending.erase(pending);
  return pending->answer;
}

void QtDialogService::Questions::Answer(Pending& question, int answer) {
  std::lock_guard<std::mutex> hold(lock);
  // The first answer wins, because a withdrawal and the box's own result can both arrive.
  if (question.answered) return;
  question.answer = answer;
  question.answered = true;
  answered.notify_all();
}

void QtDialogService::WithdrawQuestions(bool withdrawn) {
  std::lock_guard<std::mutex> hold(m_questions->lock);
  m_questions->withdrawn = withdrawn;
  // Passing false only reopens; questions already answered keep their answers.
  if (!withdrawn) return;
  // Answered as boxes closed with Escape; a box the window thread has not shown yet never shows.
  for (const std::shared_ptr<Pending>& pending : m_questions->pending) {
    if (pending->answered) continue;
    pending->answer = pending->cautious;
    pending->answered = true;
  }
  m_questions->answered.notify_all();
}

int QtDialogService::ShowOnWindowThread(const kit::MessageBoxRequest& request) {
  QMessageBox box(AppFrame());
  box.setWindowTitle(DisplayText(request.title));
  box.setText(DisplayText(request.text));
  switch (request.icon) {
    case kit::MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case kit::MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case kit::MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case kit::MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case kit::MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
  }
  QMessageBox::StandardButtons buttons;
  switch (request.buttons) {
    case kit::MessageButtons::Ok: buttons = QMessageBox::Ok; break;
    case kit::MessageButtons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case kit::MessageButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case kit::MessageButtons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
  }
  box.setStandardButtons(buttons);
  // Other values leave the default button to Qt.
  switch (request.defaultButton) {
    case kit::MBID_OK: box.setDefaultButton(QMessageBox::Ok); break;
    case kit::MBID_CANCEL: box.setDefaultButton(QMessageBox::Cancel); break;
    case kit::MBID_YES: box.setDefaultButton(QMessageBox::Yes); break;
    case kit::MBID_NO: box.setDefaultButton(QMessageBox::No); break;
    default: break;
  }
  QAbstractButton* help = nullptr;
  if (request.help == kit::HelpButton::Yes) help = box.addButton(QMessageBox::Help);
  // With an owner frame only that frame is blocked; without one, the whole application is.
  box.setWindowModality(box.parent() ? Qt::WindowModal : Qt::ApplicationModal);
  // exec also returns when Help is pressed, so the loop calls the help handler and shows the box
  // again until another button or Escape ends it.
  for (;;) {
    box.exec();
    if (help && box.clickedButton() == help) {
      if (m_help) m_help(request.helpPanel);
      continue;
    }
    break;
  }
  QAbstractButton* clicked = box.clickedButton();
  switch (clicked ? box.standardButton(clicked) : QMessageBox::NoButton) {
    case QMessageBox::Ok: return kit::MBID_OK;
    case QMessageBox::Cancel: return kit::MBID_CANCEL;
    case QMessageBox::Yes: return kit::MBID_YES;
    case QMessageBox::No: return kit::MBID_NO;
    default: break;
  }
  // Closed with Escape or the window's close box: the most cautious answer the box offers.
  return kit::CautiousAnswer(request.buttons);
}

// Every alarm type gives the same beep.
void QtDialogService::Alarm(kit::AlarmType) {
  if (!qApp) return;
  // Beeps on the window thread; from any other thread the beep is queued there and Alarm returns
  // without waiting.
  if (QThread::currentThread() == qApp->thread())
    QApplication::beep();
  else
    QMetaObject::invokeMethod(qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

}  // namespace kit::ui
