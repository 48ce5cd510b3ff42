#include "dialog_texts.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <Qsci/qsciscintilla.h>

#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include "options_text.h"
#include "ui/options/options_dialog.h"

namespace brv::reference {

namespace {

// A caption as read: without accelerator marks, trailing colons and ellipses.
std::string Clean(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  text = text.simplified();
  while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text.trimmed().toStdString();
}

// The layout that holds item directly (searched from layout down), and its index there.
QLayout* HolderOf(QLayout* layout, QLayoutItem* item, int& index) {
  if (!layout) return nullptr;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* it = layout->itemAt(i);
    if (it == item || (item->widget() && it->widget() == item->widget()) || (item->layout() && it->layout() == item->layout())) {
      index = i;
      return layout;
    }
    if (QLayout* found = HolderOf(it->layout(), item, index)) return found;
  }
  return nullptr;
}

// The text of a label or button, when item is one.
QString TextOf(QLayoutItem* item) {
  QWidget* w = item ? item->widget() : nullptr;
  if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  return {};
}

// The label or button before item in its row, looking out through the layouts that hold it.
QString TextBefore(QLayout* top, QLayoutItem* item) {
  for (int depth = 0; depth < 3 && item; ++depth) {
    int index = -1;
    QLayout* holder = HolderOf(top, item, index);
    if (!holder) return {};
    if (auto* grid = qobject_cast<QGridLayout*>(holder)) {
      int row = 0, col = 0, rows = 0, cols = 0;
      grid->getItemPosition(index, &row, &col, &rows, &cols);
      for (int c = col - 1; c >= 0; --c)
        if (QString t = TextOf(grid->itemAtPosition(row, c)); !t.isEmpty()) return t;
      // A caption above, spanning the column.
      if (row > 0)
        if (QString t = TextOf(grid->itemAtPosition(row - 1, col)); !t.isEmpty()) return t;
    } else if (qobject_cast<QBoxLayout*>(holder)) {
      // The nearest item before it, spacing aside.
      for (int i = index - 1; i >= 0; --i) {
        QLayoutItem* before = holder->itemAt(i);
        if (before->spacerItem()) continue;
        if (QString t = TextOf(before); !t.isEmpty()) return t;
        break;
      }
    }
    item = holder;  // a layout is a layout item too: try the row that holds it
  }
  return {};
}

// The text that names a control: its own, its label's, the one before it in its row, or
// its group's title.
QString NameOf(QWidget* w, const QList<QLabel*>& labels) {
  QWidget* parent = w->parentWidget();
  auto* group = qobject_cast<QGroupBox*>(parent);
  if (qobject_cast<QRadioButton*>(w) && group && !group->title().isEmpty()) return group->title();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  for (QLabel* l : labels)
    if (l->buddy() == w) return l->text();
  if (parent && parent->layout()) {
    QWidgetItem item(w);
    if (QString t = TextBefore(parent->layout(), &item); !t.isEmpty()) return t;
  }
  for (QWidget* p = parent; p; p = p->parentWidget())
    if (auto* g = qobject_cast<QGroupBox*>(p); g && !g->title().isEmpty()) return g->title();
  return {};
}

// The ways a control is changed, each with what the control then shows.
struct Variant {
  std::function<void()> apply;
  QString shows;
};

std::vector<Variant> VariantsOf(QWidget* w) {
  std::vector<Variant> variants;
  if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) return {};
  if (auto* c = qobject_cast<QCheckBox*>(w)) {
    variants.push_back({[c] { c->setChecked(!c->isChecked()); }, {}});
  } else if (auto* g = qobject_cast<QGroupBox*>(w); g && g->isCheckable()) {
    variants.push_back({[g] { g->setChecked(!g->isChecked()); }, {}});
  } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
    if (!r->isChecked()) variants.push_back({[r] { r->setChecked(true); }, r->text()});
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    for (int i = 0; i < combo->count(); ++i)
      if (i != combo->currentIndex()) variants.push_back({[combo, i] { combo->setCurrentIndex(i); }, combo->itemText(i)});
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    variants.push_back({[spin] { spin->setValue(spin->value() == spin->maximum() ? spin->minimum() : spin->value() + 1); }, {}});
  } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
    variants.push_back({[dspin] {
                          dspin->setValue(dspin->value() >= dspin->maximum() ? dspin->minimum()
                                                                             : dspin->value() + dspin->singleStep());
                        },
                        {}});
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    variants.push_back({[edit] { edit->setText(edit->text() + QStringLiteral("x")); }, {}});
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
    variants.push_back({[text] { text->setPlainText(text->toPlainText() + QStringLiteral("x")); }, {}});
  } else if (auto* sci = qobject_cast<QsciScintilla*>(w)) {
    variants.push_back({[sci] { sci->setText(sci->text() + QStringLiteral("x")); }, {}});
  }
  return variants;
}

