#pragma once
// The conversion-options dialog: one TOpt on seventeen pages, conversion templates chosen,
// saved and deleted, and the edited values written back into the caller's options only
// when the user confirms and something was changed.
//
// Life of one call of ShowOptionsDialog: the dialog is made for a mode (which of "Convert",
// "OK" and "OK to all" shows, whether the Batch page exists), LoadParams has every page load
// the current options (LoadPages) and selects the template the options came from, the
// dialog runs modally through the services, and after OK TakeBack stores the output name
// and the page and, when anything changed, has every page store its controls into the
// options (StorePages). Every change of a control while not Loading marks the dialog
// modified (" *" in the caption) and detaches it from its template. Each page is a class of
// its own (options_pages.h) that builds its widgets, loads and stores its options and keeps
// the rules between its controls; the dialog lists the pages and keeps the rules that join
// two pages (options_handlers.cpp).
#include <QDialog>
#include <QPointer>
#include <array>
#include <memory>
#include <vector>

#include "ui/common/brv_dialog.h"
#include "ui/options/agg_state.h"
#include "ui/options/option_convert.h"
#include "ui/options/options_pages.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QsciScintilla;

namespace brv {

class TPopupWindow;

// Pages, in the order of the navigation pane.
enum OptionsPageIndex : int {
  pgGeneral, pgImages, pgMetaTags, pgCSS, pgAdvanced, pgHTMLCode, pgFontAttr, pgParagraphAttr,
  pgListAttr, pgTableAttr, pgTextBoxes, pgBody, pgTemplate, pgXML, pgBrowsers, pgSearchReplace,
  pgBatch, kOptionsPageCount
};

// Help topics of the pages, in page order.
int PageHelpContext(int page);
// Page captions as the navigation pane shows them ("Body && Footer": "&&" is one "&").
const char* PageCaption(int page);

class TQuadel : public BrvDialog {
  Q_OBJECT
 public:
  TQuadel(TAggrState* params, int mode, QWidget* owner = nullptr);
  ~TQuadel() override;

  // ---- Life cycle (the entry calls these in order) ----
  void LoadParams(TAggrState* params);
  void TakeBack();

  // ---- Transfer: every page loads and stores its own options ----
  void LoadPages(TOpt& opt, TResultInfo* result_info, bool directory_mode, bool first_load);
  void StorePages(TOpt& opt);

  // ---- State ----
  TAggrState* Params = nullptr;
  int Mode = 0;
  bool SelectionMode = false;
  bool Loading = false;
  bool Modified = false;
  bool OutputNameEdited = false;
  int TemplateIndex = -1;
  bool TabsShown = true;
  bool HintSuppressed = false;
  bool EncodingReplaced = false;
  bool Placed = false;

  TSettings& Settings() const { return **Params->Settings; }
  TOpt& CurrentOpt() const { return Settings().CurrentOpt(); }
  TResultInfo* ResultInfo() const { return Params && Params->ResultInfo ? *Params->ResultInfo : nullptr; }
  bool HasResultInfoVariable() const { return Params && Params->ResultInfo; }
  int ActivePage() const;
  void SetActivePage(int page);
  bool PageVisible(int page) const;
  bool BatchPageShown() const { return batch_shown_; }
  int VisiblePageCount() const;
  QString Caption() const;
  // The size the largest page asks for.
  QSize LargestPageHint() const;
  // Sizes the page list and the page area to their captions (again once translated).
  void FitToPages();
  // Centres the dialog on the screen of its owner (else the one the pointer is on), at the
  // size it shows with: the same place at every opening.
  void PlaceOnScreen();

  // ---- Form and handlers (options_dialog.cpp) ----
  void StateChanged(QObject* sender = nullptr);
  void cbxTemplateChange();
  void btnSaveCurrentSettingsAsClick();
  void btnDeleteThisTemplateClick();
  void SetTabsVisible(bool visible, bool initial);
  void btnHideShowTabsClick();
  void btnHelpClick();
  void ApplySelectionRestrictions();
  void MoveToPage(int delta);  // Ctrl+Tab, Ctrl+Shift+Tab

