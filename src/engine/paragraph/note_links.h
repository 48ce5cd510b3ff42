#pragma once
// Footnote and endnote links: the reference mark in the text links to the note, and
// the note's own mark links back. Built-in anchors carry fixed name prefixes; the
// user's link templates, when asked for, are expanded with the note's number and the
// link names and go into the output as the user's own HTML.
#include <string>

#include "engine/replace_rules.h"

namespace brv {

struct Conversion;

class TFootnotesEndnotesOptions;

struct NoteMark {
  std::string Html;
  // The user's additional back link (only from the templates, only in the notes).
  std::string ExtraHtml;
};

// How the marks of one kind of note are written.
struct NoteLinkSettings {
  bool Process = true;      // notes are converted (else only their numbers, when kept)
  bool SaveMarks = false;   // keep the plain number when notes are not converted
  bool UseTemplates = false;
  const TFootnotesEndnotesOptions* Templates = nullptr;
};

// The mark of note Number (written as a roman numeral for endnotes). InNotes: the
// mark stands at the note itself, in the notes after the text. MarkChar "*" is a
// custom mark: the link text is "*", the anchor names keep the number. A template
// that fails to expand is reported (for FileName) and the built-in anchor is used.
NoteMark MakeNoteMark(Conversion& cv, bool endnote, const NoteLinkSettings& settings, bool inNotes, int number,
                      char16_t markChar, const std::u16string& fileName, const ReportSink& report);

// The built-in anchor of a note mark.
std::string BuiltInNoteMark(Conversion& cv, bool endnote, bool inNotes, const std::string& number, bool star);

// Expands the user's templates; False (and one report) when a template does not parse.
bool FormatNoteLink(Conversion& cv, int number, char16_t markChar, const TFootnotesEndnotesOptions& options,
                    bool endnote, bool inNotes, const std::u16string& fileName, const ReportSink& report,
                    NoteMark& out);

// The marks of the conversion (its options and record).
NoteMark MakeFootnoteMark(Conversion& cv, int inNotes, int number, char16_t markChar);
NoteMark MakeEndnoteMark(Conversion& cv, int inNotes, int number, char16_t markChar);

}  // namespace brv
