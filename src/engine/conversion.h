#pragma once
// The working state of one conversion. Its caller makes one Conversion (a local of the
// entry, or a member of the object that runs a batch document) and every step of the
// engine that reads or writes the run's state gets it as its first parameter.
#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/body_buffer.h"
#include "engine/conversion_mode.h"
#include "engine/escape_entries.h"
#include "engine/formatting_types.h"
#include "engine/pending_output.h"
#include "engine/replace_rules.h"
#include "engine/stage_state.h"
#include "options/opt.h"
#include "options/report_items.h"
#include "options/statistics.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "services/progress.h"
#include "services/request_events.h"
#include "word/word.h"

namespace brv {

namespace images {
class IPictureRenderer;
class PreparedPictures;
class RenderPools;
}  // namespace images
class IBrowserPrograms;

class IConversionPrompts;
struct TCharacterLinks;
template <class CharT>
class BasicRegExpr;

// Input and result names of the run.
struct EngineResultInfo {
  std::u16string InputFileName;
  std::u16string ResultFileName;
  std::uint32_t OutputEncoding = 0;
};

// The tokens the output is written with (InitOutputTokens): line break, tag and
// attribute forms, and the escape table of the output's code page.
struct ConversionTokens {
  std::string LineBreak;
  std::string EmptyTagEnd = ">";
  std::string AnchorAttr;
  std::string CompatAnchorAttr;
  std::string InlineStyleSpace;
  char DefaultChar = '?';
  // The escape table (escape_table.cpp), kEscapeEntrySize bytes per unit. Units below 256,
  // which the options change, are the conversion's own; the others are the code page's
  // entries, shared by every conversion that writes it, until the conversion sets one of
  // them (it then gets its own copy of the whole table).
  std::array<char, 256 * kEscapeEntrySize> EscapeLow{};
  std::shared_ptr<const CodePageEscapes> EscapeShared;
  std::vector<char> EscapeOwn;  // empty, or kEscapeEntries entries
  std::bitset<256> LeadBytes;
};

// The assembly of a conversion's output files: the fixed pieces around the body, the
// head, style sheet and script buffers, and the part files.
struct ConversionAssembly {
  // Output pieces.
  std::string DocumentStart, HeadStart, HeadEnd, BodyStart, BodyEnd, HtmlEnd, MainScript;
  std::string HeadBuffer, StyleBuffer, ScriptBuffer;        // capacity buffers ...
  std::size_t HeadUsed = 0, StyleUsed = 0, ScriptUsed = 0;  // ... and their used lengths
  std::string StyleElementStart, StyleElementEnd, ScriptElementStart, ScriptElementEnd;
  std::u16string CssFileName, ScriptFileName, MainResultFileName;

  // Bookmark name (in any letter case, as Word compares them) to the file name of the
  // part that holds it.
  struct NameLessCi {
    bool operator()(const std::u16string& a, const std::u16string& b) const { return wide_compare_ci(a, b) < 0; }
  };
  std::map<std::u16string, std::u16string, NameLessCi> BookmarkFiles;
  // Part files: every part's file name with its folder, part 1 first (empty without
  // splitting), once the pre-pass has named them.
  std::vector<std::u16string> PartFileNames;
  bool PartsScanned = false;
  // The part being written (1 without splitting).
  int CurrentPartNumber = 1;
};

// What a run is given and, once it is set up, reads: the mode, the document and Word,
// the options and the output tokens made from them, and the caller's services. The
// set-up (ConversionRun) fills them in and Word's session swaps in the temporary copy
// (Doc, UserDoc). Only the set-up changes options, through mutable_opt(): the caller's
// steps and dialogs, the meta tags' values, what the output format and a selection
// force, and, as ConvertToOutput begins, the splitting level's lower bound and the
// template's places of insertion. While the run converts it only reads them: what
// changes with the walk is its own (the splitting left off in headers, footers and
// notes and a later part's title are in Walk; SplittingLevel() and TitleTagValue() give
// the values in force). A step that only reads these takes a const ConversionInputs&,
// so its signature says it changes nothing of the run.
struct ConversionInputs {
  ConversionInputs() = default;
  explicit ConversionInputs(std::unique_ptr<TOpt> options) : Opt(std::move(options)) {}

  ConversionMode Mode = ConversionMode::Document;
  // The document being converted (a temporary copy in document mode) and Word.
  std::shared_ptr<word::Document> Doc;
  // The user's document while Doc is the temporary copy (document mode).
  std::shared_ptr<word::Document> UserDoc;
  word::Application* App = nullptr;
  // Program folder, with a trailing separator.
  std::u16string AppPath;

  // Options of the run: the run's own copy of the options model's object, which
  // the run adjusts to its output format and mode (never null).
  std::unique_ptr<TOpt> Opt = std::make_unique<TOpt>();
  const TOpt& opt() const { return *Opt; }
  TOpt& mutable_opt() { return *Opt; }

  // Output tokens and escape table (InitOutputTokens).
  ConversionTokens Tokens;

