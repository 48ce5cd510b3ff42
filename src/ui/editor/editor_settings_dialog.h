#pragma once
// "Text Editor Settings": display, editing and highlighting settings of the source
// editors, with a preview of each highlighter on a sample text. All editing happens on
// copies of the highlighters; OK (with changes) and Apply put them back and apply the
// controls to every editor given and to the shared search settings.
#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/editor/editor_services.h"
#include "ui/editor/editor_settings.h"
#include "ui/editor/highlighters.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace brv {

class TBetterJvColorComboBox;

// The sample text of a highlighter: the file beside this library named after the
// highlighter's class ("TSynHTMLSyn_Example.xhtml"), else the built-in sample.
std::optional<std::string> HighlighterSample(const TSynCustomHighlighter& highlighter,
                                             const std::u16string& module_folder);

class TfmEditorSettings : public QDialog {
  Q_OBJECT
 public:
  TfmEditorSettings(const TEditorSettingsRequest& request, IEditorServices& services, QWidget* parent = nullptr);
  ~TfmEditorSettings() override;

  // True when OK applied changes or Apply was used.
  bool SettingsChanged() const { return result_changed_; }
  int PageShown() const;
  void ShowPage(int page);
  void done(int result) override;
  // Applies the controls to the editors, the highlighters and the settings.
  void Apply();
  bool ChangesPending() const { return changed_; }

  // The highlighter combo's copies (index 0 is "none").
  TSynCustomHighlighter* HighlighterCopy(int combo_index) const;
  void SelectHighlighter(int combo_index);
  void SelectAttribute(int index);

  QListWidget* npNavigation;
  QStackedWidget* pcOptions;
  QPushButton *btnOK, *btnApply;
  // Display
  QCheckBox *cbWrapLines, *cbHideSelection, *cbScrollPastEOL;
  QComboBox* cbxScrollBars;
  QSpinBox* edRightEdge;
  QLabel* lbFontInfo;
  TSynEdit* stFontSample;
  QPushButton* btnChangeFont;
  TBetterJvColorComboBox* ccbxFontColor;
  QGroupBox* gbShowGutter;
  QCheckBox *cbLeadingZeros, *cbZeroStart;
  QSpinBox* edDigits;
  TBetterJvColorComboBox *ccbxGutterColor, *ccbxWindowColor, *ccbxSelectionBackground, *ccbxSelectionForeground,
      *ccbxRightEdgeColor;
  // Edit
  QCheckBox *cbAutoIndent, *cbInputTabCharacters, *cbDragAndDropEditing, *cbUseCommonSettings;
  QSpinBox *seTabWidth, *seUndoRedoDepth, *seSearchReplaceDepth;
  // Highlight
  QComboBox *cbxHighlightScheme, *cbxAttribute;
  QToolButton *btnBold, *btnItalic, *btnUnderline, *btnStrikeOut;
  TBetterJvColorComboBox *ccbxAttrBackgroundColor, *ccbxAttrForegroundColor;
  TSynEdit* synPreview;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // The page list as wide as its widest name in the bold font (names change with the
  // language), so that none is cut short.
  void FitPageList();
  QWidget* BuildDisplayPage();
  QWidget* BuildEditPage();
  QWidget* BuildHighlightPage();
  void ConnectChanges();
  void Changed();
  void LoadControls(const TSynEdit& editor);
  TEditorControlsState ReadControls() const;
  void UpdateFontInfo();
  void AttributeEdited();
  TSynHighlighterAttributes* CurrentAttribute() const;
  void PageEntered(int page);

  TEditorSettingsRequest request_;
  IEditorServices& services_;
  std::vector<std::unique_ptr<TSynCustomHighlighter>> copies_;  // same order as request_.Highlighters
  std::unique_ptr<TSynMultiSyn> preview_multi_;
  QFont sample_font_;
  bool loading_ = false;
  bool changed_ = false;
  bool applied_ = false;
  bool result_changed_ = false;
  QString caption_;
};

// Shows the dialog modally for the request; True when settings were changed by OK or Apply.
bool ShowEditorSettingsDialog(const TEditorSettingsRequest& request, IEditorServices& services, QWidget* parent);

class TSynEditObjects;

// The options dialog's "Editor settings" without an editor of its own: loads the saved
// settings into a hidden editor, shows the dialog on the remembered page and saves the
// settings when they changed (a failed save is reported). True when they changed.
bool EditEditorSettings(TSynEditObjects& objects, IEditorServices& services, QWidget* parent);

}  // namespace brv
