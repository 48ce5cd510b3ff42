#pragma once
// The base of every options class (settings shared with the batch program), the named
// conversion templates and the settings object that holds current options and templates.
#include <cstdint>
#include <memory>
#include <string>

#include "options/meta_tags.h"
#include "options/property.h"

namespace brv {

enum class TConfirmationLevel { clOverwriteWithoutPrompting, clAskUser, clSkipExisting };
extern const EnumType kTConfirmationLevel;

class TProgramOptions : public Persistent {
 public:
  ~TProgramOptions() override = default;
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  // Called after options were read: whatever the text said, the meta tags are the nine
  // owned tags again.
  virtual void AfterLoad();

  // The class to create options of the same kind with (its factory is the virtual
  // constructor); nullptr for a null object.
  static const ClassInfo* GetOptClass(const TProgramOptions* options) {
    return options ? options->OptClass : nullptr;
  }
  // A new options object of this object's class, with its defaults.
  std::unique_ptr<TProgramOptions> CreateSameClass() const;

  // Published, in declaration order.
  TMetaTagList MetaTags;
  bool ProcessSubFolders = false;
  bool PreserveDirStructure = false;
  std::u16string FileMask = u"*.doc;*.docx;*.rtf;*.txt;*.dot;*.xml";
  std::u16string ExcludeFiles = u"~$*.*";
  bool UseRelativePaths = false;
  bool SkipFormatChecking = false;
  std::u16string Data1;  // the batch program's abort event
  std::u16string Data2;  // time-out event
  std::u16string Data3;  // skip event
  std::u16string Data4;  // run (pause) event
  std::u16string TempFileName;
  std::u16string TemplateName;
  std::u16string OutputExtension;
  bool OutputDebugString = false;
  bool UseDebugLogFile = false;
  bool RewriteDebugLog = false;
  std::u16string DebugLogFileName;
  std::u16string DebugLogFileName2;
  bool BrowseResult = false;
  std::u16string BackupFolder;
  std::u16string BackupFile;

  // Not published: the plain passwords (persisted only enciphered, by the options class).
  std::u16string DocumentPassword;
  std::u16string UnprotectPassword;

 protected:
  // OptClass: the class of the most derived options object (stands in for InitOptClass).
  explicit TProgramOptions(const ClassInfo& optClass);

 private:
  const ClassInfo* OptClass;
};

class TOptTemplate : public Persistent {
 public:
  // Creates the template's options through OptClass; a null OptClass raises WideException.
  explicit TOptTemplate(const ClassInfo* optClass, bool builtIn = false);
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  // Description, built-in flag and a copy of the options (of the source's options class).
  void Assign(const Persistent& source) override;

  std::u16string Description;
  TProgramOptions& Opt() const { return *FOpt; }
  bool BuiltIn() const { return FBuiltIn; }

 private:
  std::unique_ptr<TProgramOptions> FOpt;
  bool FBuiltIn;
};

class TCommonSettings : public Persistent {
 public:
  ~TCommonSettings() override;
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  // Copies ShowTabs, the options and every template (not shared afterwards).
  void Assign(const Persistent& source) override;

  // Empties Templates and appends the built-in templates.
  virtual void CreateBuiltInTemplates() = 0;

  TProgramOptions& Opt() const { return *FOpt; }
  // Gives these settings other options and hands the previous ones to the caller.
  // Not allowed on shared settings (std::logic_error).
  std::unique_ptr<TProgramOptions> ExchangeOpt(std::unique_ptr<TProgramOptions> opt);
  // The templates; built-in ones whose making was deferred are made here, on first use.
  ObjectListOf<TOptTemplate>& Templates() const;
  TOptTemplate& Template(size_t i) const { return *Templates().At(i); }
  bool ShowTabs = false;

  // True when Opt and Templates belong to another settings object.
  bool Shared() const { return FShared; }
  const ClassInfo* OptClass() const { return FOptClass; }

  // Position of the first template whose options' TemplateName equals Name without regard
  // to case; -1 when none.
  int IndexOfTemplate(const std::u16string& name) const;
  int UserTemplateCount() const;

 protected:
  // Own options of OptClass and an empty template list (null OptClass: WideException).
  // The derived class fills the built-in templates.
  explicit TCommonSettings(const ClassInfo* optClass);
  // Shares Source's options and templates and takes its ShowTabs.
  explicit TCommonSettings(TCommonSettings& source);

  // The derived class's CreateBuiltInTemplates runs when the templates are first used, not
  // now: most settings objects (one per conversion) never look at them.
  void DeferBuiltInTemplates() { FBuiltInsPending = true; }
  // The template list itself, for CreateBuiltInTemplates: nothing deferred is made.
  ObjectListOf<TOptTemplate>& OwnTemplates();

 private:
  const ClassInfo* FOptClass;
  bool FShared;
  TProgramOptions* FOpt;
  ObjectListOf<TOptTemplate>* FTemplates;
  // Shared settings: the settings that own Opt and the templates.
  TCommonSettings* FOwner = nullptr;
  mutable bool FBuiltInsPending = false;
};

// Context of the settings filter of the options files.
class TFilterObject2 : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  int32_t StoredTemplatesCount = 0;
  bool AllowMetaTags = false;  // not published
};

// "Overwrite old files without prompting", "Ask me what to do",
// "Don't overwrite, don't convert such documents".
std::u16string GetConfirmationLevelCaption(TConfirmationLevel level);

}  // namespace brv
