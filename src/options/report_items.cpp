/*
 * Defines the reflection data and behaviour of conversion reports: exception records, problem
 * items, written files and written images. Each class registers its published properties on top of
 * Component's, and TImageFileInfo extends TOutputFileInfo's. The output file info constructor
 * copies a list of problem items into new TReportItem objects. The two line writers are virtual:
 * the image class first calls the base writer, then adds its own three lines and returns the
 * combined count.
 */
#include "options/report_items.h"

#include "platform/strings.h"
#include "base/exceptions.h"

namespace brv {

// Identifier order has to match TOutputFileType and TOutputImageType, since stored ordinals index
// these names.
const EnumType kTOutputFileType{"TOutputFileType",
                                {"oftNone", "oftDoc", "oftHTML", "oftCSS", "oftJavaScript", "oftCSSorJavaScript",
                                 "oftImage", "oftInMemoryHTML"}};
const EnumType kTOutputImageType{"TOutputImageType", {"itGIF", "itPNG", "itJPEG"}};

// The rows follow TOutputImageType order: GIF, PNG, JPEG.
const TOutputImageFormat OutputImageFormats[3] = {
    {"image/gif", u"gif", u"GIF: Graphics Interchange Format"},
    {"image/png", u"png", u"PNG: Portable Network Graphics"},
    {"image/jpeg", u"jpeg", u"JPEG: Joint Photographic Experts Group standard"},
};

TExceptionInfo::TExceptionInfo(const Record& record)
    : ExceptionCode(record.Code), ExceptionFlags(record.Flags), ExceptionAddress(record.Address) {
  // Each parameter becomes an item with empty text and its value, converted to int32_t, stored
  // alongside it.
  for (auto p : record.Parameters) ExceptionInformation.Add("", static_cast<int32_t>(p));
}

const ClassInfo& TExceptionInfo::StaticClassInfo() {
  using C = TExceptionInfo;
  // The three numeric fields are published as cardinals, so the INI store rejects negative values
  // for them on load.
  static const ClassInfo info = ClassBuilder<C>("TExceptionInfo", &Component::StaticClassInfo())
                                    .cardinal("ExceptionCode", &C::ExceptionCode)
                                    .cardinal("ExceptionFlags", &C::ExceptionFlags)
                                    .cardinal("ExceptionAddress", &C::ExceptionAddress)
                                    .ansi_string_list("ExceptionInformation", &C::ExceptionInformation)
                                    .build();
  return info;
}

TReportItem::TReportItem(std::u16string short_description, ReportKind kind, std::u16string long_description,
                         int32_t help_id)
    : ShortDescription(std::move(short_description)),
      LongDescription(std::move(long_description)),
      HelpId(help_id),
      Kind(kind) {}

const ClassInfo& TReportItem::StaticClassInfo() {
  using C = TReportItem;
  // Kind is not registered here, which is why it is neither stored nor copied by
  // published-property copying.
  static const ClassInfo info = ClassBuilder<C>("TReportItem", &Component::StaticClassInfo())
                                    .wide_string("ShortDescription", &C::ShortDescription)
                                    .wide_string("LongDescription", &C::LongDescription)
                                    .integer("HelpId", &C::HelpId)
                                    .object_list("Win32Exceptions", &C::Win32Exceptions)
                                    .build();
  return info;
}

TOutputFileInfo::TOutputFileInfo(std::u16string file_name, TOutputFileType type, int32_t size, int32_t error_code,
                                 const ObjectList* errors)
    : FileType(type), Filename(std::move(file_name)), Filesize(size), ErrorCode(error_code) {
  copy_errors(errors);
}

void TOutputFileInfo::copy_errors(const ObjectList* errors) {
  // Old entries are dropped first, so calling this again replaces rather than appends.
  AssociatedErrors.Clear();
  if (!errors) return;
  // The new list takes the source's length, so item i keeps index i, and null sources leave empty
  // slots.
  AssociatedErrors.SetCount(errors->Count());
  for (size_t i = 0; i < errors->Count(); ++i) {
    const Persistent* src = errors->Item(i);
    if (!src) continue;
    // Items copied before a wrong-typed entry remain in the list when this throws.
    if (!dynamic_cast<const TReportItem*>(src))
      throw WideException(u"Only report items can be associated with an output file");
    auto copy = std::make_unique<TReportItem>();
    // Published simple values only: the exception list and the kind stay behind.
    CopyPublishedProps(*src, *copy);
    AssociatedErrors.SetItem(i, std::move(copy));
  }
}

const ClassInfo& TOutputFileInfo::StaticClassInfo() {
  using C = TOutputFileInfo;
  static const ClassInfo info = ClassBuilder<C>("TOutputFileInfo", &Component::StaticClassInfo())
                                    .enumeration("FileType", &C::FileType, kTOutputFileType)
                                    .wide_string("Filename", &C::Filename)
                                    .integer("Filesize", &C::Filesize)
                                    .integer("ErrorCode", &C::ErrorCode)
                                    .object_list("AssociatedErrors", &C::AssociatedErrors)
                                    .build();
  return info;
}

// The base class adds no lines and reports zero, so subclasses' counts come out of their own
// additions.
int TOutputFileInfo::WriteInfoLines(WideStringList&) const { return 0; }
int TOutputFileInfo::WriteDisplayLines(WideStringList&) const { return 0; }

TImageFileInfo::TImageFileInfo(std::u16string file_name, TOutputFileType type, int32_t size, int32_t error_code,
                               const ObjectList* errors, TOutputImageType format, int32_t width, int32_t height)
    : TOutputFileInfo(std::move(file_name), type, size, error_code, errors),
      Width(width),
      Height(height),
      ImageFormat(format) {}

const ClassInfo& TImageFileInfo::StaticClassInfo() {
  using C = TImageFileInfo;
  static const ClassInfo info = ClassBuilder<C>("TImageFileInfo", &TOutputFileInfo::StaticClassInfo())
                                    .integer("Width", &C::Width)
                                    .integer("Height", &C::Height)
                                    .enumeration("ImageFormat", &C::ImageFormat, kTOutputImageType)
                                    .build();
  return info;
}

namespace {
const TOutputImageFormat& format_of(TOutputImageType t) {
  int i = static_cast<int>(t);
  // An out-of-range value falls back to the GIF row instead of reading past the table.
  return OutputImageFormats[(i >= 0 && i < 3) ? i : 0];
}
std::u16string num(long long n) { return from_utf8(std::to_string(n)); }
}  // namespace

int TImageFileInfo::WriteInfoLines(WideStringList& list) const {
  int n = TOutputFileInfo::WriteInfoLines(list);
  list.Add(u"Width=" + num(Width));
  list.Add(u"Height=" + num(Height));
  list.Add(u"ImageFormat=" + std::u16string(format_of(ImageFormat).Extension));
  // For a PNG of 640 by 480 this adds "Width=640", "Height=480" and "ImageFormat=png", and returns
  // the base count plus 3.
  return n + 3;
}

int TImageFileInfo::WriteDisplayLines(WideStringList& list) const {
  int n = TOutputFileInfo::WriteDisplayLines(list);
  list.Add(u"Width (px)=" + num(Width));
  list.Add(u"Height (px)=" + num(Height));
  // The display form uses the long description, such as "PNG: Portable Network Graphics", instead
  // of the extension.
  list.Add(u"Image Format=" + std::u16string(format_of(ImageFormat).Description));
  return n + 3;
}

}  // namespace brv
