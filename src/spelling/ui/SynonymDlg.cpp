/*
 * Keeps a stack of thesaurus levels, each a headword with its synonyms. The user goes up by
 * looking up a synonym or asking for the next entry naming the headword, and back down with
 * Previous. Push and Previous change the stack, and ShowTop redraws the list, title, level count
 * and Previous button from its top. More and LookUp search under an EscapeWatch. Close copies the
 * selected synonym into the field before the caller reads Synonym and Chosen.
 */
#include "spelling/ui/SynonymDlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/DialogService.h"
#include "kit/ui/Mnemonics.h"

namespace spelling::ui {
namespace {

constexpr int kMaxPicked = 64;

QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// While a search runs, Esc stops it (rather than closing the dialog) and other input is dropped, so
// that nothing starts a second search or closes the dialog under the first one.
class EscapeWatch final : public QObject {
 public:
  // The filter is installed on the whole application for the watch's lifetime, so it sees input
  // bound for any window.
  EscapeWatch() { qApp->installEventFilter(this); }
  ~EscapeWatch() override { qApp->removeEventFilter(this); }
  // Asked between the blocks of the search: looks at the input that arrived meanwhile.
  bool Requested() {
    // Pending events are delivered here, so keys typed meanwhile reach the filter and the status
    // text gets painted.
    QApplication::processEvents();
    return m_escape;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) m_escape = true;
        // Returning true drops the event; painting and other events pass through.
        return true;
      case QEvent::ShortcutOverride:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::Close:
        return true;
      default:
        return false;
    }
  }

 private:
  bool m_escape = false;
};

}  // namespace

SynonymDlg::SynonymDlg(QWidget* owner, Thesaurus& thesaurus, const std::string& entry)
    : QDialog(owner), m_thesaurus(thesaurus) {
  m_replace = new QLineEdit;
  m_replace->setObjectName(QStringLiteral("replace"));
  m_list = new QListWidget;
  m_list->setObjectName(QStringLiteral("picklist"));
  m_list->setAccessibleName(QStringLiteral("Synonym pick list"));
  m_level = new QLabel;
  m_level->setObjectName(QStringLiteral("level"));
  m_status = new QLabel;
  m_status->setObjectName(QStringLiteral("status"));
  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    // The row is stored in the top level so that Previous shows it again. Row -1, as when clear()
    // empties the list, is not stored.
    if (row >= 0 && !m_levels.empty()) m_levels.back().selected = row;
  });
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { Close(Choice::Replace); });

  auto* buttons = new QGridLayout;
  int column = 0;
  auto addButton = [&](const char* label, auto action) {
    auto* button = new QPushButton(kit::ui::MnemonicText(label));
    button->setObjectName(QString::fromLatin1(label).remove(u'~'));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, action);
    // Buttons go four to a row, so the seven buttons fill one row of four and one of three.
    buttons->addWidget(button, column / 4, column % 4);
    ++column;
    return button;
  };
  addButton("~Replace", [this] { Close(Choice::Replace); })->setDefault(true);
  addButton("Cancel", [this] { Close(Choice::Cancel); });
  addButton("~Look up", [this] { LookUp(); });
  addButton("~Insert", [this] { Close(Choice::Insert); });
  addButton("~Append", [this] { Close(Choice::Append); });
  addButton("~More", [this] { More(); });
  m_previous = addButton("~Previous list", [this] { Previous(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Replace with:")));
  layout->addWidget(m_replace);
  layout->addWidget(new QLabel(QStringLiteral("Synonym pick list")));
  layout->addWidget(m_list, 1);
  auto* line = new QHBoxLayout;
  line->addWidget(m_level);
  line->addWidget(m_status, 1);
  layout->addLayout(line);
  layout->addLayout(buttons);
  // Push must come last because ShowTop uses m_previous, which is assigned just above.
  Push(entry);
}

QPushButton* SynonymDlg::Button(const char* name) const { return findChild<QPushButton*>(QString::fromLatin1(name)); }

std::string SynonymDlg::Synonym() const {
  QByteArray text = m_replace->text().toUtf8();
  return std::string(text.constData(), std::size_t(text.size()));
}

void SynonymDlg::Push(const std::string& entry) {
  // The first item becomes the headword and the rest its synonyms. An entry that splits into
  // nothing still pushes an empty level.
  std::vector<std::string> items = SplitEntry(entry);
  Level level;
  if (!items.empty()) {
    level.headword = items.front();
    level.synonyms.assign(items.begin() + 1, items.end());
  }
  m_levels.push_back(std::move(level));
  ShowTop();
}

void SynonymDlg::ShowTop() {
  const Level& top = m_levels.back();
  setWindowTitle(QStringLiteral("Suggested Synonyms for \"%1\"").arg(Latin1(top.headword)));
  m_list->clear();
  for (const std::string& synonym : top.synonyms) m_list->addItem(Latin1(synonym));
  // A stored row past the list's end is clamped to the last row.
  if (m_list->count() > 0) m_list->setCurrentRow(std::min(top.selected, m_list->count() - 1));
  m_level->setText(QStringLiteral("Level: %1").arg(m_levels.size()));
  m_previous->setEnabled(m_levels.size() >= 2);
}

void SynonymDlg::CopySelection() {
  if (QListWidgetItem* item = m_list->currentItem()) m_replace->setText(item->text().left(kMaxPicked));
}

void SynonymDlg::More() {
  EscapeWatch escape;
  m_status->setText(QStringLiteral("Searching ..."));
  escape.Requested();  // shows the text; an Esc from now on stops the search
  // The search polls this callback, which returns true once Esc has been pressed.
  std::optional<std::string> found = m_thesaurus.FindNext(m_levels.back().headword, [&] { return escape.Requested(); });
  m_status->clear();
  if (m_thesaurus.Aborted()) return;  // stopped on purpose: no warning, the level stays
  if (!found) return kit::Dialogs().Alarm(kit::WA_WARNING);
  Push(*found);
}

void SynonymDlg::LookUp() {
  // When a row is current, its text overwrites the field first, so typed text is looked up only
  // when no row is current.
  CopySelection();
  const std::string word = Synonym();
  if (word.empty()) return kit::Dialogs().Alarm(kit::WA_WARNING);
  EscapeWatch escape;
  m_status->setText(QStringLiteral("Searching ..."));
  escape.Requested();
  // Only the fallback search polls for Esc; the direct lookup cannot be stopped.
  std::optional<std::string> found = m_thesaurus.FindEntry(word);
  if (!found) found = m_thesaurus.FindNext(word, [&] { return escape.Requested(); });
  m_status->clear();
  if (m_thesaurus.Aborted()) return;
  if (!found) return kit::Dialogs().Alarm(kit::WA_WARNING);
  Push(*found);
}

void SynonymDlg::Previous() {
  // The bottom level is never popped, so m_levels.back() stays valid.
  if (m_levels.size() < 2) return;
  m_levels.pop_back();
  ShowTop();
}

void SynonymDlg::Close(Choice choice) {
  // Whenever a row is current, Synonym returns the selected entry rather than what was typed.
  if (choice != Choice::Cancel) CopySelection();
  m_choice = choice;
  if (choice == Choice::Cancel)
    reject();
  else
    accept();
}

}  // namespace spelling::ui
