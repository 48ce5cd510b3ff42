/*
 * Keeps one process-wide table of named message texts: the compiled-in English texts, held as
 * views into constant tables, and a replaceable translation map, both guarded by a single
 * reader-writer lock. The table is built on first use from the two constant tables above.
 * register_messages merges further tables into the sorted English array, and set_translation swaps
 * the whole translation. Lookups take the shared lock and prefer the translation, then the English
 * text, then the name itself. Each change to either part bumps a generation counter, so callers
 * can tell when texts they keep may be out of date.
 */
#include "base/messages.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/strings.h"

namespace brv {
namespace {

// Texts of the shared services; other modules register theirs.
const MessageConst kServiceMessages[] = {
    // Result codes and the conversion log.
    {"sOpening", u"Opening \"%s\""},
    {"sFileProcessSuccessfully", u"\"%s\" processed successfully"},
    {"sErrorWhileProcessing", u"Error while processing \"%s\""},
    {"sExceptionWhileProcessing", u"Exception while processing \"%s\""},
    {"sUserCancelled", u"User cancelled while processing \"%s\""},
    {"sFatalExceptionWhileProcessing", u"Fatal exception while processing \"%s\""},
    {"sTimeoutWasExceeded", u"Timeout was exceeded while processing \"%s\""},
    {"sDocumentWasSkipped", u"Document \"%s\" was skipped by the user"},
    {"sUnknownErrorCode", u"Unknown error code after processing \"%s\""},
    {"sUnableCreateLog", u"Unable to create log file %s"},
    {"sConversionLogCaption", u"\r\n********%s conversion log %s ***********\r\n"},
    {"sErrorOpening", u"Error opening \"%s\""},
    {"sErrorEditing", u"Error editing %s"},
    {"sFileRestored", u"File %s has been restored successfully"},
    {"sErrorRestoringM", u"Error while restoring %s. Error code: %d"},
    // Statistics tree.
    {"sDSubItems", u"(%d subitems)"},
    {"sRatio", u"(ratio: %d%%)"},
    {"sDReplacements", u"(%d replacements)"},
    {"sTotalInputSize", u"Total input files size: %s"},
    {"sTotalOutputSize", u"Total output files size: %s"},
    {"sOptimizationRatio", u"Optimization ratio: %d%%"},
    {"sOutputEncodingS", u"Output encoding: %s"},
    {"sCodepage", u"codepage"},
    {"sTotalReplacements", u"Total replacements made: %d"},
    {"sStartProcessingTime", u"Start of processing time: %s"},
    {"sEndProcessing", u"End of processing time: %s"},
    {"sTotalProcessingTime", u"Total processing time: %s"},
    {"sBackupFileS", u"Backup file: %s"},
    {"sNone", u"none"},
    {"sDocumentWasNotProcessedS", u"Document was not processed. %s."},
    {"sNumberOfPagesD", u"Number of pages: %d"},
    {"sNumberOfParagraphsD", u"Number of paragraphs: %d"},
    {"sNumberOfFootnotesD", u"Number of footnotes: %d"},
    {"sNumberOfEndnotesD", u"Number of endnotes: %d"},
    {"sNumberOfImagesD", u"Number of images: %d"},
    {"sNumImgErrD", u"Number of erroneous images: %d"},
    {"sMissingAltsD", u"Number of missing \"alt\" attributes: %d"},
    {"sTableErrorsD", u"Number of table errors: %d"},
    {"sOutputFilesD", u"Output files (%d total)"},
    {"sSavedImagesD", u"Saved images (%d total)"},
    {"sErrorsD", u"Errors (%d total)"},
    // Progress stages.
    {"sInitialization", u"Initialization"},
    {"sProcessingbookmarks", u"Processing bookmarks"},
    {"sEmptyConstant", u""},
    {"sPicturesandTextBoxes", u"Pictures and Text Boxes"},
    {"sDeletingfloatingpics", u"Deleting floating pics"},
    {"sBrokenlinksdeletion", u"Broken links deletion"},
    {"sDeletingwastedbookmarks", u"Deleting wasted bookmarks"},
    {"sHeader", u"Header"},
    {"sFooter", u"Footer"},
    {"sFootnotesprocessing", u"Footnotes processing"},
    {"sEndnotesprocessing", u"Endnotes processing"},
    {"sProcessingmaincontent", u"Processing main content"},
    {"sGeneratingstylesheet", u"Generating stylesheet"},
    {"sChanginghyperlinks", u"Changing hyperlinks"},
    {"sTextBoxes", u"Text Boxes"},
    {"sOverallProgress", u"Overall progress, approx."},
    {"sAbortProcessPrompt", u"Do you want to abort the process?"},
    {"sAbortingProcess", u"Aborting the process"},
    {"sMenuRestore", u"Restore"},
    // Exceptions and utilities.
    {"sResultingFileExistsInfo",
     u"The resulting file\r\n(%s)\r\nor folder for its images, already exists.\r\n Current settings prohibit overwriting it"},
    {"sUnableToOpen", u"Unable to open %s."},
    {"sCheckMailto", u"Check your mail client settings and \"mailto:\" protocol handling settings"},
    // Code pages.
    {"sEncodingHTMLName", u"Encoding (X)HTML or XML name: \"%s\""},
    {"sEncodingNotFound", u"Encoding name was not found. \"%s\" will be used"},
    // Text parser.
    {"sUnterminatedDirectiveS", u"Unterminated directive (%%%s%%) at pos %d:%d"},
    {"sUnrecognizedDirectiveS", u"Unrecognized directive (%%%s%%) at pos %d:%d"},
    {"sUnbalancedENDIFExpression", u"Unbalanced %%ENDIF%% expression at pos %d:%d"},
    {"sUnexpectedELSE", u"Unexpected %%ELSE%% expression at pos %d:%d"},
    {"sVariableSNotExists", u"Variable %s does not exist (pos: %d:%d)"},
    {"sExpectedENDIF", u"Expected %d %%ENDIF%% directives before end"},
    // Debug trace and post-conversion commands.
    {"sUnableToSetDebugLogName", u"Unable to set debug log file name to %s"},
    {"sDebugLogNotExists", u"Debug log file (%s) does not exist"},
    {"sUnableExecCommand", u"Unable to execute %s with %s command.\r\nError code: %d"},
    // The add-in's commands and windows.
    {"sOpenDocType", u"Open some document, not the template. The program cannot process selection within templates"},
    {"sSaveTemplateReopen", u"Do you want to save all changes to the current template, and then reopen it as a document?"},
    {"sSelectionSeveralCells", u"The selection covers several cells of a table, but not the whole table.\r\nA table can be converted only as a whole.\r\n\r\nPress OK to select the whole table and go on, or Cancel to stop."},
    {"sCellsProblem", u"Brenvolta - Table Cells Problem"},
    {"sUnableToOpenClpb", u"Unable to open clipboard!"},
    {"sBrenvoltaError", u"Brenvolta - Error"},
    {"sBrenvoltaOk", u"Brenvolta - Ok"},
    {"sSelHTMLCode", u"(X)HTML code of the selection"},
    {"sCopiedToClpb", u"has been copied into the clipboard"},
    {"sErrorSelectionConv", u"Error while converting selection"},
    {"sNoFilenameMarkers", u"Current document does not contain Filename markers"},
    {"sErrorExecutingBrenvolta", u"Error executing the batch converter"},
    {"sErrorCode", u"Error code"},
    {"sCheckReg", u"Check that the batch converter is installed beside the add-in"},
    {"sBatchConverterIsConsole", u"The batch converter is a command-line program:\r\n%s\r\nNo terminal program was found to open it in. Run it in a terminal with --help to see its commands."},
    {"sInputFile", u"Input file:"},
    {"sOutputFile", u"Output file:"},
    {"sSeekingFields", u"Seeking for Brenvolta fields..."},
    {"sFieldTextCannotBeEmpty", u"Field content text cannot be empty!"},
    {"sUnableLocateHelpFile", u"Unable to locate help file\r\n(%s)"},
    {"sSHomepage", u"%s Homepage"},
    {"sAboutS", u"&About %s..."},
    {"sWindowNotAvailable", u"This window is not available in this version: %s"},
    {"sOptionsDialogNotAvailable", u"The options dialog is not available in this version.\r\nThe document is converted with the saved options."},
    {"sNoDesktop", u"Brenvolta cannot show its windows here:\r\n%s"},
};

// Texts of the other subsystems, as their owners show them; a module may still
// register its own table.
const MessageConst kSharedMessages[] = {
    {"sAllFormatting", u"ALL FORMATTING"},
    {"sAllFormattingXHTML", u"ALL FORMATTING, XHTML"},
    {"sAllHTMLIndent", u"ALL, HTML, Indent"},
    {"sAllXHTMLIndent", u"ALL, XHTML, Indent"},
    {"sBeginning", u"beginning"},
    {"sBlankSearchString", u"The search string cannot be blank."},
    {"sCannotAcceptRevisions", u"Cannot accept or reject revisions\r\nReason: %s"},
    {"sCapDocument", u"Document"},
    {"sCapFilenameMarkers", u"Filename markers"},
    {"sCapHelp", u"Info"},
    {"sCapMisc", u"Miscellaneous"},
    {"sCapSelectionProcessing", u"Selection Processing"},
    {"sCapSupport", u"Website and support"},
    {"sCharInPara", u"Character #%4d in current paragraph"},
    {"sConversionError", u"%s conversion error"},
    {"sCouldNotCreateImagesDir", u"Could not create images directory\r\n(%s)"},
    {"sDHTConvProgress", u"Brenvolta conversion progress..."},
    {"sDPicNotConverted", u"%d floating pictures out of %d were not converted to inline pictures"},
    {"sDeleteTemplateConfirm", u"Are you sure you want to delete template \"%s\"?"},
    {"sEmptyAltExpression", u"Expression to match against alt text cannot be empty!"},
    {"sEmptyExpression", u"Expression to find cannot be empty!"},
    {"sEmptyPattern", u"Alt Matching Pattern cannot be empty!"},
    {"sEncodingError", u"Previously used encoding (%d) is not available on your system\r\nThe program will use default system Ansi codepage (%d)\r\nas a character set for output (X)HTML document.\r\nEncoding (X)HTML or XML name: %s"},
    {"sEncodingWarning", u"Some of the characters from edited text are not representable\r\nin the chosen encoding (%s)\r\nFirst such character is on the line number %d\r\nSaving in this encoding will result in partial data loss.\r\nUse Unicode encodings UTF-8 or UTF-16 to ensure data consistency.\r\nDo you still want to switch to the chosen encoding scheme?"},
    {"sEnd", u"end"},
    {"sEnterLineFull", u"Enter line (and maybe column) number in the format:\r\n<Decimal line number> [, <Decimal column number>]"},
    {"sEnterLineNumber", u"Enter line number"},
    {"sEnterLineRange", u"Enter line number in the range %d to %d"},
    {"sEnterOutputFileName", u"Please enter name for output file"},
    {"sError", u"Error"},
    {"sErrorAccessingClpb", u"Error while accessing clipboard.\r\n Code %d: %s"},
    {"sErrorAllocMemForClpb", u"Error during allocating memory to save clipboard content"},
    {"sErrorCopyingData", u"Error during copying clipboard data in order to save it:\r\n"},
    {"sErrorCreatingDir", u"Error while creating directory\r\n\"%s\"\r\nError message: \"%s\"\r\nPlease check that drive \"%s\" has enough free space,\r\nand that the program has sufficient rights to write to it."},
    {"sErrorInlinePic", u"Error while converting inline picture or Embed field: %s"},
    {"sErrorLockingMemoryForClpb", u"Error during locking memory to save clipboard content"},
    {"sErrorNumPages", u"Error while calculating total number of pages in the document.\r\nError message: %s"},
    {"sErrorObtainingCLSID", u"Error obtaining CLSID for %s"},
    {"sErrorObtainingCaption", u"Error while obtaining caption for the image #%d: \r\n%s"},
    {"sErrorParsingSForFile", u"Error parsing %s for file %s:\r\n%s"},
    {"sErrorProcessingBookmark", u"Error while processing bookmarks: \r\n%s"},
    {"sErrorProcessingTables", u"Error while processing table. Nesting levels: %d - %d\r\nPlease send the original MS Word document to the developers of Brenvolta\r\nin order to fix this problem."},
    {"sErrorReplacingSearchString", u"Error while trying to make a replacement:\r\nFailed to replace %s with %s"},
    {"sErrorRestoring", u"Error restoring document"},
    {"sErrorSavingBatchOptions", u"Error while saving program's batch options to\r\n\"%s\"\r\nError message: \"%s\"\r\nPlease check that drive \"%s\" has enough free space,\r\nand that the program has sufficient rights to write to it."},
    {"sErrorSavingEditorSettings", u"Error while saving editor settings to\r\n\"%s\"\r\nError message: \"%s\"\r\nPlease check that drive \"%s\" has enough free space,\r\nand that the program has sufficient rights to write to it."},
    {"sErrorSavingOptions", u"Error while saving options:\r\n  %s"},
    {"sErrorLoadingOptions", u"Error while loading options:\r\n%s"},
    {"sExceptionS", u"Exception: %s"},
    {"sFileNoneEncodingS", u"File: none (Encoding: %s)"},
    {"sFileNotFound", u"File \"%s\" was not found."},
    {"sFileS", u"File: %s"},
    {"sFileSEncodingS", u"File: %s (Encoding: %s)"},
    {"sFileSInMemory", u"File: %s (in-memory)"},
    {"sFirstPass", u"Pass 1"},
    {"sFirstSaveText", u"At first save text to file"},
    {"sInputOutputDifferentNames", u"Input and output files must have different names"},
    {"sInternalError3", u"Internal error #3. Exception while processing frame properties"},
    {"sInvalidExpression2", u"Rule #%d cannot be compiled into regular expression\r\nInvalid expression to find: %s\r\nError #%d. Message: %s\r\nCheck the rule syntax."},
    {"sInvalidLocalLink", u"Local link address is invalid for image #%d:\r\nProtocol: \"%s\"\r\nFile \"%s\" does not exist."},
    {"sMenuAbout", u"About"},
    {"sMenuBrenvoltaHomepage", u"Brenvolta Homepage"},
    {"sMenuChangeLanguage", u"Change language"},
    {"sMenuCheckForUpdates", u"Check for updates now"},
    {"sMenuCopySelectedToClpb", u"Copy (X)HTML"},
    {"sMenuEditSelectedHTMLCode", u"Edit (X)HTML"},
    {"sMenuEmailSupport", u"E-mail support"},
    {"sMenuGoToFilenameMarker", u"Go to Filename marker"},
    {"sMenuHelp", u"Help"},
    {"sMenuInsertFilenameMarker", u"Insert Filename marker"},
    {"sMenuLaunchBatchConverter", u"Launch batch converter"},
    {"sMenuSaveDocAs", u"Save as clean (X)HTML"},
    {"sMenuSelectionConvOptions", u"Options"},
    {"sNUMMissing", u"Both \"Referring Link Name\" and \"Backlink Name\" should contain %NUM% substitution variable\r\nin order to make each link unique in the output document."},
    {"sNoBuiltInTemplatesChange", u"You can't change built-in templates.\r\nPlease select a name which differs from any of built-in template names."},
    {"sNoFormatting", u"NO FORMATTING"},
    {"sNoFormattingXHTML", u"NO FORMATTING, XHTML"},
    {"sNoLCID", u"Current output encoding (%d)\r\nDoes not have corresponding LCID\r\nCase insensitive comparisons will work only for ascii-characters!."},
    {"sNoResultedFilesInProject", u"There are no resulted files in the project"},
    {"sNotInSequence", u"Current file was not detected as part of a sequence of resulted files.\r\nDo you want to go to the first resulted file?"},
    {"sOpenDoc", u"At first open some document"},
    {"sOverwritePrompt", u"The edited file was deleted outside of the editor.\r\nDo you want to save currently edited text to the disk?"},
    {"sPicturesUnconverted", u"%d picture(s) have(has) not been converted"},
    {"sProceedAnyway", u"Proceed anyway?"},
    {"sProceedAnywayForAll", u"Proceed anyway, ignoring this and possible other errors?"},
    {"sProcessStart", u"%s process start"},
    {"sProcessingEndnote", u"Processing endnote #%d"},
    {"sProcessingFooter", u"Processing Footer..."},
    {"sProcessingFootnote", u"Processing footnote #%d"},
    {"sProcessingHeader", u"Processing Header..."},
    {"sProcessingHyperlinks", u"Processing hyperlinks"},
    {"sProcessingPageRef", u"Processing page references"},
    {"sProcessingTableParaD", u"Processing table paragraph #%d"},
    {"sProcessingTableRow", u"Processing table row #%d"},
    {"sReachedBound", u"Reached %s of resulted files list.\r\nDo you want to continue search from the %s?"},
    {"sReloadPrompt", u"The edited file was changed outside of the editor.\r\nDo you want to reload the file from disk?"},
    {"sReplaceTemplatePrompt", u"Are you sure you want to replace existing template?"},
    {"sResultingFileExists", u"The resulting file\r\n%s\r\nor folder for its images, already exists.\r\nOverwrite it?"},
    {"sResultingFileExistsInfo", u"The resulting file\r\n(%s)\r\nor folder for its images, already exists.\r\n Current settings prohibit overwriting it"},
    {"sRevertPrompt", u"The currently edited file is the same as you want to edit\r\nDo you want to revert to the file from disk and discard all changes made for\r\n%s ?"},
    {"sRubyTagWarning", u"<RUBY> tag was used, but output document format does not support it\r\nUse either HTML 5.0 or XHTML 2.0 to ensure that <RUBY> tag will be displayed correctly"},
    {"sSTextEditorSettings", u"%s - Text Editor Settings"},
    {"sSaveChangesPrompt", u"Do you want to save changes to\r\n%s?"},
    {"sSaveFilesWarning", u"In order to start installation of the update,\r\nyou should save all opened files.\r\nSave them and reinitiate the update process."},
    {"sSearchTextEmpty", u"Search text is empty"},
    {"sSearchTextNotFound", u"Search text not found"},
    {"sSecondPass", u"Pass 2"},
    {"sSelectOneReplaceRule", u"Select exactly one replace rule first in order to edit it!"},
    {"sSpecialCharsUnconvertedWarning", u"One or more special characters have been converted probably uncorrectly.\r\nCheck that system clipboard is not blocked."},
    {"sTablesConvertedUncorrectly", u"tables have been converted probably uncorrectly."},
    {"sTemplateAllFormattingHTML", u"This template enables all formatting attributes saving. Use it when you want to obtain the same appearance of the resulting HTML as the original MS Word document."},
    {"sTemplateAllFormattingXHTML", u"This template enables all formatting attributes saving. Use it when you want to obtain the same appearance of the resulting XHTML as the original MS Word document."},
    {"sTemplateAllFormattingXHTMLIndent", u"This template enables all formatting attributes saving, and XHTML output format. Also tags will be hierarchically indented for easy viewing and editing."},
    {"sTemplateNoFormattingHTML", u"This template disables all formatting attributes saving. Use it when you want to obtain only pure HTML without formatting."},
    {"sTemplateNoFormattingXHTML", u"This template disables all formatting attributes saving. Use it when you want to obtain only pure XHTML without formatting."},
    {"sTextBoxesNotConverted", u"%d Text Boxes out of %d were not converted to shapes"},
    {"sUnableAccessDocBrowser", u"Unable to access Document Interface of WebBrowser"},
    {"sUnableConvertPicture", u"Unable to convert picture. Exception message:"},
    {"sUnableCreateOutputFile", u"Unable to create output file\r\n%s"},
    {"sUnableDetermineCellWidth", u"Unable to determine width of one of table cells.\r\nSome columns of the output HTML table may have a wrong width\r\nYou may send the original MS Word document to us for analysis."},
    {"sUnableFindAlt", u"Unable to find \"Alt\" text for image # %d"},
    {"sUnableInitializeGDIPLUS", u"Unable to initialize GDIPLUS image processing library\r\nWhile processing image #%d"},
    {"sUnableObtainPageMargins", u"Unable to obtain page margins parameters. Used default."},
    {"sUnableParseURL", u"Unable to parse and open URL \"%s\""},
    {"sUnableReopenInputFile", u"Unable to reopen input file"},
    {"sUnableToFindGDIPLUS", u"Could not find gdiplus.dll, which is needed to process images"},
    {"sUnableToFindTempDir", u"Could not find temp dir\r\n(%s)"},
    {"sUnableToReopen", u"Brenvolta was unable to re-open saved original document\r\n(%s)\r\nIf you wish to continue working with it, you should do it manually"},
    {"sUnableToRestoreOptions", u"Unable to restore original MS Word options\r\nPlease do this manually."},
    {"sWrappedThreasholdNegative", u"Calculated word wrapping threshold reached negative value.\r\nIt was set to the safe value of 40 from the beggining of the line.\r\nPlease increase the word wrap margin value"},
};

// The English texts point into the registered constant tables (string literals), so
// building the table copies no text: one sorted array, searched by name.
struct Entry {
  // Both fields are views built from the registered MessageConst pointers, so the entry owns no
  // characters and stays valid only as long as the pointed-to name and text do.
  std::string_view name;
  std::u16string_view english;
};

// Heterogeneous comparator for std::lower_bound that compares an entry's name with a bare name, so
// a search needs no Entry built. It uses the same byte-wise string_view order as the constructor's
// stable_sort, which lower_bound requires.
bool name_less(const Entry& e, std::string_view name) { return e.name < name; }

// The only shared state of this file: lock guards both english and translated, and every function
// below takes it, shared for reads and unique for writes.
struct Table {
  std::shared_mutex lock;
  std::vector<Entry> english;  // sorted by name, one entry per name
  // std::less<> makes the map transparent, so find accepts a std::string_view name without
  // building a std::string key.
  std::map<std::string, std::u16string, std::less<>> translated;
  // Runs once, inside table(), before any lookup or registration can reach the array.
  Table() {
    // Reserving the exact total means the push_backs below never reallocate.
    english.reserve(std::size(kSharedMessages) + std::size(kServiceMessages));
    // Shared texts are pushed before the service texts, so after the stable sort a service entry
    // follows a shared entry of the same name and is the one kept.
    for (const auto& m : kSharedMessages) english.push_back({m.name, m.english});
    for (const auto& m : kServiceMessages) english.push_back({m.name, m.english});
    // A later entry of a name replaces an earlier one: keep the last of each run.
    std::stable_sort(english.begin(), english.end(),
                     [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // Compacts in place: out never moves ahead of it, so writing through out only overwrites slots
    // already read. Example: sResultingFileExistsInfo is in both tables; after sorting, the shared
    // copy sits directly before the service copy, the check below skips the shared one, and only
    // the service one is written through out.
    auto out = english.begin();
    for (auto it = english.begin(); it != english.end(); ++it) {
      // An element is dropped when its successor has the same name; the last of each run has a
      // different successor or none, so exactly one entry per name survives.
      if (std::next(it) != english.end() && std::next(it)->name == it->name) continue;
      *out++ = *it;
    }
    // Cuts off the leftover tail of the compaction; from here the array is sorted with unique
    // names, which find and register_messages rely on.
    english.erase(out, english.end());
  }
  // Binary search over the sorted array, giving nullptr when the name is absent. The pointer
  // points into the vector, so it is usable only while the caller holds the lock: an insert in
  // register_messages may reallocate and move every entry.
  const Entry* find(std::string_view name) const {
    auto it = std::lower_bound(english.begin(), english.end(), name, name_less);
    // lower_bound yields the first entry not less than name; it is a hit only when that name is
    // equal, and the end iterator means every stored name sorts before it.
    return it != english.end() && it->name == name ? &*it : nullptr;
  }
};

// Function-local static: built on the first call, with thread-safe initialization under the
// language rules, so a registration made from another file's static initializer still finds a
// fully built table whatever the initialization order.
Table& table() {
  static Table t;
  return t;
}

// Starts at 1 and only grows; a caller holding an older value knows that a registration or a
// translation change has happened since.
std::atomic<std::uint64_t> generation{1};

}  // namespace

// Merges a module's constants one at a time, inserting each at its lower_bound position so the
// array stays sorted with one entry per name.
void register_messages(std::span<const MessageConst> items) {
  auto& t = table();
  std::unique_lock g(t.lock);
  // Duplicates inside items follow the constructor's rule: the second occurrence finds the first
  // one and overwrites its text, so the later entry wins.
  for (const auto& m : items) {
    // The view is built from the raw name pointer and then stored in the table, so the name's
    // characters must live as long as the table, just like the English text.
    const std::string_view name = m.name;
    // An existing name keeps its slot and only its English view changes. A new name is inserted at
    // the slot that preserves the order, which shifts later entries and may reallocate.
    auto it = std::lower_bound(t.english.begin(), t.english.end(), name, name_less);
    if (it != t.english.end() && it->name == name)
      it->english = m.english;
    else
      t.english.insert(it, Entry{name, m.english});
  }
  // Bumped once per call, even for an empty span, while the unique lock is still held, so a reader
  // that sees the new number and then takes the shared lock also sees the merged entries.
  generation.fetch_add(1, std::memory_order_acq_rel);
}

// The acquire load pairs with the acq_rel increments; comparing two results only tells whether
// something changed in between, not what changed.
std::uint64_t messages_generation() { return generation.load(std::memory_order_acquire); }

// Reads only the English array and ignores any translation, copying the text into a new string
// while the shared lock is held.
std::u16string msg_english(std::string_view name) {
  auto& t = table();
  std::shared_lock g(t.lock);
  const Entry* e = t.find(name);
  return e ? std::u16string(e->english) : std::u16string();
}

// True only for registered English names; a name present only in the translation map counts as
// unknown here, although msg still returns its translated text.
bool msg_known(std::string_view name) {
  auto& t = table();
  std::shared_lock g(t.lock);
  return t.find(name) != nullptr;
}

// Lookup order is translation, then English, then name. Example: with a translation holding
// sOpenDoc, msg("sOpenDoc") returns that text; after clear_translation it returns the English
// text; an unregistered, untranslated name comes back as the name converted by from_utf8.
std::u16string msg(std::string_view name) {
  auto& t = table();
  std::shared_lock g(t.lock);
  // The translated text is copied out under the lock, so a later set_translation cannot affect the
  // returned string.
  if (auto it = t.translated.find(name); it != t.translated.end()) return it->second;
  if (const Entry* e = t.find(name)) return std::u16string(e->english);
  return from_utf8(name);
}

// Unlike msg, there is no English or name fallback, so a caller can tell a translated text from a
// missing one; an empty translated text still counts as present.
std::optional<std::u16string> msg_translated(std::string_view name) {
  auto& t = table();
  std::shared_lock g(t.lock);
  if (auto it = t.translated.find(name); it != t.translated.end()) return it->second;
  return std::nullopt;
}

// Uses the translated text as the format and the English text, or the name, as the fallback, then
// leaves the choice to format_or. A translation that puts %d where the argument is text is
// rejected, the English format is tried with the same arguments, and if that fails too the English
// text comes back unformatted.
std::u16string msg_fmt(std::string_view name, FormatArgs args) {
  // msg() formatted, with the English text (or the name) as the fallback: both
  // looked up at once, without copies.
  auto& t = table();
  // The shared lock stays held through format_or, because text may view a string inside the
  // translated map that set_translation would otherwise replace mid-call.
  std::shared_lock g(t.lock);
  const Entry* english = t.find(name);
  // Owns the converted name when there is no English entry. It must be declared before fallback,
  // which views it, and it lives until the function returns, so the view stays valid during
  // formatting.
  const std::u16string named = english ? std::u16string() : from_utf8(name);
  // Without a translation, the format and the fallback are the same view, so a format that does
  // not fit its arguments goes straight to the unformatted English text.
  const std::u16string_view fallback = english ? english->english : std::u16string_view(named);
  const auto translated = t.translated.find(name);
  const std::u16string_view text = translated != t.translated.end() ? std::u16string_view(translated->second) : fallback;
  return format_or(text, fallback, args);
}

void set_translation(std::map<std::string, std::u16string, std::less<>> texts) {
  auto& t = table();
  std::unique_lock g(t.lock);
  t.translated = std::move(texts);
  // Bumped even when the new map equals the old one, so kept texts count as stale after every
  // call.
  generation.fetch_add(1, std::memory_order_acq_rel);
}

// With an empty map, every lookup in msg and msg_fmt falls through to the English text or the
// name.
void clear_translation() { set_translation({}); }

// Returns a full copy taken under the shared lock, so later set_translation calls do not change
// what the caller holds.
std::map<std::string, std::u16string, std::less<>> current_translation() {
  auto& t = table();
  std::shared_lock g(t.lock);
  return t.translated;
}

}  // namespace brv
