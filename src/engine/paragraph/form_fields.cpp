/*
 * Shows a FORMCHECKBOX field as a box character, reading the checked state only from the first
 * form field in its range.
 */
#include "engine/paragraph/form_fields.h"

#include "engine/conversion.h"
#include "engine/output/escape_table.h"

namespace brv {

std::string CheckBoxHtml(Conversion& cv, word::Field& field) {
  auto forms = field.WholeRange()->FormFields();
  if (forms->Count() == 0) return {};
  const bool checked = forms->Item(1)->CheckBox()->Value();
  return EscapeText(cv, checked ? u"\u2612" : u"\u2610");
}

}  // namespace brv
