/*
 * Runs the conversion-options dialog TQuadel: building it for a mode, page navigation, loading
 * from and writing back to the caller's TAggrState, choosing, saving and deleting templates, close
 * checks, keys and hover hints. A Loading flag wraps every change made by code, so only user edits
 * reach StateChanged, which sets Modified, redraws the caption and clears the template choice.
 * ShowOptionsDialog fixes the order: construct, LoadParams, run modally, and TakeBack only after
 * an OK result. While shown, an application-wide event filter and a 200 ms timer follow the
 * pointer and show the short part of a hint control's tooltip in a popup.
 */
#include "ui/options/options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "options/options_files.h"
#include "platform/strings.h"
#include "base/messages.h"
#include "ui/app/caption_translator.h"
#include "ui/common/popup_window.h"
#include "ui/common/qt_text.h"
#include "ui/common/ui_messages.h"
#include "ui/options/editors/search_replace_frame.h"
#include "ui/options/editors/template_data_editor.h"
#include "ui/options/option_widgets.h"

namespace brv {

namespace {

// kPages has one entry per OptionsPageIndex value, in enum order, so a page index selects its
// caption and help topic directly.
struct PageInfo {
  const char* caption;
  int help_context;
};
constexpr PageInfo kPages[kOptionsPageCount] = {
    {"General", 2},         {"Images", 9},          {"Meta Tags", 3},       {"CSS", 4},
    {"Advanced", 5},        {"HTML Code", 6},       {"Font attr", 10},      {"Paragraph attr", 11},
    {"List attr", 15},      {"Table attr", 12},     {"Text Boxes", 22},     {"Body && Footer", 13},
    {"HTML Template", 14},  {"XML && Charset && PG", 19}, {"Browsers", 24}, {"Search && Replace", 25},
    {"Batch", 7},
};

// Pages whose attribute boxes carry hints naming the HTML or CSS they control: there the
// toolkit's own tooltips are on.
bool PageShowsTooltips(int page) {
  return page == pgGeneral || page == pgFontAttr || page == pgParagraphAttr || page == pgListAttr ||
         page == pgTableAttr;
}

// Keeps the text before the first '|': "a|b" gives "a", and a hint without '|' is returned whole.
QString ShortHint(const QString& hint) { return hint.section(u'|', 0, 0); }

}  // namespace

// Pages out of range give help context 0 and an empty caption.
int PageHelpContext(int page) { return page >= 0 && page < kOptionsPageCount ? kPages[page].help_context : 0; }
const char* PageCaption(int page) { return page >= 0 && page < kOptionsPageCount ? kPages[page].caption : ""; }

TQuadel::TQuadel(TAggrState* params, int mode, QWidget* owner)
    : BrvDialog(owner, params ? params->Services : nullptr),
      Params(params),
      Mode(mode) {
  // An unknown mode throws std::logic_error before any widget is built.
  if (mode < odmDocument || mode > odmSelection) throw std::logic_error("options dialog: no such mode");
  EnsureUiMessages();
  setObjectName(QStringLiteral("Quadel"));
  SelectionMode = mode == odmSelection;
  // Only the two item modes have a Batch page.
  batch_shown_ = mode == odmItem || mode == odmItems;
  setWindowModality(Qt::ApplicationModal);
  // The buttons and pages used below come from the form built here.
  BuildForm();

  btnConvert->setVisible(mode == odmDocument);
  btnOK->setVisible(mode == odmItem || mode == odmSelection);
  btnOKToAll->setVisible(mode == odmItems);
  // One button shows per mode and is the default: Convert for a document, OK to all for several
  // items, OK for one item or a selection.
  QPushButton* default_button = mode == odmDocument ? btnConvert : mode == odmItems ? btnOKToAll : btnOK;
  default_button->setDefault(true);
  // A hidden Batch row makes PageVisible false, so MoveToPage and VisiblePageCount skip it.
  if (!batch_shown_) npNavigation->setRowHidden(pgBatch, true);
  SetActivePage(pgGeneral);
  // Without params About stays hidden and the editor settings button disabled.
  btnAbout->setVisible(params && params->ShowAbout);
  template_->btnEditorSettings->setEnabled(params && params->ShowEditorSettings);

  hint_popup_ = std::make_unique<TPopupWindow>();
  hint_popup_->HideSelection = true;
  popup_timer_ = new QTimer(this);
  // The pointer is checked for hint controls every 200 ms; showEvent starts the timer and
  // hideEvent stops it.
  popup_timer_->setInterval(200);
  connect(popup_timer_, &QTimer::timeout, this, [this] { PopupCheckAt(QCursor::pos()); });

  WireHandlers();
  UpdateCaption();
}

TQuadel::~TQuadel() {
  // The application-wide filter is removed if hideEvent has not already done so.
  if (hint_filter_installed_) qApp->removeEventFilter(this);
}

// ---- Pages and navigation ----

int TQuadel::ActivePage() const { return pcOptions->currentIndex(); }

bool TQuadel::PageVisible(int page) const {
  return page >= 0 && page < kOptionsPageCount && !npNavigation->isRowHidden(page);
}

int TQuadel::VisiblePageCount() const {
  int n = 0;
  for (int p = 0; p < kOptionsPageCount; ++p) n += PageVisible(p) ? 1 : 0;
  return n;
}

void TQuadel::SetActivePage(int page) {
  if (page < 0 || page >= kOptionsPageCount) return;
  // The old Loading value is put back, so a switch during a load leaves Loading set.
  const bool was_loading = Loading;
  Loading = true;  // a page switch never marks the dialog modified
  {
    // The list row moves with its signals blocked; the stack is switched directly below and
    // pcOptionsChange called by hand.
    const QSignalBlocker block(npNavigation);
    npNavigation->setCurrentRow(page);
  }
  pcOptions->setCurrentIndex(page);
  Loading = was_loading;
  pcOptionsChange();
}

void TQuadel::pcOptionsChange() {
  // A new page closes any hint and lifts the suppression set by Esc or a click, so hints show
  // again.
  HidePopupHint(false);
  HintSuppressed = false;
  // The search-and-replace editor is refreshed each time its page becomes current.
  if (ActivePage() == pgSearchReplace) search_replace_->frmSearchReplaceEditor->Refresh();
}

void TQuadel::MoveToPage(int delta) {
  // With tabs hidden only General is listed, so Ctrl+Tab does nothing.
  if (!TabsShown) return;
  int page = ActivePage();
  for (int step = 0; step < kOptionsPageCount; ++step) {
    // Steps with wraparound past hidden pages: from page 15 forward with Batch hidden, 16 is
    // skipped and 0 is reached. After kOptionsPageCount steps the loop ends on the start page if
    // nothing else is visible.
    page = (page + delta + kOptionsPageCount) % kOptionsPageCount;
    if (PageVisible(page)) break;
  }
  SetActivePage(page);
}

void TQuadel::SetTabsVisible(bool visible, bool initial) {
  // Hiding, and any later showing, goes to General first; the first call that shows tabs keeps the
  // page already chosen.
  if (!initial || !visible) SetActivePage(pgGeneral);
  // General (page 0) is never hidden, and Batch stays hidden in modes without it.
  for (int page = 1; page < kOptionsPageCount; ++page) {
    const bool takes_part = page != pgBatch || batch_shown_;
    if (takes_part) npNavigation->setRowHidden(page, !visible);
  }
  TabsShown = visible;
  // Set on a click while the dialog is open: in the current language.
  btnHideShowTabs->setText(TrCaption(visible ? QStringLiteral("Hide Tabs") : QStringLiteral("Show Tabs")));
  Settings().ShowTabs = visible;
  // The choice is written to the options file at once, except on the first call from LoadParams.
  if (!initial) SaveSettingsNow();
}

void TQuadel::btnHideShowTabsClick() { SetTabsVisible(!TabsShown, false); }

// Help opens on the topic of the page now showing.
void TQuadel::btnHelpClick() { Services().ShowHelp(this, PageHelpContext(ActivePage())); }

void TQuadel::HelpRequested() { btnHelpClick(); }

// ---- Loading and caption ----

void TQuadel::LoadParams(TAggrState* params) {
  Params = params;
  // Loading stays set while pages, rules and template box are filled, so nothing here marks the
  // dialog modified.
  Loading = true;
  TOpt& opt = CurrentOpt();
  TfmSearchReplace* rules = search_replace_->frmSearchReplaceEditor;
  // The rules editor reports its own edits through StateChanged, with itself as sender.
  rules->Initialize(opt.ReplacementRules, [this, rules] { StateChanged(rules); });
  opt.AfterLoad();
  LoadPages(opt, ResultInfo(), params->DirectoryMode, true);
  // With TemplateIndex at -1, a template found under opt.TemplateName counts as newly chosen, so
  // cbxTemplateChange loads its options into the pages; Loading keeps that from counting as a
  // change.
  TemplateIndex = -1;
  FillTemplateBox(opt.TemplateName, true);
  Loading = false;
  Modified = false;
  OutputNameEdited = false;
  UpdateCaption();
  const int last = batch_shown_ ? kOptionsPageCount - 1 : kOptionsPageCount - 2;
  // The saved page is clamped to the pages that exist: without Batch, a saved 16 becomes 15.
  SetActivePage(std::clamp<int>(params->LastPage, 0, last));
  // initial=true keeps the page just chosen and skips saving the settings.
  SetTabsVisible(Settings().ShowTabs, true);
  Loading = true;
  // The command type goes back to its first entry without a change mark; its handler then runs
  // once by hand with Loading off.
  advanced_->cbxCommandType->setCurrentIndex(0);
  Loading = false;
  advanced_->cbxCommandTypeChange();
}

QString TQuadel::Caption() const {
  // Set again on every change while the dialog is open: in the current language.
  QString caption = TrCaption(QStringLiteral("Brenvolta - Conversion Options"));
  if (SelectionMode) caption += TrCaption(QStringLiteral(" (for selection)"));
  // " *" says that the options were changed. A caller without an output name of its own
  // (several items) always has it; the selection's options only when changed.
  if (Modified || (!HasResultInfoVariable() && !SelectionMode)) caption += QStringLiteral(" *");
  return caption;
}

void TQuadel::UpdateCaption() { setWindowTitle(Caption()); }

void TQuadel::StateChanged(QObject* sender) {
  // Changes made while a change is handled, or during any load, are not counted again.
  if (Loading) return;
  Loading = true;
  Modified = true;
  UpdateCaption();
  // Any manual change detaches the options from the template they came from.
  if (sender != general_->cbxTemplate) {
    {
      // The template box is cleared with its signals blocked, then cbxTemplateChange runs by hand:
      // it disables Delete and clears the description, and as Loading is set it marks nothing
      // again.
      const QSignalBlocker block(general_->cbxTemplate);
      general_->cbxTemplate->setCurrentIndex(-1);
    }
    cbxTemplateChange();
  }
  Loading = false;
}

void TQuadel::showEvent(QShowEvent* event) {
  // The captions are in the user's language by now, and may be longer than the English.
  FitToPages();
  // Placed once the size is known, before the window appears: the toolkit centres the size
  // it had before, on whichever window happened to be active.
  if (!Placed) {
    // Activating the layout settles the size, so the centring uses the real width and height.
    if (layout()) layout()->activate();
    PlaceOnScreen();
    // Placed only on the first showing; later showings keep where the dialog was.
    Placed = true;
  }
  BrvDialog::showEvent(event);
  // Runs after the base show handling, each time the dialog appears, so the controls that depend
  // on others follow the loaded values.
  RunFormShowHandlers();
  if (!hint_filter_installed_) {
    // On the application, so tooltip and click events of every child reach eventFilter; hideEvent
    // removes it.
    qApp->installEventFilter(this);
    hint_filter_installed_ = true;
  }
  popup_timer_->start();
}

void TQuadel::RunFormShowHandlers() {
  // Every handler runs with Loading set, so none counts as a user edit; Modified is then cleared.
  Loading = true;
  search_replace_->frmSearchReplaceEditor->Refresh();
  cgbSaveImagesClick();
  advanced_->cbxCommandType->setCurrentIndex(0);
  advanced_->cbxCommandTypeChange();
  body_->BodyColorRules();
  cbSplitDocClick();
  cbxImageFormatChange();
  advanced_->cbOptimizeForBrowserClick();
  advanced_->cbReplaceDocExtClick();
  css_->cbIncludeCSSClick();
  css_->cbIncludeCSSLinkClick();
  batch_->cbIncludeSubfoldersClick();
  cbOverwriteWithoutPromptingClick();
  if (!Params->ReplaceMetaTags)
    meta_tags_->lbMetaTagMarks->setText(tr("To &Remember entered values, use mark on the right"));
  Modified = false;
  UpdateCaption();
  OutputNameEdited = false;
  images_->OnAltValueChange();
  images_->cbxAltValue2Change();
  // Applied after the handlers above, so the limited controls stay off whatever those handlers
  // set.
  if (SelectionMode) ApplySelectionRestrictions();
  Loading = false;
  // With EncodingReplaced set the dialog is marked modified even though no control was edited.
  if (EncodingReplaced) {
    Modified = true;
    UpdateCaption();
  }
}

void TQuadel::PlaceOnScreen() {
  QScreen* screen = nullptr;
  // The owner's screen comes first, then the one under the pointer, then the primary; with none
  // the dialog is not moved.
  if (QWidget* owner = parentWidget()) screen = owner->window()->screen();
  if (!screen) screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // Centred, then pushed right or down to keep the top-left corner in the area: a dialog 1000 high
  // on an 800-high area with top 0 gets y 0, not -100.
  QPoint at = area.center() - QPoint(width() / 2, height() / 2);
  at.setX(std::max(area.left(), at.x()));
  at.setY(std::max(area.top(), at.y()));
  move(at);
}

void TQuadel::hideEvent(QHideEvent* event) {
  // Timer, popup and filter all stop while hidden; showEvent starts them again.
  popup_timer_->stop();
  HidePopupHint(false);
  if (hint_filter_installed_) {
    qApp->removeEventFilter(this);
    hint_filter_installed_ = false;
  }
  BrvDialog::hideEvent(event);
}

void TQuadel::ApplySelectionRestrictions() {
  // Unchecked and disabled, so the user cannot turn the option back on for a selection.
  auto off = [](QAbstractButton* box) {
    box->setChecked(false);
    box->setEnabled(false);
  };
  GeneralPage& g = *general_;
  off(g.cbSplitDoc);
  g.cbSplittingLevel->setEnabled(false);
  g.cbSaveAllImages->setCheckState(Qt::Unchecked);
  g.cbSaveAllImages->setEnabled(false);
  images_->cgbSaveImages->setChecked(false);
  images_->cgbSaveImages->setEnabled(false);
  // Run by hand so the image controls follow the unchecked group box.
  cgbSaveImagesClick();
  css_->rgStylesheetLocation->SetItemIndex(0);
  css_->rgStylesheetLocation->setEnabled(false);
  off(css_->cbIncludeCSSLink);
  for (QCheckBox* box : g.cbBrowse_) off(box);
  g.edSaveResultTo->setEnabled(false);
  // An edit's text is not a caption the translator reaches: set in the user's language.
  g.edSaveResultTo->setText(TrCaption(QStringLiteral("(Clipboard)")));
  g.cbBrowse->setEnabled(false);
  off(text_boxes_->cbConvertTextBoxes);
  off(text_boxes_->cbConvertHeaderFooter);
  off(g.cbOverwriteWithoutPrompting);
  AdvancedPage& a = *advanced_;
  off(a.cbDeleteWastedBookmarks);
  off(a.cbDeleteBrokenHyperlinks);
  // Tracked changes are neither accepted nor rejected in a selection: both boxes go blank
  // and stop answering each other.
  a.cbAcceptTrackedChanges->disconnect(this);
  // disconnect(this) drops every connection from each box to the dialog, so unchecking them below
  // runs none of the dialog's handlers.
  a.cbRejectTrackedChanges->disconnect(this);
  off(a.cbAcceptTrackedChanges);
  off(a.cbRejectTrackedChanges);
  off(a.cbExecCommand);
}

void TQuadel::AddPopupHint(QWidget* control) {
  // A control already listed is not added a second time.
  if (std::find(popup_hint_controls_.begin(), popup_hint_controls_.end(), control) == popup_hint_controls_.end())
    popup_hint_controls_.push_back(control);
}

// ---- Transfer ----

void TQuadel::LoadPages(TOpt& opt, TResultInfo* result_info, bool directory_mode, bool first_load) {
  const PageLoad load{result_info, directory_mode, first_load};
  // Each page loads its own part, in pages_ order; the cross-page handlers below then run so
  // dependent controls match.
  for (OptionsPage* page : pages_) page->Load(opt, load);
  // The output format and encoding, shown on two pages.
  xml_->cbxOutputFormat2->setCurrentIndex(general_->cbxOutputFormat->currentIndex());
  SelectOutputEncoding(opt.OutputEncoding);
  template_->cbSkipHeadClick();
  cbxOutputFormatChange();
  cbxOutputEncodingChange(false);
}

void TQuadel::StorePages(TOpt& opt) {
  for (OptionsPage* page : pages_) page->Store(opt);
  // The encoding is stored by the dialog, after every page has stored its part.
  opt.OutputEncoding = OutputEncodingToStore();
}

// ---- Templates ----

void TQuadel::FillTemplateBox(const std::u16string& select_name, bool fire_change) {
  {
    // Filled with signals blocked, so the change handler runs at most once, and only when
    // fire_change.
    const QSignalBlocker block(general_->cbxTemplate);
    FillTemplateComboBox(Settings(), general_->cbxTemplate, select_name);
  }
  if (fire_change) cbxTemplateChange();
}

void TQuadel::cbxTemplateChange() {
  const bool was_loading = Loading;
  Loading = true;
  GeneralPage& g = *general_;
  const int index = g.cbxTemplate->currentIndex();
  // An index of -1 or past the template list means no template: Delete is disabled and the
  // description cleared.
  if (index < 0 || static_cast<size_t>(index) >= Settings().Templates().Count()) {
    g.btnDeleteThisTemplate->setEnabled(false);
    g.lbTemplateDescription->clear();
  } else {
    TOptTemplate& tmpl = Settings().Template(static_cast<size_t>(index));
    // Built-in templates cannot be deleted.
    g.btnDeleteThisTemplate->setEnabled(!tmpl.BuiltIn());
    g.lbTemplateDescription->setText(Q(tmpl.Description));
    // Pages reload only when a different template is chosen.
    if (index != TemplateIndex) {
      // A dynamic_cast to a reference throws std::bad_cast if the template's options are not a
      // TOpt.
      auto& opt = dynamic_cast<TOpt&>(tmpl.Opt());
      opt.AfterLoad();
      LoadPages(opt, ResultInfo(), Params->DirectoryMode, false);
    }
  }
  // A template's options may turn controls on, so selection limits are applied again.
  if (SelectionMode) ApplySelectionRestrictions();
  Loading = was_loading;
  if (!was_loading && index != TemplateIndex) {
    // The template box is passed as sender, so StateChanged marks the change but keeps this choice
    // instead of clearing it.
    StateChanged(g.cbxTemplate);
    Loading = true;
    advanced_->cbxCommandType->setCurrentIndex(0);
    Loading = was_loading;
    advanced_->cbxCommandTypeChange();
  }
  // Recorded last, because the comparisons above need the previous value.
  TemplateIndex = index;
}

void TQuadel::SaveSettingsNow() {
  try {
    LoadSaveMainSettings(Settings(), msmSave, TOpt::StaticClassInfo(), true, false, kOptionsSection,
                         kOptionsFileName);
  } catch (const std::exception& e) {
    // A save failure is only reported, naming the options file and the exception text; the dialog
    // stays open.
    ShowErrorMessage(Services(), this,
                     Q(msg_fmt("sErrorSavingOptions", {DataFolderFile(kOptionsFileName) + u":\r\n  " + from_utf8(e.what())})));
  }
}

void TQuadel::btnSaveCurrentSettingsAsClick() {
  int index = TemplateIndex;
  std::u16string name;
  std::u16string description;
  // Starts from the current template; a false result ends here with nothing stored.
  if (!EditTemplateData(Services(), this, Settings(), index, name, description)) return;
  // The fragment being edited is stored first, so StorePages takes the latest text.
  template_->StoreTemplateFragment();
  // StorePages fills the template's options through this callback.
  index = StoreTemplate(Settings(), index, name, description, [this](TOpt& opt) { StorePages(opt); });
  SaveSettingsNow();
  // The box is refilled with the saved template selected, and its change handler runs.
  FillTemplateBox(name, true);
}

void TQuadel::btnDeleteThisTemplateClick() {
  const int index = general_->cbxTemplate->currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= Settings().Templates().Count()) return;
  const std::u16string name = Settings().Template(static_cast<size_t>(index)).Opt().TemplateName;
  const int answer = Services().MessageBox(this, Q(msg_fmt("sDeleteTemplateConfirm", {name})), AppTitle(),
                                           kMbYesNoCancel | kMbIconQuestion);
  // Only Yes deletes; No and Cancel keep the template.
  if (answer != kIdYes) return;
  RemoveTemplate(Settings(), index);
  SaveSettingsNow();
  FillTemplateBox(u"", true);
}

