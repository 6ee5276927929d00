#include "compose/ui/MessageBodyBrowser.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <algorithm>
#include <memory>

namespace compose::ui {

namespace {

// U+200B, the mark LongWords.h puts in.
constexpr char16_t kBreakMark = u'\u200B';

// What a refused image shows: nothing, and the toolkit takes it as loaded.
QPixmap Nothing() {
  QPixmap none(1, 1);
  none.fill(Qt::transparent);
  return none;
}

}  // namespace

QString WithoutBreakMarks(QString text) { return text.remove(QChar(kBreakMark)); }

MessageBodyDocument::MessageBodyDocument(QObject* parent) : QTextDocument(parent) {}

void MessageBodyDocument::SetMessage(const mime::MimeMessage* message) {
  clear();  // the resources of the text before go with it
  m_message = message;
  m_requests.clear();
}

int MessageBodyDocument::RefusedResources() const {
  return int(std::count_if(m_requests.begin(), m_requests.end(), [](const Request& r) { return !r.served; }));
}

QVariant MessageBodyDocument::loadResource(int type, const QUrl& name) {
  QPixmap image;
  if (m_message && type == QTextDocument::ImageResource && name.scheme().compare("cid", Qt::CaseInsensitive) == 0) {
    if (std::optional<std::string> bytes = m_message->ContentById(name.toString(QUrl::RemoveScheme).toStdString()))
      image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), uint(bytes->size()));
  }
  const bool served = !image.isNull();
  QVariant answer;
  if (type == QTextDocument::ImageResource)
    answer = served ? image : Nothing();
  else
    answer = QByteArray("");  // a style sheet, a page or anything else: empty, but an answer
  m_requests.push_back({type, name, served, answer.isValid() && !answer.isNull()});
  addResource(type, name, answer);
  return answer;
}

MessageBodyBrowser::MessageBodyBrowser(QWidget* parent) : QTextBrowser(parent) {
  m_document = new MessageBodyDocument(this);
  m_document->setDefaultFont(font());
  setDocument(m_document);
  // Links are shown, never followed: a click in a message must not start anything.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
}

QVariant MessageBodyBrowser::loadResource(int type, const QUrl& name) { return m_document->loadResource(type, name); }

void MessageBodyBrowser::doSetSource(const QUrl&, QTextDocument::ResourceType) {}

QMimeData* MessageBodyBrowser::createMimeDataFromSelection() const {
  std::unique_ptr<QMimeData> given(QTextBrowser::createMimeDataFromSelection());
  auto* data = new QMimeData;
  if (given) {
    if (given->hasHtml()) data->setHtml(WithoutBreakMarks(given->html()));
    data->setText(WithoutBreakMarks(given->text()));
  }
  return data;
}

void MessageBodyBrowser::contextMenuEvent(QContextMenuEvent* event) {
  if (!onContextMenu) return QTextBrowser::contextMenuEvent(event);
  onContextMenu(event->globalPos());
}

}  // namespace compose::ui
