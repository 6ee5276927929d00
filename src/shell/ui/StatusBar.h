#pragma once
// The status bar along the bottom of the main window: a receive panel and a send panel, each with a
// text and a progress gauge. The threads' texts and progress values arrive through the main window.
#include <QWidget>

#include "work/ProgressGauge.h"

class QFrame;
class QLabel;
class QProgressBar;

namespace shell::ui {

class StatusBar final : public QWidget {
 public:
  explicit StatusBar(QWidget* parent = nullptr);

  void SetMailText(const QString& text);
  void SetSendText(const QString& text);
  // A percentage, or −1 to hide the gauge.
  void SetMailProgress(int value);
  void SetSendProgress(int value);

  QString MailText() const;
  QString SendText() const;
  const QProgressBar* MailGauge() const { return m_mailGauge; }
  const QProgressBar* SendGauge() const { return m_sendGauge; }
  const QFrame* SendPanel() const { return m_sendPanel; }

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  static void Apply(QProgressBar* bar, work::ProgressGauge& rule, int value);
  int DuX(double units) const;
  int DuY(double units) const;

  QFrame* m_mailPanel;
  QFrame* m_sendPanel;
  QLabel* m_mailText;
  QLabel* m_sendText;
  QProgressBar* m_mailGauge;
  QProgressBar* m_sendGauge;
  work::ProgressGauge m_mailRule;
  work::ProgressGauge m_sendRule;
};

}  // namespace shell::ui
