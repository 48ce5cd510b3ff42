#pragma once
// What a conversion produced and what went wrong: problem reports, written files
// and written pictures, with the system exception records behind a problem.
#include <cstdint>
#include <string>
#include <vector>

#include "options/property.h"
#include "options/report_kind.h"

namespace brv {

// One system exception record behind a problem.
class TExceptionInfo : public Component {
 public:
  struct Record {
    std::uint32_t Code = 0;
    std::uint32_t Flags = 0;
    std::uint32_t Address = 0;
    std::vector<std::uint32_t> Parameters;
  };
  TExceptionInfo() = default;
  explicit TExceptionInfo(const Record& record);
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  std::uint32_t ExceptionCode = 0;
  std::uint32_t ExceptionFlags = 0;
  std::uint32_t ExceptionAddress = 0;
  // One empty item per parameter, the value in the item's object slot.
  StringList ExceptionInformation;
};

class TReportItem : public Component {
 public:
  TReportItem() = default;
  TReportItem(std::u16string short_description, ReportKind kind, std::u16string long_description = u"",
              int32_t help_id = 0);
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  std::u16string ShortDescription;
  std::u16string LongDescription;
  int32_t HelpId = 0;
  ObjectListOf<TExceptionInfo> Win32Exceptions;
  ReportKind Kind = ReportKind::MissingAlt;  // kept with the item, never persisted
};

enum class TOutputFileType { oftNone, oftDoc, oftHTML, oftCSS, oftJavaScript, oftCSSorJavaScript, oftImage, oftInMemoryHTML };
extern const EnumType kTOutputFileType;
enum class TOutputImageType { itGIF, itPNG, itJPEG };
extern const EnumType kTOutputImageType;

struct TOutputImageFormat {
  const char* MimeType;
  const char16_t* Extension;
  const char16_t* Description;
};
// Indexed by TOutputImageType.
extern const TOutputImageFormat OutputImageFormats[3];

class TOutputFileInfo : public Component {
 public:
  TOutputFileInfo() = default;
  // Errors may be null; its entries (or empty slots) are copied as new report items.
  TOutputFileInfo(std::u16string file_name, TOutputFileType type, int32_t size, int32_t error_code,
                  const ObjectList* errors);
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  // Name=value lines for command placeholders, and lines for display; the number added.
  virtual int WriteInfoLines(WideStringList& list) const;
  virtual int WriteDisplayLines(WideStringList& list) const;

  TOutputFileType FileType = TOutputFileType::oftNone;
  std::u16string Filename;
  int32_t Filesize = 0;
  int32_t ErrorCode = 0;
  ObjectListOf<TReportItem> AssociatedErrors;

 protected:
  void copy_errors(const ObjectList* errors);
};

class TImageFileInfo : public TOutputFileInfo {
 public:
  TImageFileInfo() = default;
  TImageFileInfo(std::u16string file_name, TOutputFileType type, int32_t size, int32_t error_code,
                 const ObjectList* errors, TOutputImageType format, int32_t width, int32_t height);
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  int WriteInfoLines(WideStringList& list) const override;
  int WriteDisplayLines(WideStringList& list) const override;

  int32_t Width = 0;
  int32_t Height = 0;
  TOutputImageType ImageFormat = TOutputImageType::itGIF;
};

}  // namespace brv
