#include "compose/ui/MessageReadingView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace compose::ui {

namespace {

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

MessageBodyBrowser::MessageBodyBrowser(QWidget* parent) : QTextBrowser(parent) {
  // Links are shown, never followed: a click in a message must not start anything.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
}

QVariant MessageBodyBrowser::loadResource(int type, const QUrl& name) {
  // Everything the text refers to is refused but the message's own parts: no file of this computer
  // and no address on the network is ever read to show a message.
  if (m_message && type == QTextDocument::ImageResource && name.scheme().compare("cid", Qt::CaseInsensitive) == 0) {
    std::string id = name.toString(QUrl::RemoveScheme).toStdString();
    if (std::optional<std::string> bytes = m_message->ContentById(id))
      return QByteArray(bytes->data(), qsizetype(bytes->size()));
  }
  ++m_refused;
  return {};
}

MessageReadingView::MessageReadingView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  m_header = new QLabel(this);
  m_header->setObjectName("readingHeader");
  m_header->setTextFormat(Qt::PlainText);
  m_header->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_header->setWordWrap(true);
  m_header->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(m_header);
  m_body = new MessageBodyBrowser(this);
  m_body->setObjectName("readingBody");
  layout->addWidget(m_body, 1);

  m_attachmentRow = new QWidget(this);
  auto* row = new QHBoxLayout(m_attachmentRow);
  row->setContentsMargins(0, 0, 0, 0);
  m_attachments = new QListWidget(m_attachmentRow);
  m_attachments->setObjectName("readingAttachments");
  m_attachments->setMaximumHeight(90);
  row->addWidget(m_attachments, 1);
  auto* buttons = new QVBoxLayout;
  m_save = new QPushButton("&Save", m_attachmentRow);
  m_save->setObjectName("saveAttachment");
  m_open = new QPushButton("&Open", m_attachmentRow);
  m_open->setObjectName("openAttachment");
  for (QPushButton* b : {m_save, m_open}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  row->addLayout(buttons);
  layout->addWidget(m_attachmentRow);

  connect(m_save, &QPushButton::clicked, this, [this] { Act(onSave); });
  connect(m_open, &QPushButton::clicked, this, [this] { Act(onOpen); });
  connect(m_attachments, &QListWidget::itemActivated, this, [this] { Act(onOpen); });
}

void MessageReadingView::Act(const std::function<void(std::size_t)>& action) {
  int row = m_attachments->currentRow();
  if (row < 0 && m_attachments->count() == 1) row = 0;
  if (row >= 0 && action) action(std::size_t(row));
}

void MessageReadingView::Show(const mime::MimeMessage* message) {
  m_body->SetMessage(message);
  m_attachments->clear();
  if (!message) {
    m_header->clear();
    m_body->clear();
    m_attachmentRow->hide();
    return;
  }
  ReadingContent content = MessageReadingContent(*message);
  QString header;
  for (const auto& [name, value] : content.headerLines) {
    if (!header.isEmpty()) header += '\n';
    header += Utf8(name) + ": " + Utf8(value);
  }
  m_header->setText(header);
  if (content.html)
    m_body->setHtml(Utf8(content.body));
  else
    m_body->setPlainText(Utf8(content.body));
  if (content.incomplete)
    m_body->append("\n[Part of this message could not be read; \"Show source\" shows all of it.]");
  for (const std::string& line : content.attachmentLines) m_attachments->addItem(Utf8(line));
  m_attachmentRow->setVisible(!content.attachmentLines.empty());
  if (m_attachments->count() > 0) m_attachments->setCurrentRow(0);
}

}  // namespace compose::ui