// ---- Closing and write-back ----

bool TQuadel::ValidateReplaceRules() {
  // Only the first invalid rule is reported; No is the default button, so Enter keeps the dialog
  // open.
  const std::optional<RuleError> error = FirstInvalidRule(search_replace_->frmSearchReplaceEditor->Rules());
  if (!error) return true;
  const QString text = Q(error->message) + u'\n' + Q(msg("sProceedAnywayForAll"));
  return Services().MessageBox(this, text, AppTitle(), kMbYesNo | kMbIconError | kMbDefButton2) == kIdYes;
}

bool TQuadel::CanClose(int) {
  // Stored before the checks, so the fragment is kept even when closing is refused.
  template_->StoreTemplateFragment();
  if (!ValidateReplaceRules()) {
    // The rules page is shown and its list focused; false keeps the dialog open.
    SetActivePage(pgSearchReplace);
    search_replace_->frmSearchReplaceEditor->FocusList();
    return false;
  }
  const TResultInfo* ri = ResultInfo();
  QLineEdit* output_name = general_->edSaveResultTo;
  // The output name is checked only for a single-file target outside selection mode.
  if (!SelectionMode && ri && !ri->IsFolder && !OutputFileNameAcceptable(U(output_name->text()))) {
    ShowErrorMessage(Services(), this, Q(msg("sEnterOutputFileName")));
    SetActivePage(pgGeneral);
    output_name->setFocus();
    return false;
  }
  return true;
}

