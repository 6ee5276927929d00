/*
 * Turns a parsed RTF document into a QTextDocument and prints it on a named system printer.
 * BuildTextDocument converts twips to layout pixels at LayoutDpi and gives each run a character
 * format through CharFormat. Print takes copies of the printer name and job options under m_lock,
 * builds the document and hands it to QPrinter. The window thread writes the name, the chosen flag
 * and the options through SetPrinter while the print thread reads them, so every access holds
 * m_lock.
 */
#include "work/ui/DocumentPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QGuiApplication>
#include <QScreen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include "kit/ObjectRegistry.h"
#include "kit/Trace.h"

namespace work::ui {
namespace {

constexpr double kTwipsPerInch = 1440.0;
// There are 1440 twips and 72 points to an inch, so one twip is 0.05 points and 12240 twips of
// paper width give 612 points.
constexpr double kPointsPerTwip = 72.0 / kTwipsPerInch;

// Lists the RTF font name first and the generic family name after it, so Qt falls back to a font
// of the same kind when the named one is missing. A run whose font number is absent from the table
// gets no families and the AnyStyle hint.
QTextCharFormat CharFormat(const RtfDocument& document, const RtfRun& run) {
  QTextCharFormat format;
  QStringList families;
  QFont::StyleHint hint = QFont::AnyStyle;
  QString generic;
  auto font = document.fonts.find(run.font);
  if (font != document.fonts.end()) {
    if (!font->second.name.empty()) families << QString::fromStdString(font->second.name).trimmed();
    switch (font->second.family) {
      case FontFamily::Modern:
        hint = QFont::Monospace;
        generic = "Monospace";
        break;
      case FontFamily::Roman:
        hint = QFont::Serif;
        generic = "Serif";
        break;
      case FontFamily::Swiss:
        hint = QFont::SansSerif;
        generic = "Sans Serif";
        break;
      default:
        break;
    }
  }
  if (!generic.isEmpty()) families << generic;
  if (!families.isEmpty()) format.setFontFamilies(families);
  format.setFontStyleHint(hint);
  // RTF sizes are in half points, so 24 gives 12 pt.
  format.setFontPointSize(run.halfPoints / 2.0);
  format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(run.italic);
  format.setFontUnderline(run.underline);
  return format;
}

Qt::Alignment Alignment(RtfParagraph::Align align) {
  switch (align) {
    case RtfParagraph::Align::Right:
      return Qt::AlignRight;
    case RtfParagraph::Align::Center:
      return Qt::AlignHCenter;
    case RtfParagraph::Align::Justify:
      return Qt::AlignJustify;
    case RtfParagraph::Align::Left:
      break;
  }
  return Qt::AlignLeft;
}

}  // namespace

double LayoutDpi() {
  // A document without a paint device is laid out at the resolution Qt assumes for the screen (its
  // primary screen's, rounded; 100 without one); QTextDocument::print scales that to the printer.
  // Margins and page size must be given in the same pixels.
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchY()) : 100.0;
}

