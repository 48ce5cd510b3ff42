/*
 * Builds the program's settings object and its six built-in templates. Each row of kBuiltIns names
 * a template and picks a look plus the XHTML and indent variants. CreateBuiltInTemplates turns
 * each row into a fresh TOptTemplate: it applies the look, then the variants, then the name and
 * description translated by msg.
 */
#include "options/settings.h"

#include "base/messages.h"

namespace brv {

TSettings::TSettings() : TSettings(&TOpt::StaticClassInfo()) {}

TSettings::TSettings(const ClassInfo* optClass) : TCommonSettings(optClass) { DeferBuiltInTemplates(); }

// Unlike the other two constructors, this one does not call DeferBuiltInTemplates.
TSettings::TSettings(TCommonSettings& source) : TCommonSettings(source) {}

const ClassInfo& TSettings::StaticClassInfo() {
  static const ClassInfo info = ClassBuilder<TSettings>("TSettings", &TCommonSettings::StaticClassInfo()).build();
  return info;
}

namespace {

enum class Look { AllFormatting, NoFormatting, NoFormattingKeepBodyAndFrames };

// bodyAndFrames is false only for NoFormatting. Example: NoFormattingKeepBodyAndFrames gives
// SetAll(false) to paragraph, font and table but SetAll(true) to body and frame. The four
// hyperlink and bookmark switches are set true for every look.
void ApplyLook(TOpt& opt, Look look) {
  bool all = look == Look::AllFormatting;
  opt.ParaClear.SetAll(all);
  opt.FontClear.SetAll(all);
  opt.TableClear.SetAll(all);
  bool bodyAndFrames = look != Look::NoFormatting;
  opt.BodyClear.SetAll(bodyAndFrames);
  opt.FrameClear.SetAll(bodyAndFrames);
  opt.NoFootnoteFormatting = !all;
  opt.NoEndnoteFormatting = !all;
  opt.SetUsePageMargins(all);
  opt.DontSaveImages = !all;
  opt.DontIncludeStyles = !all;
  opt.DeleteWastedBookmarks = true;
  opt.DeleteBrokenHyperlinks = true;
  opt.DetectHyperlinks = true;
  opt.UseHyperlinks = true;
}

void MakeXhtml(TOpt& opt) {
  opt.OutputFormat = TOutputFormat::ofXML10;
  opt.PreserveHTMLCompatibility = true;
}

void MakeIndented(TOpt& opt) {
  opt.IndentHTMLCode = true;
  opt.IndentContentOfPLI = true;
}

struct BuiltIn {
  const char* name;
  const char* description;
  Look look;
  bool xhtml;
  bool indent;
};

constexpr BuiltIn kBuiltIns[] = {
    {"sAllFormatting", "sTemplateAllFormattingHTML", Look::AllFormatting, false, false},
    {"sNoFormatting", "sTemplateNoFormattingHTML", Look::NoFormatting, false, false},
    {"sAllFormattingXHTML", "sTemplateAllFormattingXHTML", Look::AllFormatting, true, false},
    {"sNoFormattingXHTML", "sTemplateNoFormattingXHTML", Look::NoFormattingKeepBodyAndFrames, true, false},
    {"sAllXHTMLIndent", "sTemplateAllFormattingXHTMLIndent", Look::AllFormatting, true, true},
    {"sAllHTMLIndent", "sTemplateAllHTMLIndent", Look::AllFormatting, false, true},
};

}  // namespace

// Clearing first means a repeated call replaces the templates instead of adding a second set. The
// dynamic_cast to a reference throws std::bad_cast if a template's options are not a TOpt.
void TSettings::CreateBuiltInTemplates() {
  ObjectListOf<TOptTemplate>& templates = OwnTemplates();
  templates.Clear();
  for (const BuiltIn& b : kBuiltIns) {
    auto t = std::make_unique<TOptTemplate>(&TOpt::StaticClassInfo(), true);
    auto& opt = dynamic_cast<TOpt&>(t->Opt());
    ApplyLook(opt, b.look);
    if (b.xhtml) MakeXhtml(opt);
    if (b.indent) MakeIndented(opt);
    opt.TemplateName = msg(b.name);
    t->Description = msg(b.description);
    templates.Add(std::move(t));
  }
}

}  // namespace brv
