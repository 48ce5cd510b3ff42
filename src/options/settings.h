#pragma once
// The settings class of this program: TOpt options and the six built-in templates.
#include <memory>

#include "options/opt.h"
#include "options/program_options.h"

namespace brv {

class TSettings : public TCommonSettings {
 public:
  // Own TOpt options and the built-in templates.
  TSettings();
  // Own options of OptClass (null: WideException) and the built-in templates.
  explicit TSettings(const ClassInfo* optClass);
  // Shares Source's options and templates; Source must outlive this object.
  explicit TSettings(TCommonSettings& source);
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  // Empties Templates and appends the six built-in templates, named and described in the
  // current language.
  void CreateBuiltInTemplates() override;

  // The current options as TOpt (they are TOpt unless another options class was given).
  TOpt& CurrentOpt() const { return dynamic_cast<TOpt&>(Opt()); }
};

}  // namespace brv