void TQuadel::TakeBack() {
  template_->StoreTemplateFragment();
  // Modified, the output name and the page go back even when no option changed.
  Params->Modified = Modified;
  if (!SelectionMode) {
    if (TResultInfo* ri = ResultInfo())
      ri->SetResultFileName(TakeBackOutputName(U(general_->edSaveResultTo->text()), ri->IsFolder));
    Params->OutputNameEdited = OutputNameEdited;
  }
  // Remembered for the next opening, where LoadParams clamps it.
  Params->LastPage = ActivePage();
  // Without a change the caller's options are left untouched.
  if (!Modified) return;
  TOpt& opt = CurrentOpt();
  StorePages(opt);
  const int index = general_->cbxTemplate->currentIndex();
  // The template name follows the box; with no template selected it is cleared.
  opt.TemplateName = index >= 0 && static_cast<size_t>(index) < Settings().Templates().Count()
                         ? Settings().Template(static_cast<size_t>(index)).Opt().TemplateName
                         : std::u16string();
}

// ---- Keys ----

void TQuadel::keyPressEvent(QKeyEvent* event) {
  // Only these four modifiers count; other flags such as the keypad flag are ignored.
  const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
  if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
    // Esc first closes a visible hint and suppresses further hints until the pointer leaves all
    // hint controls; the next Esc rejects the dialog.
    if (hint_popup_->IsPopupVisible()) {
      HidePopupHint(true);
    } else {
      reject();
    }
    event->accept();
    return;
  }
  // Ctrl+Alt+D or Ctrl+Alt+L runs the debug-log callback when one is set; the key is consumed
  // either way.
  if ((event->key() == Qt::Key_D || event->key() == Qt::Key_L) && mods == (Qt::ControlModifier | Qt::AltModifier)) {
    if (Params->ShowDebugLogSettings) Params->ShowDebugLogSettings(this);
    event->accept();
    return;
  }
  BrvDialog::keyPressEvent(event);
}