std::unique_ptr<QTextDocument> BuildTextDocument(const RtfDocument& document) {
  auto doc = std::make_unique<QTextDocument>();
  const double dpi = LayoutDpi();
  // At 96 dpi a twip is 96 / 1440 of a pixel, so a 1440-twip margin becomes 96 pixels, one inch.
  const double pixelsPerTwip = dpi / kTwipsPerInch;
  // The document's own margin is set to zero so that only the root frame's margins, taken from the
  // RTF, place the text.
  doc->setDocumentMargin(0);
  doc->setPageSize(QSizeF(document.paperWidth * pixelsPerTwip, document.paperHeight * pixelsPerTwip));
  QTextFrameFormat frame = doc->rootFrame()->frameFormat();
  frame.setLeftMargin(document.marginLeft * pixelsPerTwip);
  frame.setRightMargin(document.marginRight * pixelsPerTwip);
  frame.setTopMargin(document.marginTop * pixelsPerTwip);
  frame.setBottomMargin(document.marginBottom * pixelsPerTwip);
  doc->rootFrame()->setFrameFormat(frame);
  QTextOption option = doc->defaultTextOption();
  // Half an inch in layout pixels, which is 48 at 96 dpi.
  option.setTabStopDistance(dpi / 2);
  doc->setDefaultTextOption(option);
  doc->setMetaInformation(QTextDocument::DocumentTitle, QString::fromStdString(document.title));

  QTextCursor cursor(doc.get());
  RtfRun lastRun;  // empty lines keep the height of the text before them
  bool first = true;
  for (const RtfParagraph& paragraph : document.paragraphs) {
    QTextBlockFormat block;
    block.setAlignment(Alignment(paragraph.align));
    if (paragraph.pageBreakBefore) block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // This becomes the block's character format, which gives an empty paragraph its line height.
    // An empty first paragraph falls back on a default-constructed RtfRun.
    const QTextCharFormat blockChars =
        CharFormat(document, paragraph.runs.empty() ? lastRun : paragraph.runs.front());
    // A new QTextDocument already holds one empty block, so the first paragraph formats that block
    // instead of inserting another one before it.
    if (first) {
      cursor.setBlockFormat(block);
      cursor.setBlockCharFormat(blockChars);
      first = false;
    } else {
      cursor.insertBlock(block, blockChars);
    }
    for (const RtfRun& run : paragraph.runs) {
      QString text = QString::fromUtf8(run.text.data(), qsizetype(run.text.size()));
      // A line separator breaks the line inside the same block and keeps the paragraph's
      // alignment, whereas insertText would turn a plain '\n' into a new block.
      text.replace(QLatin1Char('\n'), QChar::LineSeparator);
      cursor.insertText(text, CharFormat(document, run));
      lastRun = run;
    }
  }
  return doc;
}

// When there is no default printer the name is empty, so HasPrinter reports false and Print
// refuses; m_chosen stays false, so ChosenPrinter returns empty.
DocumentPrinter::DocumentPrinter() : m_printer(QPrinterInfo::defaultPrinterName()) {}

bool DocumentPrinter::HasPrinter() const {
  std::lock_guard hold(m_lock);
  return !m_printer.isEmpty();
}

QString DocumentPrinter::PrinterName() const {
  std::lock_guard hold(m_lock);
  return m_printer;
}

JobOptions DocumentPrinter::Options() const {
  std::lock_guard hold(m_lock);
  return m_options;
}

QString DocumentPrinter::ChosenPrinter() const {
  std::lock_guard hold(m_lock);
  return m_chosen ? m_printer : QString();
}

void DocumentPrinter::SetPrinter(const QString& name, const JobOptions& options) {
  std::lock_guard hold(m_lock);
  m_printer = name;
  m_chosen = true;
  m_options = options;
}

bool DocumentPrinter::Print(const RtfDocument& document) {
  // Copied once at the start so that a SetPrinter from the window thread cannot change a job that
  // has already begun.
  const QString name = PrinterName();
  const JobOptions options = Options();
  if (name.isEmpty()) return false;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(name);
  // isValid is false when the named destination is no longer known to the system.
  if (!printer.isValid()) {
    TraceLine("DocumentPrinter: printer %s is gone\n", name.toUtf8().constData());
    return false;
  }
  printer.setDocName(document.title.empty() ? QStringLiteral("Ostrail message") : QString::fromStdString(document.title));
  printer.setFullPage(true);  // the document's own margins place the text on the paper
  // The size is given in points with FuzzyMatch, so a size within tolerance of a standard paper is
  // treated as that standard size.
  printer.setPageSize(QPageSize(QSizeF(document.paperWidth * kPointsPerTwip, document.paperHeight * kPointsPerTwip),
                                QPageSize::Point, QString(), QPageSize::FuzzyMatch));
  printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  // A copy count of zero or less is raised to one.
  printer.setCopyCount(qMax(1, options.copies));
  // The int holds a QPrinter::DuplexMode value, just as PrintSetupForm stores it.
  printer.setDuplex(static_cast<QPrinter::DuplexMode>(options.duplex));
  printer.setColorMode(options.grayscale ? QPrinter::GrayScale : QPrinter::Color);
  std::unique_ptr<QTextDocument> doc = BuildTextDocument(document);
  doc->print(&printer);
  // QTextDocument::print returns nothing, so success is judged from the printer state afterwards.
  return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

DocumentPrinter* RegisteredDocumentPrinter() {
  // The registry stores a FormattedPrinter. The cast gives null when no object is registered or
  // when the registered one is not a DocumentPrinter.
  return dynamic_cast<DocumentPrinter*>(
      kit::ObjectRegistry::Instance().GetObject<FormattedPrinter>(kFormattedPrinterObject));
}

}  // namespace work::ui
