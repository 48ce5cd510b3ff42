#pragma once
// A command run after a conversion on one kind of result file. This is the data class and
// its persistence; running the commands belongs to the post-conversion step.
#include <string>

#include "options/property.h"

namespace brv {

enum class TCommandCode { ccResultingHTML, ccInputDoc, ccOutputImages, ccOutputCSS, ccOutputJavaScript };
extern const EnumType kTCommandCode;
constexpr int kCommandCodeCount = 5;

enum class TExecuteMode { emNormal, emMinimized, emMaximized };
extern const EnumType kTExecuteMode;

class TStatistics;

class TCommandToExecute : public Component {
 public:
  TCommandToExecute() = default;
  TCommandToExecute(TCommandCode code, bool enabled, std::u16string command, TExecuteMode mode)
      : CommandCode(code), ExecuteMode(mode), Command(std::move(command)), Enabled(enabled) {}
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  // The four published values; the statistics reference is not copied. Source must be a
  // TCommandToExecute.
  void Assign(const Persistent& source) override;

  TCommandCode CommandCode = TCommandCode::ccResultingHTML;
  TExecuteMode ExecuteMode = TExecuteMode::emNormal;
  std::u16string Command;  // the command line, with placeholders
  bool Enabled = false;

  // Not owned: the statistics of the converted document, attached before running; never
  // those of an earlier conversion.
  TStatistics* Statistics = nullptr;

  // "Resulting (X)HTML", "Input Document", "Output Images", "Output CSS", "Output JavaScript";
  // empty for any other value.
  static std::u16string GetCommandCodeCaption(TCommandCode code);
};

}  // namespace brv
