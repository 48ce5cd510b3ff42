#pragma once
// Word fields met in the paragraph text, and the document's script.
//
// A few field types have fixed forms: cross-references become their result text,
// hyperlinks links, pictures of EMBED and INCLUDEPICTURE fields images, phonetic
// guides ruby (written at the field's end by the paragraph walk). The types the
// options mark for scripts become placeholder elements holding the field code; the
// code that fills them in the browser comes from the program's script files
// (<data>/SCRIPT/<browser>/<keyword>.js, falling back to the "Any" folder), each
// added once to the document's script, after the common part "main.js". Index and
// contents entries become hidden anchors a script can collect.
//
// Placeholders of one field type share one id (keyword + "_"): the scripts find them
// by their class, never by id.
#include <string>
#include <string_view>

#include "word/word.h"

namespace brv {

struct Conversion;

// The HTML that stands for a field found at its start mark. IsBlock: Html is a block
// element, which the caller puts outside its paragraph.
std::string WriteFieldHtml(Conversion& cv, word::Field& field, bool& isBlock);
// The placeholder of a field the options mark for scripts; adds its script.
std::string WriteScriptField(Conversion& cv, word::Field& field, bool& isBlock);

// The folder the script files are read from (program data installed with the
// library, found from the program folder), with a trailing separator.
std::u16string ScriptFolder(Conversion& cv);
// The usable file of a script (empty when there is none; a missing name is
// remembered and not looked up again).
std::u16string FindScriptFile(Conversion& cv, std::string_view name);
// A script's text in the output's form; empty when it has no file or cannot be read.
std::string LoadScriptCode(Conversion& cv, std::string_view name);

// The text that opens and closes the document's script element.
void WriteScriptElement(Conversion& cv);
// After the body: the list of scripts added becomes the statement "var _main=...;".
void FinishMainScript(Conversion& cv);

}  // namespace brv