  // The program title written into the generator meta element.
  std::u16string ProgramTitle = u"Brenvolta";
  // Where the driver's questions go (not owned; none: the answer is No).
  IConversionPrompts* Prompts = nullptr;
  // The run belongs to a batch: no browser is opened, no question asked of a user.
  bool BatchRun = false;
  // Where programs are started and which browsers there are (null: the system's
  // spawner and the user's browser list).
  ProcessSpawner* Spawner = nullptr;
  const IBrowserPrograms* Browsers = nullptr;
  // The caller's pools of metafile children the local renderer sends to (not owned;
  // null: the renderer's own).
  images::RenderPools* RendererPools = nullptr;
  // The run's progress reporter over the caller's sink, made with the document (null
  // without one).
  std::unique_ptr<TProgressIndicator> Progress;
  // The run's request events (cancel, time-out, skip, pause): the caller's, or the
  // host's interactive ones (never null).
  std::shared_ptr<RequestEvents> Requests = RequestEvents::interactive();
  // Caller's buffer that receives a selection conversion (not owned).
  std::string* OutputStream = nullptr;
};

struct Conversion : ConversionInputs {
  Conversion() = default;
  // A fresh record whose options are a copy of Options.
  explicit Conversion(const TOpt& options) : ConversionInputs(std::make_unique<TOpt>(options)) {}

  // Makes the record equal to Conversion(Options) (to Conversion() without Options),
  // keeping the storage of the tag stack and of the outermost table level's formatting
  // cache: their fresh forms are sizeable, and every conversion starts and ends with a
  // reset.
  void Reset(const TOpt* options = nullptr);
  // The record of a finished run: as Reset(), but the run's options object stays. A
  // batch conversion ends every document so and begins the next with Reset(Options),
  // which replaces the options anyway: making a default object in between would be
  // work nobody reads.
  void Release();

  // Word's session around the run: the user's document and its temporary copy.
  WordSessionState Session;
  bool CommandsExecuted = false;
  bool SelectionInOneCell = false;
  // The open frame division lies inside a table cell: it ends before the cell does.
  bool FrameDivInCell = false;
  // The images folder and the numbers given to pictures so far.
  ImageState Images;
  // How pictures become pixels (made at the first picture; tests may set their own).
  // The picture members are owned here alone; shared_ptr only lets the record hold them
  // without the images stage's types.
  std::shared_ptr<images::IPictureRenderer> PictureRenderer;
  // Raster pictures of the main text prepared ahead of the walk by PictureRenderer
  // (declared after it: ended before it).
  std::shared_ptr<images::PreparedPictures> PicturesAhead;
  // The body's buffer.
  std::unique_ptr<BodyBuffer> BufferStream;
  // The run's files until it has succeeded (its images folder too, when it made it).
  PendingOutput Pending;

  // The search-and-replace rules, checked and compiled for the output code page.
  ReplaceRules PreparedRules;

  // The assembly of the output files.
  ConversionAssembly Assembly;
  bool PageLayoutTable = false;
  int TextWidth = 0;
  // The least left indent, in points, that a paragraph, a list or a table is written
  // with: 0, so that nothing starts left of the window; minus the page's left margin
  // where the body has that margin in fixed units (HangingRoom), as Word lets text hang
  // into the margin.
  int LeastLeftIndent = 0;
  // Available width of the outermost table level, in points.
  int OuterAvailableWidth = 0;

  EngineResultInfo RI;
  // What the run produced: the shared statistics record the batch entry returns (never
  // null).
  std::unique_ptr<TStatistics> Stat = std::make_unique<TStatistics>();

  // The user's additional back link of the note being written.
  std::string NoteExtraHtml;

  // Where the walk is in the document.
  WalkState Walk;
  // The splitting level in force: the option's, but 0 while a header, footer or note
  // story is written.
  int SplittingLevel() const { return Walk.SplittingSuppressed ? 0 : opt().SplittingLevel; }
  // The title tag's effective value in force: with the part's title in place of the
  // document's from the second part on (empty without a title tag).
  std::u16string TitleTagValue() const {
    const TMetaTag* tag = opt().MetaTags.Count() > 0 ? opt().MetaTags.At(0) : nullptr;
    if (!tag) return {};
    return Walk.PartTitle ? tag->GetEffectiveValue(*Walk.PartTitle) : tag->GetEffectiveValue();
  }
  bool ClipboardFailed = false;
  int IndentLevel = 0;

  // The formatting of the paragraph and the character being written, and of the ones before.
  FormattingState Formatting;

  // Inline elements of the paragraph being written; entry 0 is its block element.
  static constexpr std::size_t kTagStackSize = 18;
  std::vector<TTagInfo> TagStack = std::vector<TTagInfo>(kTagStackSize);
  int TagTop = 0;

  // Table levels; element 0 is outside any table.
  std::vector<TTableAggrInfo> TableStack = std::vector<TTableAggrInfo>(1);
  std::size_t CurTableIndex = 0;
  TTableAggrInfo& CurTable() { return TableStack[CurTableIndex]; }

  // The anchors written and the bookmarks linked to.
  AnchorState Anchors;

  // The document's styles as the style sheet reads and writes them.
  StyleState Styles;
  // Ruby elements were written (a closing warning names them for formats without them).
  bool RubyUsed = false;
  // The field scripts met so far (paragraph/scripts.cpp).
  ScriptState Scripts;

  // The lists written so far (paragraph/lists.cpp).
  ListState Lists;
  // The too narrow wrapping width was reported.
  bool WrapWarningGiven = false;
  // Script addresses that were reported and written as plain text.
  std::set<std::u16string> ScriptLinksDropped;
  // The pattern of web and e-mail addresses in text, compiled when first needed.
  std::shared_ptr<BasicRegExpr<char16_t>> UrlRegExpr;

 private:
  struct NoStacks {};
  Conversion(std::unique_ptr<TOpt> options, NoStacks)
      : ConversionInputs(std::move(options)), TagStack(), TableStack() {}
  void Refresh(std::unique_ptr<TOpt> options);
};

}  // namespace brv
