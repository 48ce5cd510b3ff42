/*
 * Keeps the conversion engine's message texts as a table of name and text pairs and hands the
 * table to the shared message registry the first time any engine message is asked for. Both
 * lookups call EnsureRegistered before going to msg or msg_fmt by name. Callers therefore need no
 * set-up step, and the table is registered once however many threads ask at the same time. A name
 * in this table must match, letter for letter, the name callers pass to EngineMsg or EngineMsgFmt.
 */
#include "engine/engine_messages.h"

#include <mutex>

#include "base/messages.h"

namespace brv {
namespace {

// Each text is English with \r\n line breaks. A text with %d or %s placeholders is meant for
// EngineMsgFmt, whose arguments fill the placeholders in order: sPictureNotSaved, for example,
// takes a number and then a string. Singular and plural forms come in pairs, such as sKindPicture
// and sKindPictures, so the caller picks the form from its count. The array's length is deduced
// from its initializer, so a new entry needs no count changed.
const MessageConst kEngineMessages[] = {
    {"sEncodingNameNotFound", u"Encoding name for code page %d was not found. \"%s\" will be used"},
    {"sErrorNumPages", u"Error while calculating total number of pages in the document.\r\nError message: %s"},
    {"NoAutoWrapWithUTF7", u"When encoding set to UTF-7, auto-wrap function will not work!"},
    {"NoSearchReplaceWithUTF7", u"When encoding set to UTF-7, search & replace function will not work!"},
    {"sInvalidExpressionToFind",
     u"With \"Skip Tags\" selected a rule cannot contain \">\" or \"<\" characters.\r\nRule #%d will not be "
     u"used.\r\nInvalid expression: %s"},
    {"sInputOutputDifferentNames", u"Input and output files must have different names"},
    {"sPictureNotSaved", u"Picture #%d could not be saved: %s"},
    {"sFloatingShapesRemoved", u"Floating drawings removed: %s (%s)"},
    {"sFloatingPicturesOff", u"floating pictures are not converted to inline pictures"},
    {"sTextBoxesOff", u"text boxes are not converted to frames"},
    {"sShapesNotInline", u"they could not be made inline"},
    {"sShapesNotFramed", u"they could not be made frames"},
    {"sKindPicture", u"%d picture"},
    {"sKindPictures", u"%d pictures"},
    {"sKindTextBox", u"%d text box"},
    {"sKindTextBoxes", u"%d text boxes"},
    {"sKindGroup", u"%d group"},
    {"sKindGroups", u"%d groups"},
    {"sKindChart", u"%d chart"},
    {"sKindCharts", u"%d charts"},
    {"sKindCanvas", u"%d drawing canvas"},
    {"sKindCanvases", u"%d drawing canvases"},
    {"sKindSmartArt", u"%d SmartArt diagram"},
    {"sKindSmartArts", u"%d SmartArt diagrams"},
    {"sKindWordArt", u"%d WordArt"},
    {"sKindWordArts", u"%d WordArt objects"},
    {"sKindLine", u"%d line"},
    {"sKindLines", u"%d lines"},
    {"sKindShape", u"%d shape"},
    {"sKindShapes", u"%d shapes"},
    {"sCouldNotCreateImagesDir", u"Could not create images directory\r\n(%s)"},
    {"sExceptionS", u"Exception: %s"},
    {"sCannotAcceptRevisions", u"Cannot accept or reject revisions\r\nReason: %s"},
    {"sResultingFileExists",
     u"The resulting file\r\n%s\r\nor folder for its images, already exists.\r\nOverwrite it?"},
    {"sUnableToFindTempDir", u"Could not find temp dir\r\n(%s)"},
    {"sUnableCreateOutputFile", u"Unable to create output file\r\n%s"},
    {"sDHTConvProgress", u"Brenvolta conversion progress..."},
    {"sUnableObtainPageMargins", u"Unable to obtain page margins parameters. Used default."},
    {"sProcessingFootnote", u"Processing footnote #%d"},
    {"sProcessingEndnote", u"Processing endnote #%d"},
    {"sProcessingHeader", u"Processing Header..."},
    {"sProcessingFooter", u"Processing Footer..."},
    {"sCharInPara", u"Character #%4d in current paragraph"},
    {"sErrorProcessingBookmark", u"Error while processing bookmarks: \r\n%s"},
    {"sInternalError10",
     u"Internal error #10. Negative indent. Current value=%d\r\nPlease send the converted document to "
     u"the support address."},
    {"sOpenDoc", u"At first open some document"},
    {"sErrorSavingOptions", u"Error while saving options:\r\n  %s"},
    {"sConversionError", u"%s conversion error"},
    {"sErrorRestoring", u"Error restoring document"},
    {"sUnableToReopen",
     u"Brenvolta was unable to re-open saved original document\r\n(%s)\r\nIf you wish to continue "
     u"working with it, you should do it manually"},
    {"sUnableToRestoreOptions", u"Unable to restore original MS Word options\r\nPlease do this manually."},
    {"sUnableReopenInputFile", u"Unable to reopen input file"},
    {"sError", u"Error"},
    {"sUnableToOpenResulting",
     u"Unable to open the resulting file in %s: its program file\r\n(%s)\r\nwas not found"},
    {"sProcessStart", u"%s process start"},
    {"sUnsavedDocumentsPrompt",
     u"The following open document(s) is (are) not saved:\r\n%s\r\n%s requires that it (they) should be saved\r\n"
     u"before the process will start\r\n\r\nSave it (ALL OF THEM) now ?\r\n\r\nIf you will choose NO, the process "
     u"will not proceed"},
    {"sExceptionWhileSavingS", u"Exception while saving %s:\r\n(%s)\r\n%0:s is still unsaved"},
    {"sDocumentStillUnsavedS",
     u"One of the open documents\r\n(%s)\r\nis still unsaved\r\nTo start the process, you must save all of them."},
    {"sErrorTableProc",
     u"Error during table processing!!\r\nPlease send the Word document to the support e-mail address.\r\n%s"},
};

// Both public lookups go through here, so registration always happens before the first lookup.
void EnsureRegistered() {
  // The flag is a function-local static, so it is shared by every call and its initialisation is
  // thread-safe.
  static std::once_flag once;
  // call_once runs the lambda exactly once even when several threads arrive together. If
  // register_messages throws, the flag stays unset and the exception reaches the caller, so a
  // later call tries again.
  std::call_once(once, [] { register_messages(kEngineMessages); });
}

}  // namespace

// Returns the text registered under name, with no placeholders filled.
std::u16string EngineMsg(std::string_view name) {
  EnsureRegistered();
  return msg(name);
}

// Returns the text registered under name, with its placeholders filled from args in order.
std::u16string EngineMsgFmt(std::string_view name, FormatArgs args) {
  EnsureRegistered();
  return msg_fmt(name, args);
}

}  // namespace brv
