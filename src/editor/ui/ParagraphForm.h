#pragma once
// "Paragraph Formatting Options": the wrap column and indent of the paragraph commands, kept for the
// whole session, and the buttons that apply "Remove CR's", "Rewrap " and "Indent" to the pane's
// selection at once. The dialog keeps its position in the program profile under "Format".
#include <QDialog>
#include <functional>

class QComboBox;
class QSpinBox;

namespace editor::ui {

class ParagraphForm final : public QDialog {
 public:
  enum class Change { RemoveCRs, Rewrap, Indent };
  using Apply = std::function<void(Change change, int wrapColumn, int spaces)>;

  ParagraphForm(QWidget* owner, Apply apply);
  ~ParagraphForm() override;

  // The session's values: the wrap column starts as the user's wrap column when the dialog first
  // opens; the indent starts at 4.
  static int SessionWrapColumn();
  static int SessionSpaces();
  // Forgets the session's values (a new session, or a test).
  static void ResetSession();

  void Press(Change change);

 private:
  void Keep();

  Apply m_apply;
  QSpinBox* m_wrap;
  QSpinBox* m_spaces;
  QComboBox* m_quote;
};

}  // namespace editor::ui
