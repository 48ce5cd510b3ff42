#pragma once
// Template variables of user texts: the images folder, part-file name patterns, the
// HTML template fragments and picture file names. Each kind of text has its own set
// of variables; the text parser expands them, and a template error becomes a report
// item naming the template and the file.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/text_parser.h"

namespace brv {

struct Conversion;

struct TParagraphInfo2;

enum class TemplateVariableSet { Image, PartName, Document };

// What the variables are made of, gathered from the conversion.
struct TemplateFacts {
  int PagesCount = 0;
  int ImageNumber = 0, PartImageNumber = 0;
  std::u16string HeadingOutline, PrevHeadingOutline;
  std::u16string InputFileName, ResultFileName, MainResultFileName;
  // "." and the extension of the pictures' format.
  std::u16string ImageExtension;
  bool Splitting = false;
  // The part being written (1 without splitting) and the number of parts.
  int PartNumber = 1, PartCount = 1;
  // File name of part K (1-based) with its folder.
  std::function<std::u16string(int)> PartFileName;
  // Effective values of the title, hyperlink base, author, description and keywords.
  std::array<std::u16string, 5> Meta;
  int MajorVersion = 0, MinorVersion = 0, Release = 0, Build = 0;
  bool IsBeta = false;
  std::u16string BuildDate;
};

// The variables of one set as Name=Value lines. FileName is the file the text is
// expanded for; Part is the walk's record for the part-name set.
TTextParser::VariableList TemplateVariables(TemplateVariableSet set, const TemplateFacts& facts,
                                            std::u16string_view fileName, const TParagraphInfo2* part);

// Expands Text with Variables. Each error becomes a report (through Report) of the
// template's name, the file name and the parser's message; expansion goes on after it.
// ReportAll also reports variables that do not exist.
std::u16string ExpandWithVariables(std::u16string_view text, const TTextParser::VariableList& variables,
                                   std::u16string_view templateName, std::u16string_view fileName, bool reportAll,
                                   const std::function<void(const std::u16string&)>& report);

// The conversion's facts (its record, options, application data).
TemplateFacts CurrentTemplateFacts(Conversion& cv);

// Expands a text of the conversion: with the part-name set when PartInfo is given,
// else with the document set.
std::u16string ExpandTemplate(Conversion& cv, std::u16string_view text, std::u16string_view templateName,
                              std::u16string_view fileName, const TParagraphInfo2* partInfo);
// Expands a text about pictures (the images folder, picture file names).
std::u16string ExpandImageTemplate(Conversion& cv, std::u16string_view text, std::u16string_view templateName,
                                   std::u16string_view fileName);

// File-name pieces: the name without its folder, the folder with its trailing
// separator, the extension with its dot, and the name without its extension.
std::u16string FileNameOnly(std::u16string_view path);
std::u16string FolderOf(std::u16string_view path);
std::u16string ExtensionOf(std::u16string_view path);
std::u16string WithoutExtension(std::u16string_view path);

}  // namespace brv