// ---- Hint popups ----

void TQuadel::HidePopupHint(bool suppress) {
  if (hint_popup_ && hint_popup_->IsPopupVisible()) hint_popup_->HidePopup();
  // Suppression holds until PopupCheckAt finds the pointer over no hint control.
  if (suppress) HintSuppressed = true;
}

void TQuadel::PopupCheckAt(const QPoint& global) {
  if (!isVisible()) return;
  QWidget* page = pcOptions->currentWidget();
  QWidget* hit = nullptr;
  for (QWidget* control : popup_hint_controls_) {
    // Hidden controls, controls without a tooltip and controls on other pages are skipped; the
    // first control under the pointer wins.
    if (!control->isVisible() || control->toolTip().isEmpty() || !page->isAncestorOf(control)) continue;
    if (!control->rect().contains(control->mapFromGlobal(global))) continue;
    hit = control;
    break;
  }
  if (!hit) {
    // Off every hint control the popup closes and suppression ends.
    HidePopupHint(false);
    HintSuppressed = false;
    return;
  }
  if (HintSuppressed) return;
  // Shown at the pointer with only the text before '|'.
  hint_popup_->Popup(global.x(), global.y(), ShortHint(hit->toolTip()));
}

bool TQuadel::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // Events of widgets outside this dialog pass on unchanged.
  if (!widget || !isAncestorOf(widget)) return BrvDialog::eventFilter(watched, event);
  if (event->type() == QEvent::ToolTip) {
    // The toolkit's tooltips only where the page wants them; the controls with popup hints
    // never (they show theirs through the popup, disabled or not).
    for (QWidget* control : popup_hint_controls_)
      if (control == widget || control->isAncestorOf(widget)) return true;
    // Swallowed on pages that PageShowsTooltips leaves out, passed on the pages it lists.
    return !PageShowsTooltips(ActivePage());
  }
  // A click anywhere in the dialog closes a visible hint and suppresses it; the click itself still
  // passes on.
  if (event->type() == QEvent::MouseButtonPress && hint_popup_->IsPopupVisible()) HidePopupHint(true);
  return BrvDialog::eventFilter(watched, event);
}

// ---- Entry ----

bool ShowOptionsDialog(TAggrState* params, int mode) {
  if (mode < odmDocument || mode > odmSelection) throw std::logic_error("options dialog: no such mode");
  // A bad mode or missing settings throw before any window is made.
  if (!params || !params->Settings || !*params->Settings) throw std::logic_error("options dialog: no settings");
  // The owner is the active window, or none.
  TQuadel dialog(params, mode, QApplication::activeWindow());
  (*params->Settings)->CurrentOpt().AfterLoad();
  dialog.LoadParams(params);
  // Any result other than mrOk leaves the caller's options untouched and returns false.
  if (ServicesOr(params->Services).RunModal(dialog) != mrOk) return false;
  dialog.TakeBack();
  return true;
}

}  // namespace brv
