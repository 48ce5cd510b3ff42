/*
 * Translates the visible texts of add-in windows by looking each English caption up under
 * kCaptionKeyPrefix in the message table. TranslateWidget reads each kind of text a widget has and
 * hands it to Apply, which uses Translated to keep the English and the shown text in dynamic
 * properties of the object, so the same widget can be translated again later. ShowWatcher, an
 * application-wide event filter, runs TranslateCaptions on each add-in window as it is shown and
 * once more on the next event-loop turn; RetranslateOpenWindows does it for open windows after a
 * language change.
 */
#include "ui/app/caption_translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

#include "addin/interfaces/desktop_services.h"
#include "services/language_manager.h"
#include "base/messages.h"
#include "ui/common/qt_text.h"

namespace brv {

namespace {

std::optional<QString> Lookup(const QString& english) {
  if (english.isEmpty()) return std::nullopt;
  // The key is the prefix followed by the English text in UTF-8.
  const auto text = msg_translated(std::string(kCaptionKeyPrefix) + english.toStdString());
  if (!text) return std::nullopt;
  return Q(*text);
}

// The text a property should show now. Each translated property remembers its English
// text and what it was given, so that a later language starts from the English again;
// a text the program changed since is taken as the new English.
QString Translated(QObject* object, const QByteArray& tag, const QString& current) {
  // Example: a label built as 'Open' shows its translation T, and both are stored. On the next
  // pass current equals the stored T, so the lookup starts from 'Open' again; had the program set
  // 'Close' meanwhile, 'Close' would become the English.
  const QByteArray english_key = "_brv_en_" + tag;
  const QByteArray shown_key = "_brv_tr_" + tag;
  const QVariant shown = object->property(shown_key.constData());
  const QString english =
      shown.isValid() && shown.toString() == current ? object->property(english_key.constData()).toString() : current;
  const QString result = Lookup(english).value_or(english);
  object->setProperty(english_key.constData(), english);
  object->setProperty(shown_key.constData(), result);
  return result;
}

void Apply(QObject* object, const QByteArray& tag, const QString& current, const std::function<void(const QString&)>& set) {
  // An empty text that was never translated is left alone; one translated before still updates its
  // properties. The setter runs only when the text changes.
  if (current.isEmpty() && !object->property(("_brv_tr_" + tag).constData()).isValid()) return;
  const QString text = Translated(object, tag, current);
  if (text != current) set(text);
}

void TranslateAction(QAction* action) {
  if (action->isSeparator() || action->property(kDataItemsProperty).toBool()) return;
  Apply(action, "text", action->text(), [action](const QString& t) { action->setText(t); });
  // A tool tip equal to the text is handled as empty, so it gets no stored English of its own.
  Apply(action, "tip", action->toolTip() == action->text() ? QString() : action->toolTip(),
        [action](const QString& t) { action->setToolTip(t); });
}

void TranslateWidget(QWidget* w) {
  if (w->isWindow())
    Apply(w, "title", w->windowTitle(), [w](const QString& t) { w->setWindowTitle(t); });
  Apply(w, "tip", w->toolTip(), [w](const QString& t) { w->setToolTip(t); });
  if (auto* label = qobject_cast<QLabel*>(w))
    Apply(w, "text", label->text(), [label](const QString& t) { label->setText(t); });
  if (auto* button = qobject_cast<QAbstractButton*>(w))
    Apply(w, "text", button->text(), [button](const QString& t) { button->setText(t); });
  if (auto* group = qobject_cast<QGroupBox*>(w))
    Apply(w, "text", group->title(), [group](const QString& t) { group->setTitle(t); });
  if (auto* edit = qobject_cast<QLineEdit*>(w))
    Apply(w, "hint", edit->placeholderText(), [edit](const QString& t) { edit->setPlaceholderText(t); });
  // Tabs, list and drop-down items and tree headers are keyed by index, so their stored English
  // belongs to a position, not to an item.
  if (auto* tabs = qobject_cast<QTabBar*>(w))
    for (int i = 0; i < tabs->count(); ++i)
      Apply(w, "tab" + QByteArray::number(i), tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); });
  if (auto* menu = qobject_cast<QMenu*>(w))
    Apply(w, "text", menu->title(), [menu](const QString& t) { menu->setTitle(t); });
  if (auto* list = qobject_cast<QListWidget*>(w); list && !list->property(kDataItemsProperty).toBool())
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      Apply(w, "item" + QByteArray::number(i), item->text(), [item](const QString& t) { item->setText(t); });
    }
  if (auto* combo = qobject_cast<QComboBox*>(w);
      combo && !combo->isEditable() && !combo->property(kDataItemsProperty).toBool())
    for (int i = 0; i < combo->count(); ++i)
      Apply(w, "item" + QByteArray::number(i), combo->itemText(i),
            [combo, i](const QString& t) { combo->setItemText(i, t); });
  if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
    QTreeWidgetItem* header = tree->headerItem();
    for (int i = 0; i < header->columnCount(); ++i)
      Apply(w, "head" + QByteArray::number(i), header->text(i), [header, i](const QString& t) { header->setText(i, t); });
  }
  // A widget marked as data keeps the texts of its actions as well.
  if (!w->property(kDataItemsProperty).toBool())
    for (QAction* action : w->actions()) TranslateAction(action);
}

class ShowWatcher : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      // Only windows are handled here; TranslateCaptions reaches their children itself.
      if (w->isWindow() && IsAddInWindow(w)) {
        TranslateCaptions(w);
        // Windows set some texts in their own show handlers, which run after this.
        QTimer::singleShot(0, w, [window = QPointer<QWidget>(w)] { TranslateCaptions(window); });
      }
    }
    // Returning false lets the show event go on to the window.
    return false;
  }
};

}  // namespace

QString TrCaption(const QString& english) { return Lookup(english).value_or(english); }

void MarkAddInWindow(QWidget* window) {
  if (window) window->setProperty(kAddInWindowProperty, true);
}

void MarkDataItems(QObject* list_or_action) {
  if (list_or_action) list_or_action->setProperty(kDataItemsProperty, true);
}

bool IsAddInWindow(const QWidget* widget) {
  // Walks the parent chain, so any widget inside a marked window, including a child window,
  // counts.
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (w->property(kAddInWindowProperty).toBool()) return true;
  return false;
}

void TranslateCaptions(QWidget* window) {
  if (!window) return;
  TranslateWidget(window);
  // findChildren searches recursively, so every descendant widget is handled, not only direct
  // children.
  for (QWidget* child : window->findChildren<QWidget*>()) TranslateWidget(child);
}

void InstallCaptionTranslator() {
  static QPointer<ShowWatcher> watcher;
  // With no qApp nothing is installed and a later call can still install; the watcher is a child
  // of qApp, and the QPointer clears if it is destroyed.
  if (watcher || !qApp) return;
  watcher = new ShowWatcher(qApp);
  qApp->installEventFilter(watcher);
}

void RetranslateOpenWindows() {
  // Only top-level widgets are checked here; TranslateCaptions reaches their descendants.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (IsAddInWindow(w)) TranslateCaptions(w);
}

}  // namespace brv
