/*
 * Lists and reads form fields inside a range. FormFields rescans the story's field table on every
 * call and keeps, by position in that table, the fields whose begin lies in the range and whose
 * type is one of the three form types. FormField and CheckBox hold an element reference keyed by
 * the field's XML node, and field_rec resolves it back to a record each time it is read. CheckBox
 * reads the w:checkBox inside the w:ffData on the field's node.
 */
#include "word/om/form_fields.h"

#include "word/om/constants.h"
#include "word/om/range.h"
#include "word/om/resolve.h"

namespace word {

using xml::Ns;

namespace {

// The key that identifies a field for its ElementRef is the identity of the field's XML node, not
// its index in the field table.
const void* field_key(const story::FieldRec& f) { return f.node.internal_object(); }

bool is_form_type(int32_t type) {
  return type == wd::wdFieldFormTextInput || type == wd::wdFieldFormCheckBox || type == wd::wdFieldFormDropDown;
}

const story::FieldRec& field_rec(const ElementRef& ref) {
  const story::Story& s = ref.model->story(ref.story);
  return s.fields[internal::resolve(ref, s.fields, field_key)];
}

// w:checkBox of the field's form data (on its begin mark); none for a simple field.
pugi::xml_node check_box_node(const ElementRef& ref) {
  const story::Story& s = ref.model->story(ref.story);
  const xml::NsMap& ns = *s.ns;
  pugi::xml_node data = xml::child(ns, field_rec(ref).node, Ns::W, "ffData");
  return xml::child(ns, data, Ns::W, "checkBox");
}

// An on/off element: absent gives nothing; present without w:val counts as on.
std::optional<bool> state_of(const xml::NsMap& ns, pugi::xml_node box, const char* name) {
  pugi::xml_node e = xml::child(ns, box, Ns::W, name);
  if (!e) return std::nullopt;
  // An element with no w:val is on, so a bare w:checked reads true.
  return xml::on_off(xml::attr(ns, e, Ns::W, "val").value(), true);
}

}  // namespace

bool CheckBox::Default() const {
  const xml::NsMap& ns = *field_.model->story(field_.story).ns;
  return state_of(ns, check_box_node(field_), "default").value_or(false);
}

bool CheckBox::Value() const {
  const xml::NsMap& ns = *field_.model->story(field_.story).ns;
  pugi::xml_node box = check_box_node(field_);
  if (auto checked = state_of(ns, box, "checked")) return *checked;
  // A w:checked element takes precedence even when it is off; only when it is absent does
  // w:default decide, and with neither the box reads false.
  return state_of(ns, box, "default").value_or(false);
}

FormField::FormField(ModelPtr m, int story, int32_t field_index) {
  // The reference is built from the key of the field at field_index at construction time; later
  // calls find the field through that key.
  ref_ = internal::make_ref(m, story, field_index, field_key(m->story(story).fields[field_index]));
}

int32_t FormField::Type() const { return field_rec(ref_).type; }

std::shared_ptr<CheckBox> FormField::CheckBox() const {
  // Only FORMCHECKBOX fields give a CheckBox; the other two form types throw here.
  if (Type() != wd::wdFieldFormCheckBox) throw_not_available("because this form field is not a check box.");
  return std::make_shared<word::CheckBox>(ref_);
}

FormFields::FormFields(ModelPtr m, int story, int32_t start, int32_t end)
    : m_(std::move(m)), story_(story), start_(start), end_(end) {}

std::vector<int32_t> FormFields::indexes() const {
  if (m_->closed) throw_deleted();
  const story::Story& s = m_->story(story_);
  std::vector<int32_t> out;
  // last is at least start_ + 1, so a collapsed range still picks up a form field that begins
  // exactly at start_. The loop stops at the first field beginning at or after last, which relies
  // on the field table being ordered by begin.
  const int32_t last = std::max(end_, start_ + 1);
  for (size_t i = 0; i < s.fields.size(); ++i) {
    const story::FieldRec& f = s.fields[i];
    if (f.begin >= last) break;
    if (f.begin >= start_ && is_form_type(f.type)) out.push_back(static_cast<int32_t>(i));
  }
  return out;
}

int32_t FormFields::Count() const { return static_cast<int32_t>(indexes().size()); }

std::shared_ptr<FormField> FormFields::Item(int32_t index) const {
  const auto ix = indexes();
  // Index is 1-based over the filtered list, so Item(1) is the first form field in the range, not
  // the first field of the story.
  if (index < 1 || index > static_cast<int32_t>(ix.size())) throw_no_such_item();
  return std::make_shared<FormField>(m_, story_, ix[static_cast<size_t>(index - 1)]);
}

std::shared_ptr<word::FormFields> Range::FormFields() {
  check();
  return std::make_shared<word::FormFields>(model_, story_, start_, end_);
}

}  // namespace word
