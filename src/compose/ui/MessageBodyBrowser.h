#pragma once
// The text of a message as the reading view shows it: rich text that reads nothing but the
// message's own parts. Neither a file of this computer nor an address on the network is ever
// opened to show mail; only images of the message itself, named by "cid:", are served.
#include <QTextBrowser>
#include <QTextDocument>
#include <QVariant>
#include <functional>
#include <vector>

#include "mime/MimeMessage.h"

namespace compose::ui {

// The toolkit loads a resource the text names (an image, a style sheet, a background, a linked
// page) through the document, and where the answer is empty it falls back to reading the name as a
// path of its own accord: an image it cannot get is loaded from the file of that name, a null
// answer is read with QFile, unbounded (a device, a pipe, a mounted share). So every request gets
// an answer that is not empty: the part asked for, or a stand-in.
class MessageBodyDocument final : public QTextDocument {
 public:
  explicit MessageBodyDocument(QObject* parent);
  // Empties the document for the next text, whose parts are served from `message` (nullptr serves
  // none). The message must outlive its use here.
  void SetMessage(const mime::MimeMessage* message);
  // Each answer is kept as a resource of the document, so a name is asked for once per text.
  QVariant loadResource(int type, const QUrl& name) override;

  // What the text asked for since SetMessage, and what it got (for tests).
  struct Request {
    int type = 0;
    QUrl name;
    bool served = false;    // an image of the message
    bool answered = false;  // the answer was not empty (an empty one lets the toolkit read a path)
  };
  const std::vector<Request>& Requests() const { return m_requests; }
  int RefusedResources() const;

 private:
  const mime::MimeMessage* m_message = nullptr;
  std::vector<Request> m_requests;
};

class MessageBodyBrowser final : public QTextBrowser {
 public:
  explicit MessageBodyBrowser(QWidget* parent);
  void SetMessage(const mime::MimeMessage* message) { m_document->SetMessage(message); }
  MessageBodyDocument* Document() const { return m_document; }
  // Whatever the browser itself asks for is answered as the document answers.
  QVariant loadResource(int type, const QUrl& name) override;
  // How many resources the text asked for that were refused (not "cid:" or not in the message).
  int RefusedResources() const { return m_document->RefusedResources(); }
  // Opens the menu of a click with the right button in place of the control's own.
  std::function<void(const QPoint& globalPos)> onContextMenu;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  // A link or a source is never followed: the text shown is the message's alone.
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
  // What the toolkit copies or drags out of the text has the break marks taken out (LongWords.h).
  QMimeData* createMimeDataFromSelection() const override;

 private:
  MessageBodyDocument* m_document = nullptr;
};

// The text without the break marks the view put in long words.
QString WithoutBreakMarks(QString text);

}  // namespace compose::ui
