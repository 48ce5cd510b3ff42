#pragma once
// Form fields (FORMTEXT, FORMCHECKBOX, FORMDROPDOWN): the fields whose begin mark carries
// form data (w:ffData). Reached from a range, as in Word: Range::FormFields.
#include <cstdint>
#include <memory>
#include <vector>

#include "word/om/objects.h"

namespace word {

class CheckBox {
 public:
  explicit CheckBox(ElementRef field) : field_(std::move(field)) {}
  // The state Word shows: w:checked when the box has one, its w:default otherwise.
  bool Value() const;
  bool Default() const;

 private:
  ElementRef field_;
};

class FormField {
 public:
  FormField(ModelPtr m, int story, int32_t field_index);
  int32_t Type() const;  // the field's WdFieldType (70, 71 or 83)
  // The box of a FORMCHECKBOX field; Word refuses it for the other kinds.
  std::shared_ptr<word::CheckBox> CheckBox() const;

 private:
  ElementRef ref_;
};

class FormFields {
 public:
  FormFields(ModelPtr m, int story, int32_t start, int32_t end);
  int32_t Count() const;
  std::shared_ptr<FormField> Item(int32_t index) const;

 private:
  std::vector<int32_t> indexes() const;
  ModelPtr m_;
  int story_;
  int32_t start_, end_;
};

}  // namespace word
