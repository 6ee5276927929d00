/*
 * Builds the filter dialog from m_original, a copy of the filter, and shows only the test group
 * that belongs to the chosen filter type. It keeps the search-area boxes consistent, and on OK
 * turns the fields back into a Filter through Collect. Collect can refuse the filter, showing a
 * message and placing the caret at the expression problem. Radio ids map to enum values by
 * subtracting each group's first id, so ids must run in enum order. The context's folder list and
 * filter manager are shared with the caller and grow when New is used.
 */
#include "addressing/ui/FilterForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <QVBoxLayout>
#include <limits>
#include <memory>

#include "addressing/ExpressionCheck.h"
#include "addressing/FilterManager.h"
#include "addressing/ui/FieldText.h"
#include "dialogs/ui/FormButtons.h"
#include "kit/DialogService.h"
#include "kit/ui/Mnemonics.h"
#include "store/AsciiCase.h"

namespace addressing::ui {
namespace {

// A simple filter's text field shows this much of the search text.
constexpr int kSimpleTextLength = 80;
// The cap on the free-form search text, enforced by LimitedTextEdit.
constexpr int kFreeFormTextLength = 1024;
constexpr int kFirstSpecialBit = 5;  // the circumstances are the bits 32 to 512

// The id serves as both object name and button-group id; ShowTypeGroup and Collect subtract each
// group's base id from checkedId.
QRadioButton* Radio(QButtonGroup* group, QLayout* layout, int id, const char* label) {
  auto* radio = new QRadioButton(kit::ui::MnemonicText(label));
  radio->setObjectName(QString::number(id));
  group->addButton(radio, id);
  layout->addWidget(radio);
  return radio;
}

// A titled box of radio buttons numbered from `firstId`, with the one at `checked` chosen.
QGroupBox* RadioBox(QObject* owner, QButtonGroup*& group, const char* title, int firstId,
                    std::initializer_list<const char*> labels, int checked) {
  auto* box = new QGroupBox(title);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(owner);
  int id = firstId;
  for (const char* label : labels) Radio(group, layout, id++, label);
  // When firstId + checked names no button, the group starts with nothing checked.
  if (auto* button = group->button(firstId + checked)) button->setChecked(true);
  return box;
}

QCheckBox* Check(int id, const char* label, bool on) {
  auto* box = new QCheckBox(kit::ui::MnemonicText(label));
  box->setObjectName(QString::number(id));
  box->setChecked(on);
  return box;
}

QLineEdit* Line(int id, int limit, std::string_view text) {
  auto* edit = new QLineEdit(Shown(text));
  edit->setObjectName(QString::number(id));
  edit->setMaxLength(limit);
  return edit;
}

QPushButton* Button(int id, const char* label) {
  auto* button = new QPushButton(kit::ui::MnemonicText(label));
  button->setObjectName(QString::number(id));
  button->setAutoDefault(false);
  return button;
}

// The lowest circumstance bit set, as its place among the five (none set: the first).
int SpecialIndex(std::uint32_t flags) {
  // Example: flags 128 is bit 7, so i = 2 and the third radio, 1303, is chosen.
  for (int i = 0; i < 5; ++i)
    if (flags & (1u << (kFirstSpecialBit + i))) return i;
  return 0;
}

// Empty or unparsable text, or a negative value, gives 0; a value too big is clamped, so
// "9999999999" gives 2147483647.
std::int32_t LimitValue(const QString& digits) {
  bool ok = false;
  qlonglong value = digits.toLongLong(&ok);
  if (!ok || value < 0) return 0;
  return std::int32_t(std::min<qlonglong>(value, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

FilterForm::FilterForm(QWidget* owner, Filter& filter, FilterFormContext& context)
    : BaseForm(owner), m_filter(filter), m_context(context), m_original(filter) {
  setObjectName("268");
  setWindowTitle("Filter Maintenance");
  auto* column = new QVBoxLayout(this);

  auto* names = new QGridLayout;
  m_description = Line(791, 60, m_original.description);
  m_alias = Line(862, 20, m_original.alias);
  names->addWidget(new QLabel("Description:"), 0, 0);
  names->addWidget(m_description, 0, 1);
  names->addWidget(new QLabel("Alias:"), 0, 2);
  names->addWidget(m_alias, 0, 3);
  names->setColumnStretch(1, 3);
  names->setColumnStretch(3, 1);
  column->addLayout(names);

  auto* body = new QHBoxLayout;
  // The filter's kind and when it runs.
  auto* left = new QVBoxLayout;
  // Ids 1027 to 1030 are FilterType values 0 to 3 plus 1027.
  left->addWidget(RadioBox(this, m_type, "Filter Type", 1027, {"~Simple", "~Free-form", "~Rexx", "S~pecial"},
                           int(m_original.filterType)));
  m_smartSearch = Check(824, "Sm~art search", m_original.smartSearch);
  m_translate = Check(435, "~Translate", m_original.translate);
  left->addWidget(m_smartSearch);
  left->addWidget(m_translate);
  left->addWidget(RadioBox(this, m_when, "Process When Message", 821, {"~Inbound", "~Outbound", "~Demand"},
                           int(m_original.processWhen)));
  left->addWidget(RadioBox(this, m_sense, "", 825, {"~Matches", "D~oesn't match", "Always"},
                           int(m_original.matchSense)));
  m_enabled = Check(351, "~Enabled", m_original.enabled);
  left->addWidget(m_enabled);
  left->addStretch(1);
  body->addLayout(left);
  body->addWidget(BuildTest(), 1);
  body->addWidget(BuildActions(), 1);
  column->addLayout(body, 1);
  column->addWidget(dialogs::ui::MakeButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                             dialogs::HelpTopic::Filters));

  // idToggled fires for both the button turned off and the one turned on; reacting only to the
  // latter refreshes the groups once per change.
  connect(m_type, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) ShowTypeGroup();
  });
  // The signals have not fired for the initial state, so the group visibility and the area locks
  // are set here once.
  ShowTypeGroup();
  ApplyAreaRules();
  // activated fires only on a user's pick, not on setCurrentIndex, so the stored or suggested
  // selection does not count as a choice.
  connect(m_folder, &QComboBox::activated, this, [this] { m_folderPicked = true; });
  connect(m_linked, &QComboBox::activated, this, [this] { m_linkedPicked = true; });
  FinishInitialisation();
}

QWidget* FilterForm::BuildTest() {
  auto* test = new QWidget;
  auto* layout = new QVBoxLayout(test);
  layout->setContentsMargins(0, 0, 0, 0);

  m_simpleGroup = new QGroupBox("Search Areas for");
  auto* simple = new QGridLayout(m_simpleGroup);
  const std::uint32_t flags = m_original.searchFlags;
  // "All areas" starts checked only when both the header and the body bits are set.
  const bool all = (flags & kSearchAllAreas) == kSearchAllAreas;
  m_allAreas = Check(270, "All areas", all);
  m_header = Check(1002, "Header", flags & kSearchHeader);
  m_body = Check(1003, "Body", flags & kSearchBody);
  m_from = Check(794, "From", flags & kSearchFrom);
  m_to = Check(1005, "To", flags & kSearchTo);
  m_subject = Check(1006, "Subject", flags & kSearchSubject);
  simple->addWidget(m_allAreas, 0, 0);
  simple->addWidget(m_header, 1, 0);
  simple->addWidget(m_body, 2, 0);
  simple->addWidget(m_from, 0, 1);
  simple->addWidget(m_to, 1, 1);
  simple->addWidget(m_subject, 2, 1);
  // The field shows the first 80 characters; Collect compares the field with this same prefix.
  m_simpleText = Line(1007, kSimpleTextLength, std::string_view(m_original.SearchText()).substr(0, kSimpleTextLength));
  simple->addWidget(m_simpleText, 3, 0, 1, 2);
  simple->setRowStretch(4, 1);
  // Only these two boxes lock others, so only they rerun the rules.
  for (QCheckBox* box : {m_allAreas, m_header}) connect(box, &QCheckBox::toggled, this, [this] { ApplyAreaRules(); });
  layout->addWidget(m_simpleGroup);

  m_freeFormGroup = new QGroupBox("Search for");
  auto* freeForm = new QVBoxLayout(m_freeFormGroup);
  m_freeFormText = new LimitedTextEdit(kFreeFormTextLength);
  m_freeFormText->setObjectName("263");
  m_freeFormText->setPlainText(Shown(m_original.SearchText()));
  freeForm->addWidget(m_freeFormText);
  layout->addWidget(m_freeFormGroup);

  m_rexxGroup = new QGroupBox("External Rexx Search");
  auto* rexx = new QGridLayout(m_rexxGroup);
  m_rexxScript = Line(438, 80, m_original.rexxSearchScript);
  auto* findScript = Button(1202, "Find");
  connect(findScript, &QPushButton::clicked, this, [this] { FindScript(m_rexxScript); });
  rexx->addWidget(new QLabel("REXX Script:"), 0, 0);
  rexx->addWidget(m_rexxScript, 1, 0);
  rexx->addWidget(findScript, 1, 1);
  rexx->setRowStretch(2, 1);
  layout->addWidget(m_rexxGroup);

  m_specialGroup = new QGroupBox("Special Circumstance");
  auto* special = new QGridLayout(m_specialGroup);
  m_special = new QButtonGroup(this);
  auto* radios = new QVBoxLayout;
  Radio(m_special, radios, 1301, "~Contains UUEncoded attachment(s)");
  Radio(m_special, radios, 1302, "~Contains MIME attachment(s)");
  Radio(m_special, radios, 1303, "~Contains BINHEX attachment(s)");
  Radio(m_special, radios, 1304, "~Message size is greater than:");
  Radio(m_special, radios, 1305, "~Message line count is greater than:");
  // A filter with no circumstance bit set starts with the first circumstance chosen.
  m_special->button(1301 + SpecialIndex(flags))->setChecked(true);
  special->addLayout(radios, 0, 0, 1, 2);
  // One validator serves both limit fields; it allows up to ten digits or none, so LimitValue may
  // see values past the int32 range.
  auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,10}"), this);
  m_sizeLimit = Line(1310, 10, std::to_string(m_original.sizeLimit));
  m_lineLimit = Line(1311, 10, std::to_string(m_original.lineLimit));
  m_sizeLimit->setValidator(digits);
  m_lineLimit->setValidator(digits);
  special->addWidget(new QLabel("Size:"), 1, 0);
  special->addWidget(m_sizeLimit, 1, 1);
  special->addWidget(new QLabel("Lines:"), 2, 0);
  special->addWidget(m_lineLimit, 2, 1);
  special->setRowStretch(3, 1);
  layout->addWidget(m_specialGroup);
  return test;
}

QWidget* FilterForm::BuildActions() {
  auto* actions = new QWidget;
  auto* layout = new QVBoxLayout(actions);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* box = new QGroupBox("Actions");
  auto* grid = new QGridLayout(box);
  int row = 0;

  m_copy = Check(839, "~Copy to folder:", m_original.copyToFolder);
  m_folder = new QComboBox;
  m_folder->setObjectName("832");
  int folderAt = 0;
  // The combo lists folders in m_context.folders order, so Collect maps an index straight back to
  // its folder id.
  for (std::size_t i = 0; i < m_context.folders.size(); ++i) {
    m_folder->addItem(Shown(m_context.folders[i].name));
    // Ids are compared ignoring ASCII case. An empty stored id matches nothing, which leaves the
    // first folder shown.
    if (store::EqualsIgnoringCase(m_context.folders[i].id, m_original.folderId) && !m_original.folderId.empty())
      folderAt = int(i);
  }
  if (m_folder->count() > 0) m_folder->setCurrentIndex(folderAt);
  auto* newFolder = Button(833, "New");
  connect(newFolder, &QPushButton::clicked, this, [this] { NewFolder(); });
  // The folder combo is usable only while the copy action is checked.
  connect(m_copy, &QCheckBox::toggled, m_folder, &QWidget::setEnabled);
  m_folder->setEnabled(m_copy->isChecked());
  grid->addWidget(m_copy, row++, 0, 1, 2);
  grid->addWidget(m_folder, row, 0);
  grid->addWidget(newFolder, row++, 1);

  m_autoReply = Check(3022, "~Auto-reply:", m_original.autoReply);
  m_autoReplyText = Line(436, 80, m_original.autoReplyText);
  grid->addWidget(m_autoReply, row++, 0, 1, 2);
  grid->addWidget(m_autoReplyText, row++, 0, 1, 2);
  m_forward = Check(3, "For~ward to:", m_original.forward);
  m_forwardTo = Line(437, 80, m_original.forwardTo);
  grid->addWidget(m_forward, row++, 0, 1, 2);
  grid->addWidget(m_forwardTo, row++, 0, 1, 2);
  m_notify = Check(855, "~Notify via Popup Window", m_original.notify != Notify::No);
  grid->addWidget(m_notify, row++, 0, 1, 2);

  m_link = Check(385, "~Link to secondary filter:", m_original.linkToFilter);
  m_linked = new QComboBox;
  m_linked->setObjectName("434");
  if (m_context.filters) {
    // The manager's lock is held while its filters are listed.
    auto lock = m_context.filters->Lock();
    // linkedAt holds the position plus one, so 0 means no match; the first matching alias wins.
    int linkedAt = 0, i = 0;
    for (const Filter& f : *m_context.filters) {
      m_linked->addItem(Shown(f.description));
      // Aliases are kept in combo order so that Collect can look one up by index.
      m_linkedAliases.push_back(f.alias.str());
      if (!m_original.linkedFilterAlias.empty() && store::EqualsIgnoringCase(f.alias, m_original.linkedFilterAlias))
        linkedAt = linkedAt ? linkedAt : i + 1;
      ++i;
    }
    if (m_linked->count() > 0) m_linked->setCurrentIndex(linkedAt ? linkedAt - 1 : 0);
  }
  auto* newFilter = Button(340, "New");
  connect(newFilter, &QPushButton::clicked, this, [this] { NewSecondaryFilter(); });
  grid->addWidget(m_link, row++, 0, 1, 2);
  grid->addWidget(m_linked, row, 0);
  grid->addWidget(newFilter, row++, 1);

  m_linkRexx = Check(831, "Link to Re~xx:", m_original.linkToRexx);
  m_rexxProgram = Line(8310, 80, m_original.rexxProgram);
  auto* findProgram = Button(1203, "Find");
  connect(findProgram, &QPushButton::clicked, this, [this] { FindScript(m_rexxProgram); });
  grid->addWidget(m_linkRexx, row++, 0, 1, 2);
  grid->addWidget(m_rexxProgram, row, 0);
  grid->addWidget(findProgram, row++, 1);
  layout->addWidget(box);

  // Ids 431 to 433 are Disposition values 0 to 2 plus 431.
  layout->addWidget(RadioBox(this, m_disposition, "Final Disposition", 431,
                             {"~Show in Inbox", "~Do not put in Inbox", "Delete message ~NOW"},
                             int(m_original.disposition)));
  layout->addStretch(1);
  return actions;
}

void FilterForm::ShowTypeGroup() {
  // Example: the Free-form radio has id 1028, giving type 1, which shows only the free-form group.
  const int type = m_type->checkedId() - 1027;
  m_simpleGroup->setVisible(type == int(FilterType::Simple));
  m_freeFormGroup->setVisible(type == int(FilterType::FreeForm));
  m_rexxGroup->setVisible(type == int(FilterType::Rexx));
  m_specialGroup->setVisible(type == int(FilterType::Special));
}

void FilterForm::ApplyAreaRules() {
  // "All areas" stands for header and body together, and the header holds From, To and Subject:
  // the narrower boxes are cleared and locked while a wider one is checked.
  const bool all = m_allAreas->isChecked();
  for (QCheckBox* box : {m_header, m_body}) {
    if (all) box->setChecked(false);
    box->setEnabled(!all);
  }
  // When All areas is checked, Header has just been cleared, so both cases have to be tested here.
  const bool wide = all || m_header->isChecked();
  for (QCheckBox* box : {m_from, m_to, m_subject}) {
    if (wide) box->setChecked(false);
    box->setEnabled(!wide);
  }
}

std::optional<Filter> FilterForm::Collect() {
  // Starting from the copy keeps any field the dialog does not show.
  Filter f = m_original;
  f.description = EditedLine(m_description->text(), m_original.description.str());
  f.alias = EditedLine(m_alias->text(), m_original.alias.str());
  f.filterType = FilterType(m_type->checkedId() - 1027);
  f.smartSearch = m_smartSearch->isChecked();
  f.translate = m_translate->isChecked();
  f.processWhen = ProcessWhen(m_when->checkedId() - 821);
  f.matchSense = MatchSense(m_sense->checkedId() - 825);
  f.enabled = m_enabled->isChecked();

  std::string searchText = m_original.SearchText();
  if (f.filterType == FilterType::Simple) {
    // The field shows the text's first 80 characters; left alone, a longer stored text stays whole.
    const std::string shown = searchText.substr(0, kSimpleTextLength);
    std::string typed = EditedLine(m_simpleText->text(), shown);
    if (typed != shown) searchText = typed;
    std::uint32_t flags = 0;
    // "All areas" is stored only as the header and body bits together, which BuildTest reads back.
    if (m_header->isChecked() || m_allAreas->isChecked()) flags |= kSearchHeader;
    if (m_body->isChecked() || m_allAreas->isChecked()) flags |= kSearchBody;
    if (m_from->isChecked()) flags |= kSearchFrom;
    if (m_to->isChecked()) flags |= kSearchTo;
    if (m_subject->isChecked()) flags |= kSearchSubject;
    f.searchFlags = flags;
  } else if (f.filterType == FilterType::FreeForm) {
    searchText = Edited(m_freeFormText->toPlainText(), searchText);
  } else if (f.filterType == FilterType::Special) {
    // Example: radio 1304 gives 1u << 8, which is 256. A Special filter replaces all its flags,
    // while a Rexx filter keeps the stored ones.
    f.searchFlags = 1u << (kFirstSpecialBit + (m_special->checkedId() - 1301));
  }
  // Rexx and Special filters skip the check; their search text stays as stored.
  if (f.filterType == FilterType::Simple || f.filterType == FilterType::FreeForm) {
    // The text is checked as typed: normalising changes only letter case, so positions agree.
    if (auto problem = CheckExpression(StorableFilterText(searchText))) {
      kit::ShowMessage("Filter Maintenance", DescribeExpressionProblem(*problem), kit::MessageButtons::Ok,
                       kit::MessageIcon::Warning);
      if (f.filterType == FilterType::Simple) {
        m_simpleText->setFocus();
        // The problem position is taken as 1-based, so one is subtracted to put the caret on that
        // character.
        m_simpleText->setCursorPosition(int(problem->position) - 1);
      } else {
        m_freeFormText->setFocus();
        QTextCursor cursor = m_freeFormText->textCursor();
        // The position is clamped to the text length before it is set on the cursor.
        cursor.setPosition(std::min<int>(int(problem->position) - 1, m_freeFormText->toPlainText().size()));
        m_freeFormText->setTextCursor(cursor);
      }
      return std::nullopt;
    }
  }
  f.SetSearchText(searchText);
  // The limits are read for every filter type, not only for Special.
  f.sizeLimit = LimitValue(m_sizeLimit->text());
  f.lineLimit = LimitValue(m_lineLimit->text());

  f.copyToFolder = m_copy->isChecked();
  // The combo boxes show the first choice when the stored one names nothing; that is a suggestion,
  // not a choice, until the action is switched on or another entry is picked. Otherwise OK on an
  // untouched filter would quietly point it at the first folder or filter.
  if (int at = m_folder->currentIndex();
      (f.copyToFolder || m_folderPicked) && at >= 0 && std::size_t(at) < m_context.folders.size())
    f.folderId = m_context.folders[std::size_t(at)].id;
  f.autoReply = m_autoReply->isChecked();
  f.autoReplyText = EditedLine(m_autoReplyText->text(), m_original.autoReplyText.str());
  f.forward = m_forward->isChecked();
  f.forwardTo = EditedLine(m_forwardTo->text(), m_original.forwardTo.str());
  // The third notify value has no box of its own; a checked box leaves it as it was.
  f.notify = !m_notify->isChecked() ? Notify::No : (m_original.notify != Notify::No ? m_original.notify : Notify::Popup);
  f.linkToFilter = m_link->isChecked();
  if (int at = m_linked->currentIndex();
      (f.linkToFilter || m_linkedPicked) && at >= 0 && std::size_t(at) < m_linkedAliases.size())
    f.linkedFilterAlias = m_linkedAliases[std::size_t(at)];
  f.linkToRexx = m_linkRexx->isChecked();
  f.rexxSearchScript = EditedLine(m_rexxScript->text(), m_original.rexxSearchScript.str());
  f.rexxProgram = EditedLine(m_rexxProgram->text(), m_original.rexxProgram.str());
  f.disposition = Disposition(m_disposition->checkedId() - 431);
  return f;
}

void FilterForm::accept() {
  std::optional<Filter> f = Collect();
  if (!f) return;
  // The serialised lines are compared, so only changes that reach the stored line count as a
  // modification.
  m_modified = f->FilterLine() != m_original.FilterLine();
  {
    std::unique_lock<std::recursive_mutex> lock;
    // This is the same lock BuildActions takes; when there is no manager, nothing is locked.
    if (m_context.filters) lock = m_context.filters->Lock();
    m_filter = *f;
  }
  // The dialog ends as Accepted only after the filter holds the new values.
  BaseForm::accept();
}

void FilterForm::NewFolder() {
  // With no callback, the user hears an alarm; a callback that returns nothing, because it was
  // cancelled or failed, ends the action silently.
  std::optional<FolderChoice> made = m_context.createFolder ? m_context.createFolder() : std::nullopt;
  if (!made) {
    if (!m_context.createFolder) kit::Dialogs().Alarm(kit::WA_WARNING);
    return;
  }
  // Appending keeps the context list and the combo in the same order, so Collect's index lookup
  // still holds.
  m_context.folders.push_back(*made);
  m_folder->addItem(Shown(made->name));
  m_folder->setCurrentIndex(m_folder->count() - 1);
  // Making a folder counts as choosing it. Checking copy also enables the combo through the
  // toggled connection.
  m_folderPicked = true;
  m_copy->setChecked(true);
}

void FilterForm::NewSecondaryFilter() {
  // With no manager, there is nowhere to add a filter, so only the alarm sounds.
  if (!m_context.filters) return kit::Dialogs().Alarm(kit::WA_WARNING);
  Filter made;
  // The nested dialog shares this context, so it can make folders or further filters of its own.
  FilterForm form(this, made, m_context);
  if (form.exec() != QDialog::Accepted) return;
  // The manager is given a new copy of made; the combo entry and the alias below are read from
  // made.
  Filter* added = m_context.filters->Append(std::make_unique<Filter>(made));
  if (m_context.filterAdded) m_context.filterAdded(added);
  m_linked->addItem(Shown(made.description));
  m_linkedAliases.push_back(made.alias.str());
  m_linked->setCurrentIndex(m_linked->count() - 1);
  m_linkedPicked = true;
  m_link->setChecked(true);
}

void FilterForm::FindScript(QLineEdit* into) {
  QString chosen = QFileDialog::getOpenFileName(this, "Find", {}, "All files (*)");
  if (chosen.isEmpty()) return;
  // The field's own maximum length, 80 for both script fields, is the limit the path has to fit.
  QString path = PathWithin(chosen, into->maxLength());
  if (path.isEmpty()) {
    kit::ShowMessage("Filter Maintenance",
                     "The path of this program is longer than the field can hold (" +
                         std::to_string(into->maxLength()) + " characters).",
                     kit::MessageButtons::Ok, kit::MessageIcon::Warning);
    return;
  }
  into->setText(path);
}

}  // namespace addressing::ui
