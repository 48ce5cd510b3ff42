#pragma once
// The options that a control shows as they are: one row each, naming the control and the
// option field. A page loads its table into its controls and stores it back; what is not a
// plain binding (lists, two controls for one value, special conversions) stays as code in
// the page.
//
//   bindings_ = {
//       BindCheck(cbRenameParts, BRV_OPTION(RenameParts)),
//       BindCheck(cbNoGenerator, BRV_OPTION(InsertGenMeta), kNegated),
//       BindIndex(cbxOutputFormat, BRV_OPTION(OutputFormat)),
//       BindSpin(seScaling, BRV_OPTION(ScalingValue)),
//       BindText(edImagesFolder, BRV_OPTION(ImagesFolder)),
//   };
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "ui/common/qt_text.h"
#include "ui/options/option_convert.h"
#include "ui/options/option_widgets.h"

namespace brv {

// The option field a row reads and writes.
#define BRV_OPTION(expr) [](TOpt& o) -> auto& { return o.expr; }

// A box that shows the negation of its option.
inline constexpr bool kNegated = true;

struct OptionBinding {
  std::function<void(TOpt&)> load;
  std::function<void(TOpt&)> store;
};

class BindingTable {
 public:
  BindingTable() = default;
  BindingTable(std::initializer_list<OptionBinding> rows) : rows_(rows) {}
  void Load(TOpt& opt) const {
    for (const OptionBinding& row : rows_) row.load(opt);
  }
  void Store(TOpt& opt) const {
    for (const OptionBinding& row : rows_) row.store(opt);
  }

 private:
  std::vector<OptionBinding> rows_;
};

// A check box or radio button for a boolean option.
template <class Field>
OptionBinding BindCheck(QAbstractButton* box, Field field, bool negate = false) {
  return {[=](TOpt& o) { box->setChecked(field(o) != negate); },
          [=](TOpt& o) { field(o) = box->isChecked() != negate; }};
}

// A checkable group box for a boolean option.
template <class Field>
OptionBinding BindCheck(QGroupBox* group, Field field, bool negate = false) {
  return {[=](TOpt& o) { group->setChecked(field(o) != negate); },
          [=](TOpt& o) { field(o) = group->isChecked() != negate; }};
}

// A list whose item index is the option's value (an enumeration or a number); a value
// beyond the list shows its last item, no item stores the first value.
template <class Field>
OptionBinding BindIndex(QComboBox* list, Field field) {
  using Value = std::remove_reference_t<decltype(field(std::declval<TOpt&>()))>;
  return {[=](TOpt& o) { list->setCurrentIndex(ClampIndex(static_cast<int64_t>(field(o)), list->count())); },
          [=](TOpt& o) { field(o) = static_cast<Value>(std::max(0, list->currentIndex())); }};
}

// A list whose items stand for values through a conversion both ways.
template <class Field, class ToItem, class FromItem>
OptionBinding BindIndex(QComboBox* list, Field field, ToItem to_item, FromItem from_item) {
  return {[=](TOpt& o) { list->setCurrentIndex(to_item(field(o))); },
          [=](TOpt& o) { field(o) = from_item(std::max(0, list->currentIndex())); }};
}

// A group of radio buttons whose index is the option's value; none chosen stores the first.
template <class Field>
OptionBinding BindIndex(RadioGroup* group, Field field) {
  using Value = std::remove_reference_t<decltype(field(std::declval<TOpt&>()))>;
  return {[=](TOpt& o) { group->SetItemIndex(static_cast<int>(field(o))); },
          [=](TOpt& o) { field(o) = static_cast<Value>(std::max(0, group->ItemIndex())); }};
}

// A spin edit for a number. Untouched, it gives back the value it was loaded with, even one
// outside its range (LoadSpin).
template <class Field>
OptionBinding BindSpin(QSpinBox* spin, Field field) {
  auto loaded = std::make_shared<std::optional<SpinValue>>();
  return {[=](TOpt& o) {
            const SpinValue v = LoadSpin(field(o), spin->minimum(), spin->maximum());
            spin->setValue(v.shown);
            *loaded = v;
          },
          [=](TOpt& o) { field(o) = *loaded ? StoreSpin(**loaded, spin->value()) : spin->value(); }};
}

// A line edit for a text.
template <class Field>
OptionBinding BindText(QLineEdit* edit, Field field) {
  return {[=](TOpt& o) { edit->setText(Q(field(o))); }, [=](TOpt& o) { field(o) = U(edit->text()); }};
}

// A colour list for a Word colour value.
template <class Field>
OptionBinding BindColor(ColorBox* box, Field field) {
  return {[=](TOpt& o) { box->SetValue(field(o)); }, [=](TOpt& o) { field(o) = box->Value(); }};
}

}  // namespace brv
