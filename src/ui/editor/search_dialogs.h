#pragma once
// The source editor's three small modal dialogs: find/replace over the shared search
// settings, go to a line (and column), and the choice of an encoding. Each dialog's
// load, check and store run without showing it, so tests drive them directly; the entry
// functions create one, run it modally and free it.
#include <QDialog>
#include <cstdint>

#include "options/search_replace_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace brv {

class IEditorServices;

class TfmSearchReplaceDlg : public QDialog {
  Q_OBJECT
 public:
  // Page: 0 Find, 1 Replace (the page used last); ReadOnly hides the Replace page.
  TfmSearchReplaceDlg(TSearchReplaceSettings& settings, int page, bool read_only, IEditorServices& services,
                      QWidget* parent = nullptr);
  // OK and Replace All are refused while the active page's search text is empty;
  // otherwise the active page goes back into the settings.
  void done(int result) override;
  // The page the settings should remember (valid after OK or Replace All).
  int UsedPage() const { return used_page_; }

  QTabWidget* pcSearchReplace;
  QComboBox *cbxSearchText, *cbxReplaceSearchText, *cbxReplaceText;
  QCheckBox *cbSearchCaseSensitive, *cbSearchWholeWords, *cbSearchRegularExpressions;
  QRadioButton *rbSearchForward, *rbSearchBackward, *rbSearchGlobal, *rbSearchSelectedText, *rbSearchFromCursor,
      *rbSearchEntireScope;
  QCheckBox *cbReplaceCaseSensitive, *cbReplaceWholeWords, *cbReplaceRegularExpressions, *cbPromptOnReplace;
  QRadioButton *rbReplaceForward, *rbReplaceBackward, *rbReplaceGlobal, *rbReplaceSelectedText,
      *rbReplaceFromCursor, *rbReplaceEntireScope;
  QPushButton *btnOK, *btnCancel, *btnHelp, *btnReplaceAll;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Load(bool read_only);
  void Store(bool replace_all);
  void PageChanged();

  TSearchReplaceSettings& settings_;
  IEditorServices& services_;
  int used_page_ = 0;
};

class TfmGoToLineNumber : public QDialog {
  Q_OBJECT
 public:
  // BaseLine: 0 when the gutter counts from zero, else 1; LineCount: the editor's lines.
  TfmGoToLineNumber(TLineNumberSettings& settings, int base_line, int line_count, IEditorServices& services,
                    QWidget* parent = nullptr);
  // OK is refused (with its message) until the text names a line in range.
  void done(int result) override;

  QComboBox* cbxNewLineNumber;

 private:
  TLineNumberSettings& settings_;
  IEditorServices& services_;
  int base_line_;
  int line_count_;
};

class TfmEncodingSelection : public QDialog {
  Q_OBJECT
 public:
  TfmEncodingSelection(std::uint32_t encoding, IEditorServices& services, QWidget* parent = nullptr);
  // The chosen value (0 when nothing is selected).
  std::uint32_t Selected() const;

  QComboBox* cbxOutputEncoding;
  QLabel* stOutputEncoding;

 private:
  void UpdateName();
};

// Entry functions: the modal result / whether OK closed the dialog.
int ShowSearchReplaceDialog(TSearchReplaceSettings& settings, int& page, bool read_only, IEditorServices& services,
                            QWidget* parent);
bool ShowGoToLineDialog(TLineNumberSettings& settings, int base_line, int line_count, IEditorServices& services,
                        QWidget* parent);
bool SelectEncoding(std::uint32_t& encoding, IEditorServices& services, QWidget* parent);

}  // namespace brv
