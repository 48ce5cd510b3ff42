/*
 * Gives the post-conversion command its persistence: enum name tables, published properties, a
 * type-checked copy and a caption for each result kind.
 */
#include "options/commands.h"

#include "base/exceptions.h"

namespace brv {

// Names are listed in the order of the enum values, so each name's position is the value it stands
// for.
const EnumType kTCommandCode{
    "TCommandCode", {"ccResultingHTML", "ccInputDoc", "ccOutputImages", "ccOutputCSS", "ccOutputJavaScript"}};
const EnumType kTExecuteMode{"TExecuteMode", {"emNormal", "emMinimized", "emMaximized"}};

const ClassInfo& TCommandToExecute::StaticClassInfo() {
  using C = TCommandToExecute;
  static const ClassInfo info = ClassBuilder<C>("TCommandToExecute", &Component::StaticClassInfo())
                                    .enumeration("CommandCode", &C::CommandCode, kTCommandCode)
                                    .enumeration("ExecuteMode", &C::ExecuteMode, kTExecuteMode)
                                    .wide_string("Command", &C::Command)
                                    .boolean("Enabled", &C::Enabled)
                                    .build();
  return info;
}

void TCommandToExecute::Assign(const Persistent& source) {
  auto* src = dynamic_cast<const TCommandToExecute*>(&source);
  // The type is checked first, so a source of another type throws before any field of this command
  // changes.
  if (!src) throw WideException(u"TCommandToExecute should be assigned only to TCommandToExecute");
  CommandCode = src->CommandCode;
  ExecuteMode = src->ExecuteMode;
  Command = src->Command;
  Enabled = src->Enabled;
}

std::u16string TCommandToExecute::GetCommandCodeCaption(TCommandCode code) {
  switch (code) {
    case TCommandCode::ccResultingHTML: return u"Resulting (X)HTML";
    case TCommandCode::ccInputDoc: return u"Input Document";
    case TCommandCode::ccOutputImages: return u"Output Images";
    case TCommandCode::ccOutputCSS: return u"Output CSS";
    case TCommandCode::ccOutputJavaScript: return u"Output JavaScript";
  }
  // Reached only by a value cast from an integer outside the five enumerators.
  return u"";
}

}  // namespace brv
