/*
 * Keeps a process-wide catalogue of user-facing texts keyed by constant name: an English table
 * seeded from kServiceMessages and extended by register_messages, and a translated table that
 * set_translation replaces whole. Lookups try the translation first, then English, then the name
 * itself, so an unknown or untranslated name still yields some text. Both tables live in one
 * lazily built Table behind a shared mutex. Lookups take it shared and may run in parallel, while
 * registration and translation changes take it exclusively.
 */
#include "services/messages.h"

#include <mutex>
#include <shared_mutex>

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
};

// Holds both tables behind one reader/writer lock. The transparent comparator std::less<> lets
// find take a std::string_view without building a std::string for each lookup.
struct Table {
  std::shared_mutex lock;
  std::map<std::string, std::u16string, std::less<>> english;
  std::map<std::string, std::u16string, std::less<>> translated;
  // Seeding inside the static object's construction means the service texts exist before any
  // caller can reach the lock.
  Table() {
    for (const auto& m : kServiceMessages) english[m.name] = m.english;
  }
};

// A function-local static is built on first use, and the language makes that initialisation
// thread-safe. Callers running during other translation units' static initialisation therefore
// still get a built table.
Table& table() {
  static Table t;
  return t;
}

}  // namespace

// Uses assignment, not insert: a name registered twice keeps the text of the last call, which also
// replaces a service text of the same name.
void register_messages(std::span<const MessageConst> items) {
  auto& t = table();
  std::unique_lock g(t.lock);
  for (const auto& m : items) t.english[m.name] = m.english;
}

// Ignores any translation. An unknown name yields an empty string, which a caller cannot tell from
// a known empty text such as sEmptyConstant without msg_known.
std::u16string msg_english(std::string_view name) {
  auto& t = table();
  std::shared_lock g(t.lock);
  auto it = t.english.find(name);
  return it == t.english.end() ? std::u16string() : it->second;
}

bool msg_known(std::string_view name) {
  auto& t = table();
  std::shared_lock g(t.lock);
  return t.english.find(name) != t.english.end();
}

// Never returns empty for an unknown name: with no translation and no English entry, the name
// itself is returned, converted from UTF-8. Untranslated, msg("sNone") gives u"none" and
// msg("noSuchName") gives u"noSuchName".
std::u16string msg(std::string_view name) {
  auto& t = table();
  std::shared_lock g(t.lock);
  if (auto it = t.translated.find(name); it != t.translated.end()) return it->second;
  if (auto it = t.english.find(name); it != t.english.end()) return it->second;
  return from_utf8(name);
}

// Builds the English fallback the way msg would, except that a known name with empty English text
// (sEmptyConstant) keeps an empty fallback instead of its name. format_or receives the chosen
// text, that fallback and the arguments.
std::u16string msg_fmt(std::string_view name, FormatArgs args) {
  std::u16string fallback = msg_english(name);
  if (fallback.empty() && !msg_known(name)) fallback = from_utf8(name);
  return format_or(msg(name), fallback, args);
}

// Takes the map by value so the caller's copy or temporary is moved in under the exclusive lock.
// The previous translation is dropped whole, never merged.
void set_translation(std::map<std::string, std::u16string, std::less<>> texts) {
  auto& t = table();
  std::unique_lock g(t.lock);
  t.translated = std::move(texts);
}

// An empty translated table makes msg fall back to English for every name.
void clear_translation() { set_translation({}); }

}  // namespace brv
