#include "options/program_options.h"

#include <stdexcept>

#include "options/option_classes.h"
#include "platform/strings.h"
#include "base/exceptions.h"

namespace brv {

const EnumType kTConfirmationLevel{"TConfirmationLevel",
                                   {"clOverwriteWithoutPrompting", "clAskUser", "clSkipExisting"}};

namespace {
constexpr const char16_t* kNoOptClass = u"OptClass Should be specified!!!";
}

// ---- TProgramOptions ----

TProgramOptions::TProgramOptions(const ClassInfo& optClass) : OptClass(&optClass) {
  // Reading object lists recreates items by class name: the classes must be known.
  RegisterOptionClasses();
}

const ClassInfo& TProgramOptions::StaticClassInfo() {
  using P = TProgramOptions;
  static const ClassInfo info = ClassBuilder<P>("TProgramOptions", &Persistent::StaticClassInfo())
                                    .object_list("MetaTags", &P::MetaTags)
                                    .boolean("ProcessSubFolders", &P::ProcessSubFolders)
                                    .boolean("PreserveDirStructure", &P::PreserveDirStructure)
                                    .wide_string("FileMask", &P::FileMask)
                                    .wide_string("ExcludeFiles", &P::ExcludeFiles)
                                    .boolean("UseRelativePaths", &P::UseRelativePaths)
                                    .boolean("SkipFormatChecking", &P::SkipFormatChecking)
                                    .wide_string("Data1", &P::Data1)
                                    .wide_string("Data2", &P::Data2)
                                    .wide_string("Data3", &P::Data3)
                                    .wide_string("Data4", &P::Data4)
                                    .wide_string("TempFileName", &P::TempFileName)
                                    .wide_string("TemplateName", &P::TemplateName)
                                    .wide_string("OutputExtension", &P::OutputExtension)
                                    .boolean("OutputDebugString", &P::OutputDebugString)
                                    .boolean("UseDebugLogFile", &P::UseDebugLogFile)
                                    .boolean("RewriteDebugLog", &P::RewriteDebugLog)
                                    .wide_string("DebugLogFileName", &P::DebugLogFileName)
                                    .wide_string("DebugLogFileName2", &P::DebugLogFileName2)
                                    .boolean("BrowseResult", &P::BrowseResult)
                                    .wide_string("BackupFolder", &P::BackupFolder)
                                    .wide_string("BackupFile", &P::BackupFile)
                                    .no_factory()
                                    .build();
  return info;
}

void TProgramOptions::AfterLoad() {
  MetaTags.SetOwnsObjects(true);
  if (MetaTags.Count() > static_cast<size_t>(kMetaTagCount)) MetaTags.SetCount(kMetaTagCount);
  for (int i = 0; i < kMetaTagCount; ++i) MetaTags.GetTag(i);
}

std::unique_ptr<TProgramOptions> TProgramOptions::CreateSameClass() const {
  std::unique_ptr<Persistent> obj = OptClass->create();
  auto* opt = dynamic_cast<TProgramOptions*>(obj.get());
  if (!opt) throw std::logic_error("options class " + OptClass->name() + " cannot be created");
  obj.release();
  return std::unique_ptr<TProgramOptions>(opt);
}

// ---- TOptTemplate ----

namespace {

std::unique_ptr<TProgramOptions> CreateOptions(const ClassInfo* optClass) {
  if (!optClass) throw WideException(kNoOptClass);
  std::unique_ptr<Persistent> obj = optClass->create();
  auto* opt = dynamic_cast<TProgramOptions*>(obj.get());
  if (!opt) throw WideException(kNoOptClass);
  obj.release();
  return std::unique_ptr<TProgramOptions>(opt);
}

}  // namespace

TOptTemplate::TOptTemplate(const ClassInfo* optClass, bool builtIn)
    : FOpt(CreateOptions(optClass)), FBuiltIn(builtIn) {}

const ClassInfo& TOptTemplate::StaticClassInfo() {
  using T = TOptTemplate;
  static const ClassInfo info = ClassBuilder<T>("TOptTemplate", &Persistent::StaticClassInfo())
                                    .wide_string("Description", &T::Description)
                                    .object("Opt", [](const T& t) { return &t.Opt(); })
                                    .boolean("BuiltIn", &T::BuiltIn, nullptr)
                                    .integer("ObjectVersion", [](const T&) { return 2; }, nullptr)
                                    .build();
  return info;
}

void TOptTemplate::Assign(const Persistent& source) {
  auto* src = dynamic_cast<const TOptTemplate*>(&source);
  if (!src || src == this) return;
  Description = src->Description;
  FBuiltIn = src->FBuiltIn;
  std::unique_ptr<TProgramOptions> opt = src->FOpt->CreateSameClass();
  opt->Assign(*src->FOpt);
  FOpt = std::move(opt);
}

// ---- TCommonSettings ----

TCommonSettings::TCommonSettings(const ClassInfo* optClass)
    : FOptClass(optClass), FShared(false), FOpt(nullptr), FTemplates(nullptr) {
  FOpt = CreateOptions(optClass).release();
  FTemplates = new ObjectListOf<TOptTemplate>(true);
}

TCommonSettings::TCommonSettings(TCommonSettings& source)
    : Persistent(),
      ShowTabs(source.ShowTabs),
      FOptClass(source.FOptClass),
      FShared(true),
      FOpt(source.FOpt),
      FTemplates(source.FTemplates),
      FOwner(source.FOwner ? source.FOwner : &source) {}

ObjectListOf<TOptTemplate>& TCommonSettings::Templates() const {
  if (FOwner) return FOwner->Templates();
  if (FBuiltInsPending) {
    FBuiltInsPending = false;
    const_cast<TCommonSettings*>(this)->CreateBuiltInTemplates();
  }
  return *FTemplates;
}

ObjectListOf<TOptTemplate>& TCommonSettings::OwnTemplates() {
  if (FOwner) return FOwner->OwnTemplates();
  FBuiltInsPending = false;
  return *FTemplates;
}

TCommonSettings::~TCommonSettings() {
  if (!FShared) {
    delete FTemplates;
    delete FOpt;
  }
}

const ClassInfo& TCommonSettings::StaticClassInfo() {
  using S = TCommonSettings;
  static const ClassInfo info = ClassBuilder<S>("TCommonSettings", &Persistent::StaticClassInfo())
                                    .integer("ObjectVersion", [](const S&) { return 2; }, nullptr)
                                    .object("Opt", [](const S& s) { return &s.Opt(); })
                                    .object_list("Templates", [](const S& s) { return &s.Templates(); })
                                    .boolean("ShowTabs", &S::ShowTabs)
                                    .build();
  return info;
}

void TCommonSettings::Assign(const Persistent& source) {
  auto* src = dynamic_cast<const TCommonSettings*>(&source);
  if (!src || src == this) return;
  ShowTabs = src->ShowTabs;
  if (&src->Opt() != FOpt) {
    std::unique_ptr<TProgramOptions> opt = src->Opt().CreateSameClass();
    opt->Assign(src->Opt());
    if (FShared)
      FOpt->Assign(*opt);  // the owner's object stays in place
    else
      ExchangeOpt(std::move(opt));
  }
  if (&src->Templates() == FTemplates) return;
  OwnTemplates().Clear();
  for (size_t i = 0; i < src->Templates().Count(); ++i) {
    const TOptTemplate* t = src->Templates().At(i);
    if (!t) continue;
    auto copy = std::make_unique<TOptTemplate>(TProgramOptions::GetOptClass(&t->Opt()), t->BuiltIn());
    copy->Assign(*t);
    FTemplates->Add(std::move(copy));
  }
}

std::unique_ptr<TProgramOptions> TCommonSettings::ExchangeOpt(std::unique_ptr<TProgramOptions> opt) {
  if (FShared) throw std::logic_error("shared settings do not own their options");
  if (!opt) throw std::invalid_argument("settings need options");
  std::unique_ptr<TProgramOptions> old(FOpt);
  FOpt = opt.release();
  return old;
}

int TCommonSettings::IndexOfTemplate(const std::u16string& name) const {
  const ObjectListOf<TOptTemplate>& templates = Templates();
  for (size_t i = 0; i < templates.Count(); ++i) {
    const TOptTemplate* t = templates.At(i);
    if (t && wide_equal_ci(t->Opt().TemplateName, name)) return static_cast<int>(i);
  }
  return -1;
}

int TCommonSettings::UserTemplateCount() const {
  int n = 0;
  const ObjectListOf<TOptTemplate>& templates = Templates();
  for (size_t i = 0; i < templates.Count(); ++i) {
    const TOptTemplate* t = templates.At(i);
    if (t && !t->BuiltIn()) ++n;
  }
  return n;
}

// ---- TFilterObject2 ----

const ClassInfo& TFilterObject2::StaticClassInfo() {
  static const ClassInfo info = ClassBuilder<TFilterObject2>("TFilterObject2", &Persistent::StaticClassInfo())
                                    .integer("StoredTemplatesCount", &TFilterObject2::StoredTemplatesCount)
                                    .build();
  return info;
}

std::u16string GetConfirmationLevelCaption(TConfirmationLevel level) {
  switch (level) {
    case TConfirmationLevel::clOverwriteWithoutPrompting: return u"Overwrite old files without prompting";
    case TConfirmationLevel::clAskUser: return u"Ask me what to do";
    case TConfirmationLevel::clSkipExisting: return u"Don't overwrite, don't convert such documents";
  }
  return u"";
}

}  // namespace brv
