/*
 * Finds, in a conversion result's statistics tree, the HTML file (or, when asked, picture) that
 * follows or precedes a given one, and steps the editor or browser to it. GetFirstResultedFile
 * runs SearchItem, SearchStatistics and SearchImages over one shared Search record. While
 * skipping, they walk only toward the current file's statistics until the pattern matches; then
 * the next existing file in walk order is the answer. BrowseResultFile drives the finder through
 * the questions at either end and opens the answer.
 */
#include "ui/viewer/result_files.h"

#include "options/batch_list.h"
#include "platform/files.h"
#include "base/messages.h"
#include "options/statistics.h"
#include "ui/editor/editor_services.h"

namespace brv {

namespace {

// File names are compared as the file system does: exactly.
bool SameFile(const std::u16string& a, const std::u16string& b) { return a == b; }

// Visits indexes 0..n-1, or n-1..0 when backward, skips null items and stops at the first item fn
// accepts; with n == 0 it returns false at once.
template <class List, class Fn>
bool Walk(const List& list, bool backward, Fn&& fn) {
  const size_t n = list.Count();
  for (size_t k = 0; k < n; ++k) {
    const size_t i = backward ? n - 1 - k : k;
    if (auto* item = list.At(i); item && fn(*item)) return true;
  }
  return false;
}

}  // namespace

// ---- Finder ----

std::u16string TFileFinder::GetFirstResultedFile(bool /*search_all*/, TStatistics*& stat, TStatistics*& sub_stat,
                                                 bool seek_for_images, const std::u16string& pattern,
                                                 bool& not_in_results, bool move_back) {
  Search s;
  s.stat = stat;
  s.sub_stat = sub_stat;
  s.move_back = move_back;
  s.seek_images = seek_for_images;
  // A known position means the current file must be met first; with none, the first file of the
  // walk is the answer.
  s.skipping = stat || sub_stat;
  // The pattern names the current file only while it is being looked for.
  if (s.skipping) s.pattern = pattern;
  TStatistics* root = Root ? Root->Statistics() : nullptr;
  if (root) {
    s.root_stat = root;
    SearchItem(s, *root, true);
  }
  // Still skipping here means the current file was never met, or there is no root statistics; the
  // answer is then empty.
  not_in_results = s.skipping;
  stat = s.stat;
  sub_stat = s.sub_stat;
  return not_in_results ? std::u16string() : s.pattern;
}

TOnGetFirstResultedFileFromSelectedItems TFileFinder::AsEvent() {
  return [this](bool all, TStatistics*& stat, TStatistics*& sub, bool images, const std::u16string& pattern,
                bool& not_in, bool back) { return GetFirstResultedFile(all, stat, sub, images, pattern, not_in, back); };
}

bool TFileFinder::SearchItem(Search& s, TStatistics& item, bool /*is_root*/) {
  if (s.skipping && s.stat != &item) return false;
  if (!item.IsFolder) return SearchStatistics(s, item);
  // While skipping, only the child that listed the current file is searched; once the file is met
  // there, the children after it in walk order are searched for the answer.
  return Walk(item.SubItems, s.move_back, [&](TStatistics& sub) {
    if (s.skipping && &sub != s.sub_stat) return false;
    return SearchStatistics(s, sub);
  });
}

bool TFileFinder::SearchStatistics(Search& s, TStatistics& stats) {
  // Backward, pictures are visited before HTML files, the mirror of the forward order, so stepping
  // back retraces stepping forward.
  if (s.move_back && (s.skipping || s.seek_images) && SearchImages(s, stats)) return true;
  const bool found = Walk(stats.OutputFileNames2, s.move_back, [&](TOutputFileInfo& f) {
    if (f.FileType != TOutputFileType::oftHTML || f.Filename.empty()) return false;
    if (!s.skipping) {
      if (!FileExists(f.Filename)) return false;
      s.pattern = f.Filename;
      s.stat = s.root_stat;
      s.sub_stat = &stats;
      return true;
    }
    // The current file is not itself the answer: the match only ends skipping and returns false,
    // so the walk goes on. Example: outputs a.html, b.css, c.html, current a.html, forward: a ends
    // skipping, b is not HTML, c is the answer if it exists.
    if (&stats == s.sub_stat && SameFile(f.Filename, s.pattern)) {
      s.skipping = false;
      s.pattern.clear();
      s.stat = s.sub_stat = nullptr;
    }
    return false;
  });
  if (found) return true;
  return !s.move_back && (s.skipping || s.seek_images) && SearchImages(s, stats);
}

bool TFileFinder::SearchImages(Search& s, TStatistics& stats) {
  return Walk(stats.SavedImages2, s.move_back, [&](TImageFileInfo& f) {
    if (f.Filename.empty()) return false;
    if (!s.skipping) {
      // Pictures are answers only when they were asked for; otherwise they are looked at
      // only to find the current file among them.
      if (!s.seek_images || !FileExists(f.Filename)) return false;
      s.pattern = f.Filename;
      s.stat = s.root_stat;
      s.sub_stat = &stats;
      return true;
    }
    if (&stats == s.sub_stat && SameFile(f.Filename, s.pattern)) {
      s.skipping = false;
      s.pattern.clear();
      s.stat = s.sub_stat = nullptr;
    }
    return false;
  });
}

// ---- Stepping ----

void BrowseResultFile(bool forward, std::uint32_t default_encoding, std::u16string current_file,
                      const TOnGetFirstResultedFileFromSelectedItems& finder, const TOnEditFile& opener,
                      TStatistics* stat, TStatistics* sub_stat, bool seek_for_images, IEditorServices& services,
                      QWidget* parent) {
  // The encoding of the statistics that listed the file wins, then the whole result's, then the
  // caller's default.
  auto encoding_of = [default_encoding](TStatistics* st, TStatistics* sub) {
    if (sub) return sub->OutputEncoding;
    if (st) return st->OutputEncoding;
    return default_encoding;
  };
  auto ask = [&](const std::u16string& text) {
    return EditorMessage(services, parent, text, kMbYesNoCancel | kMbIconQuestion) == kIdYes;
  };
  auto none = [&] { EditorMessage(services, parent, msg("sNoResultedFilesInProject"), kMbOk | kMbIconError); };
  auto open = [&](const std::u16string& file, TStatistics* st, TStatistics* sub) {
    if (opener) opener(file, encoding_of(st, sub), st, sub);
  };

  bool restart = false;
  while (true) {
    // No position: the current file is not among the results, so the user may start over,
    // searching forward from the first file.
    if (!stat && !sub_stat) {
      if (!ask(msg("sNotInSequence"))) return;
      restart = true;
      forward = true;
    }
    if (!finder) return none();
    bool not_in_results = false;
    const std::u16string answer =
        finder(true, stat, sub_stat, seek_for_images, current_file, not_in_results, !forward);
    // The finder never met the current file: the position is dropped and the loop comes back to
    // the question above.
    if (not_in_results) {
      current_file.clear();
      stat = sub_stat = nullptr;
      continue;
    }
    if (!answer.empty() && FileExists(answer)) return open(answer, stat, sub_stat);
    // Starting over found nothing, so there is no bound to wrap around.
    if (restart) return none();
    break;
  }
  const std::u16string end = msg(forward ? "sEnd" : "sBeginning");
  const std::u16string start = msg(forward ? "sBeginning" : "sEnd");
  // At the end going forward the user may go on from the beginning, and the reverse going
  // backward; that search has no position and no pattern.
  if (!ask(msg_fmt("sReachedBound", {end, start}))) return;
  TStatistics *first_stat = nullptr, *first_sub = nullptr;
  bool not_in_results = false;
  const std::u16string answer = finder(true, first_stat, first_sub, seek_for_images, u"", not_in_results, !forward);
  if (!answer.empty() && FileExists(answer)) return open(answer, first_stat, first_sub);
  none();
}

// ---- Start-up options ----

const ClassInfo& TCommandLineOptions::StaticClassInfo() {
  using C = TCommandLineOptions;
  // Built once, on the first call: each stored property is registered by name with its member, on
  // top of Component's.
  static const ClassInfo info = ClassBuilder<C>("TCommandLineOptions", &Component::StaticClassInfo())
                                    .boolean("AllowOnlyOneInstance", &C::AllowOnlyOneInstance)
                                    .boolean("SaveLastUsedPage", &C::SaveLastUsedPage)
                                    .boolean("ShowToolbarHints", &C::ShowToolbarHints)
                                    .boolean("AutoSaveProjectOnExit", &C::AutoSaveProjectOnExit)
                                    .boolean("AutoMinimizeToTray", &C::AutoMinimizeToTray)
                                    .boolean("AutoStart", &C::AutoStart)
                                    .boolean("AutoClose", &C::AutoClose)
                                    .wide_string("ProjectFile", &C::ProjectFile)
                                    .wide_string("LogFile", &C::LogFile)
                                    .integer("LastUsedPage", &C::LastUsedPage)
                                    .build();
  return info;
}

}  // namespace brv