const std::string* ValueOf(const std::vector<Entry>& entries, const std::string& id) {
  for (const Entry& e : entries)
    if (e.Id() == id) return &e.value;
  return nullptr;
}

}  // namespace

DialogTexts ReadDialogTexts(bool every_box_checked) {
  auto settings = std::make_unique<TSettings>();
  TAggrState params;
  params.Settings = &settings;
  // The mode with every page, the Batch page's included; without an output name the
  // folder controls are live.
  params.ResultInfo = nullptr;
  params.DirectoryMode = true;
  TQuadel dialog(&params, odmItem);
  settings->CurrentOpt().AfterLoad();
  dialog.LoadParams(&params);
  dialog.RunFormShowHandlers();
  TOpt base;
  base.Assign(settings->CurrentOpt());
  base.AfterLoad();
  if (every_box_checked) {
    for (QCheckBox* box : dialog.pcOptions->findChildren<QCheckBox*>()) box->setChecked(true);
    dialog.StorePages(base);
  }
  const auto reset = [&] { dialog.LoadPages(base, nullptr, true, true); };
  const auto written = [&] {
    TOpt opt;
    opt.Assign(base);
    dialog.StorePages(opt);
    return OptionsEntries(opt);
  };
  reset();
  const std::vector<Entry> before = written();
  const QList<QLabel*> labels = dialog.findChildren<QLabel*>();

  DialogTexts texts;
  for (int page = 0; page < dialog.pcOptions->count(); ++page) {
    const std::string page_name = Clean(QString::fromUtf8(PageCaption(page)));
    for (QWidget* w : dialog.pcOptions->widget(page)->findChildren<QWidget*>()) {
      const std::string caption = Clean(NameOf(w, labels));
      std::vector<std::string> reached;
      for (const Variant& v : VariantsOf(w)) {
        {
          const QSignalBlocker quiet(w);
          v.apply();
        }
        std::vector<Entry> after;
        try {
          after = written();
        } catch (const std::exception& e) {
          std::cerr << "options-reference: " << caption << ": " << e.what() << "\n";
          reset();
          continue;
        }
        const std::vector<std::string> changed = ChangedIds(before, after);
        for (const std::string& id : changed) {
          ControlText& control = texts.controls[id];
          if (control.caption.empty() || static_cast<int>(changed.size()) < control.reach) {
            const auto* check = qobject_cast<QCheckBox*>(w);
            const std::string* now = ValueOf(after, id);
            const bool boolean = now && (*now == "True" || *now == "False");
            control = {page_name, caption, check && boolean && (*now == "True") != check->isChecked(),
                       static_cast<int>(changed.size())};
          }
          if (!v.shows.isEmpty())
            if (const std::string* now = ValueOf(after, id)) texts.meanings[id].emplace(*now, Clean(v.shows));
          reached.push_back(id);
        }
        reset();
      }
      // What a list or radio group shows for the value it started from.
      QString shown;
      if (auto* combo = qobject_cast<QComboBox*>(w)) shown = combo->currentText();
      if (qobject_cast<QRadioButton*>(w) && w->parentWidget()) {
        for (auto* sibling : w->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
          if (sibling->isChecked()) shown = sibling->text();
      }
      for (const std::string& id : reached)
        if (const std::string* value = ValueOf(before, id); value && !shown.isEmpty())
          texts.meanings[id].emplace(*value, Clean(shown));
    }
  }
  return texts;
}

void Merge(DialogTexts& texts, const DialogTexts& more) {
  for (const auto& [id, control] : more.controls) texts.controls.emplace(id, control);
  for (const auto& [id, values] : more.meanings)
    for (const auto& [value, shows] : values) texts.meanings[id].emplace(value, shows);
}

}  // namespace brv::reference