  // ---- Rules between pages (options_handlers.cpp) ----
  void cgbSaveImagesClick();
  void cbSaveAllImagesClick(bool by_user);
  void cbSplitDocClick();
  void cbxImageFormatChange();
  void cbxImageFormat1Change();
  void SyncImageFormats(QComboBox* from, QComboBox* to);  // the two format boxes show one format
  void cbOverwriteWithoutPromptingClick();
  void cbxOutputFormatChange();
  void cbxOutputFormat2Change();
  void cbMakeHTMLCompatibleClick();
  void cbMakeCodeHTMLCompatibleClick();
  void cbxOutputEncodingChange(bool from_general);
  void SelectOutputEncoding(uint32_t stored);
  uint32_t OutputEncodingToStore() const;
  void RunFormShowHandlers();

  // ---- Hint popups ----
  void PopupCheckAt(const QPoint& global);
  void HidePopupHint(bool suppress);
  TPopupWindow* HintPopup() const { return hint_popup_.get(); }

  // ---- Pages (options_pages.h), in the order of the navigation pane ----
  QListWidget* npNavigation = nullptr;
  QStackedWidget* pcOptions = nullptr;
  QPushButton* btnConvert = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnOKToAll = nullptr;
  QPushButton* btnAbout = nullptr;
  QPushButton* btnHideShowTabs = nullptr;
  QPushButton* btnHelp = nullptr;

  GeneralPage& General() const { return *general_; }
  ImagesPage& Images() const { return *images_; }
  MetaTagsPage& MetaTags() const { return *meta_tags_; }
  CssPage& Css() const { return *css_; }
  AdvancedPage& Advanced() const { return *advanced_; }
  HtmlCodePage& HtmlCode() const { return *html_code_; }
  FontAttrPage& FontAttr() const { return *font_attr_; }
  ParagraphAttrPage& ParagraphAttr() const { return *paragraph_attr_; }
  ListAttrPage& ListAttr() const { return *list_attr_; }
  TableAttrPage& TableAttr() const { return *table_attr_; }
  TextBoxesPage& TextBoxes() const { return *text_boxes_; }
  BodyPage& Body() const { return *body_; }
  TemplatePage& Template() const { return *template_; }
  XmlPage& Xml() const { return *xml_; }
  BrowsersPage& Browsers() const { return *browsers_; }
  SearchReplacePage& SearchReplace() const { return *search_replace_; }
  BatchPage& Batch() const { return *batch_; }

  // A control whose hint shows in the dialog's popup instead of a tooltip (once).
  void AddPopupHint(QWidget* control);

 protected:
  bool CanClose(int result) override;
  void HelpRequested() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Building (options_pages.cpp).
  void BuildForm();
  void WireHandlers();

  void FillTemplateBox(const std::u16string& select_name, bool fire_change);
  void SaveSettingsNow();
  bool ValidateReplaceRules();
  void UpdateCaption();
  void pcOptionsChange();

  std::unique_ptr<GeneralPage> general_;
  std::unique_ptr<ImagesPage> images_;
  std::unique_ptr<MetaTagsPage> meta_tags_;
  std::unique_ptr<CssPage> css_;
  std::unique_ptr<AdvancedPage> advanced_;
  std::unique_ptr<HtmlCodePage> html_code_;
  std::unique_ptr<FontAttrPage> font_attr_;
  std::unique_ptr<ParagraphAttrPage> paragraph_attr_;
  std::unique_ptr<ListAttrPage> list_attr_;
  std::unique_ptr<TableAttrPage> table_attr_;
  std::unique_ptr<TextBoxesPage> text_boxes_;
  std::unique_ptr<BodyPage> body_;
  std::unique_ptr<TemplatePage> template_;
  std::unique_ptr<XmlPage> xml_;
  std::unique_ptr<BrowsersPage> browsers_;
  std::unique_ptr<SearchReplacePage> search_replace_;
  std::unique_ptr<BatchPage> batch_;
  std::array<OptionsPage*, kOptionsPageCount> pages_{};

  std::unique_ptr<TPopupWindow> hint_popup_;
  QTimer* popup_timer_ = nullptr;
  std::vector<QWidget*> popup_hint_controls_;
  bool batch_shown_ = false;
  bool hint_filter_installed_ = false;
  uint32_t loaded_encoding_ = 0;  // the stored value, to keep 0 (system code page) when untouched
  // Re-entry guards of the handlers that call each other.
  bool in_save_images_ = false;
  bool in_save_all_images_ = false;
  bool in_image_format_ = false;
  bool in_output_format_ = false;
  bool in_html_compatible_ = false;
  bool in_encoding_ = false;
};

}  // namespace brv
