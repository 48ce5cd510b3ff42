#include "services/statistics_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "services/codepages.h"
#include "base/exceptions.h"
#include "services/local_progress.h"
#include "base/messages.h"
#include "services/shell_utils.h"
#include "services/utils.h"

namespace brv {

TStatNode::~TStatNode() {
  if (Data.Statistics && Data.Statistics->TreeNode == this) Data.Statistics->TreeNode = nullptr;
}

TStatNode* TStatNode::Add(TestRec data) {
  auto node = std::make_unique<TStatNode>();
  node->Data = std::move(data);
  node->Parent = this;
  Children.push_back(std::move(node));
  return Children.back().get();
}

std::u16string ByteSizeText(std::int64_t size) {
  if (size < 1024) return from_utf8(std::to_string(size)) + u" bytes";
  static const char16_t* units[] = {u"KB", u"MB", u"GB", u"TB", u"PB"};
  double v = static_cast<double>(size) / 1024;
  int u = 0;
  while (v >= 1000 && u < 4) {
    v /= 1024;
    ++u;
  }
  int decimals = v < 10 ? 2 : (v < 100 ? 1 : 0);
  double scale = std::pow(10.0, decimals);
  double cut = std::floor(v * scale) / scale;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f ", decimals, cut);
  return from_utf8(buf) + units[u];
}

namespace {

std::u16string date_time_text(TDateTime t) {
  std::time_t secs = static_cast<std::time_t>(std::llround((t - 25569.0) * 86400.0));
  std::tm tm{};
  gmtime_r(&secs, &tm);  // the value already holds local time
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return from_utf8(buf);
}

std::u16string encoding_text(std::uint32_t encoding) {
  bool found = false;
  std::u16string name;
  CodePageName(encoding, u"", found, name, true);
  if (found) return name;
  return u"(" + msg("sCodepage") + u" #" + from_utf8(std::to_string(encoding)) + u")";
}

std::u16string normalise_breaks(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      out += u"\r\n";
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (text[i] == u'\n') {
      out += u"\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::u16string hex8(std::uint32_t v) { return format_or(u"%.8x", u"%.8x", {v}); }

bool exists_any(const std::u16string& name) { return FileExists(name) || DirectoryExists(name); }

TestRec line(std::u16string caption, int image = 8) {
  TestRec r;
  r.Caption = std::move(caption);
  r.ImageIndex = image;
  return r;
}

}  // namespace

TStatNode* TStatisticsSaver::AddStatisticsNode(TStatistics& s, TStatNode* parent) {
  int type = static_cast<int>(s.StatisticsType);
  if (type > 2) throw WideException(u"Unknown statistics type");
  TestRec top;
  top.Caption = s.InputFileName;
  if (s.SubItems.Count() > 0) top.Caption += u" " + msg_fmt("sDSubItems", {static_cast<int>(s.SubItems.Count())});
  if (type == 2) top.Caption += u" " + msg_fmt("sRatio", {static_cast<long long>(s.GetSizeRatio())});
  if (type == 1 && s.SubItems.Count() == 0) top.Caption += u" " + msg_fmt("sDReplacements", {s.GetTotalReplacementsMade()});
  top.FileName = s.InputFileName;
  top.FileKind = type == 2 ? 2 : 1;
  top.ImageIndex = GetResultCodeImageIndex(s.ErrorCode, s.IsFolder);
  top.Statistics = &s;
  TStatNode* node;
  if (parent) {
    node = parent->Add(std::move(top));
  } else {
    roots_.push_back(std::make_unique<TStatNode>());
    roots_.back()->Data = std::move(top);
    node = roots_.back().get();
  }
  if (s.TreeNode) s.TreeNode->StatisticsGone();  // only the newest line keeps the link
  s.TreeNode = node;

  if (type == 2) node->Add(line(msg_fmt("sTotalInputSize", {ByteSizeText(s.GetTotalInputSize())})));
  if (type == 0 || type == 2) node->Add(line(msg_fmt("sTotalOutputSize", {ByteSizeText(s.GetTotalOutputSize())})));
  if (type == 2) node->Add(line(msg_fmt("sOptimizationRatio", {static_cast<long long>(s.GetSizeRatio())})));
  if (type == 0) node->Add(line(msg_fmt("sOutputEncodingS", {encoding_text(s.OutputEncoding)})));
  if (type == 0 || type == 1) node->Add(line(msg_fmt("sTotalReplacements", {s.GetTotalReplacementsMade()})));
  TDateTime start = s.GetStartTime(), end = s.GetEndTime();
  if (start != 0) node->Add(line(msg_fmt("sStartProcessingTime", {date_time_text(start)})));
  if (end != 0 && end >= start) node->Add(line(msg_fmt("sEndProcessing", {date_time_text(end)})));
  if (start != 0 && end != 0 && end >= start) {
    auto ms = std::chrono::milliseconds(std::llround((end - start) * 86400000.0));
    node->Add(line(msg_fmt("sTotalProcessingTime", {FormatDuration(ms)})));
  }
  if (type == 1 || type == 2) {
    TestRec backup;
    if (s.BackupFile.empty()) {
      backup = line(msg_fmt("sBackupFileS", {u"(" + msg("sNone") + u")"}));
    } else {
      backup = line(msg_fmt("sBackupFileS", {s.BackupFile}), 7);
      backup.FileName = s.BackupFile;
      backup.FileKind = static_cast<std::uint8_t>(type);
    }
    node->Add(std::move(backup));
  }

  if (!s.IsFolder) {
    if (s.ErrorCode != 0) node->Add(line(msg_fmt("sDocumentWasNotProcessedS", {GetResultCodeText(s.ErrorCode)}), 3));
    if (type == 0 || type == 1) {
      if (s.PagesCount) node->Add(line(msg_fmt("sNumberOfPagesD", {s.PagesCount})));
      if (s.ParagraphsCount) node->Add(line(msg_fmt("sNumberOfParagraphsD", {s.ParagraphsCount})));
      if (s.FootnotesCount) node->Add(line(msg_fmt("sNumberOfFootnotesD", {s.FootnotesCount})));
      if (s.EndnotesCount) node->Add(line(msg_fmt("sNumberOfEndnotesD", {s.EndnotesCount})));
      if (type == 0 && (s.ErrorCode == 0 || s.ImagesCount != 0))
        node->Add(line(msg_fmt("sNumberOfImagesD", {s.ImagesCount})));
      if (s.ImagesErrorsCount) node->Add(line(msg_fmt("sNumImgErrD", {s.ImagesErrorsCount})));
      if (s.MissingAlts) node->Add(line(msg_fmt("sMissingAltsD", {s.MissingAlts})));
      if (s.TablesErrorsCount) node->Add(line(msg_fmt("sTableErrorsD", {s.TablesErrorsCount})));
    }
    if (s.OutputFileNames2.Count() > 0) {
      TStatNode* files = node->Add(line(msg_fmt("sOutputFilesD", {static_cast<int>(s.OutputFileNames2.Count())})));
      for (size_t i = 0; i < s.OutputFileNames2.Count(); ++i) {
        auto* r = s.OutputFileNames2.At(i);
        if (!r) continue;
        TestRec rec = line(r->Filename + u" (" + ByteSizeText(r->Filesize) + u")", 7);
        rec.FileName = r->Filename;
        rec.CodePage = s.OutputEncoding;
        rec.FileKind = static_cast<std::uint8_t>(r->FileType);
        files->Add(std::move(rec));
      }
    }
    if (s.SavedImages2.Count() > 0) {
      TStatNode* images = node->Add(line(msg_fmt("sSavedImagesD", {static_cast<int>(s.SavedImages2.Count())})));
      for (size_t i = 0; i < s.SavedImages2.Count(); ++i) {
        auto* r = s.SavedImages2.At(i);
        if (!r) continue;
        TestRec rec = line(r->Filename + u" (" + ByteSizeText(r->Filesize) + u")", 7);
        rec.FileName = r->Filename;
        rec.FileKind = 6;
        images->Add(std::move(rec));
      }
    }
  }

  if (s.ErrorMessages.Count() > 0) {
    TStatNode* errors = node->Add(line(msg_fmt("sErrorsD", {static_cast<int>(s.ErrorMessages.Count())}), 4));
    for (size_t i = 0; i < s.ErrorMessages.Count(); ++i) {
      auto* item = s.ErrorMessages.At(i);
      if (!item) continue;
      TStatNode* e = errors->Add(line(normalise_breaks(item->ShortDescription)));
      if (item->Win32Exceptions.Count() == 0) continue;
      TStatNode* exceptions = e->Add(line(u"Exceptions"));
      for (size_t k = 0; k < item->Win32Exceptions.Count(); ++k) {
        auto* x = item->Win32Exceptions.At(k);
        if (!x) continue;
        TStatNode* xn = exceptions->Add(line(format_or(u"Exception #%d", u"Exception #%d", {static_cast<int>(k)})));
        xn->Add(line(u"ExceptionCode=" + hex8(x->ExceptionCode)));
        xn->Add(line(u"ExceptionFlags=" + hex8(x->ExceptionFlags)));
        xn->Add(line(u"ExceptionAddress=" + hex8(x->ExceptionAddress)));
        if (x->ExceptionInformation.Count() > 0) {
          TStatNode* params = xn->Add(line(u"Exception parameters"));
          for (const auto& p : x->ExceptionInformation.items) params->Add(line(hex8(static_cast<std::uint32_t>(p.object))));
        }
      }
    }
  }
  return node;
}

void TStatisticsSaver::ShowStatistics(const void* item, TStatistics* stats, const std::u16string& input_file_name,
                                      bool update) {
  if (shown_ && item == last_item_ && !update) return;
  bool full = !update || item != last_item_ || !stats || stats->SubItems.Count() < 2 || roots_.empty();
  if (full) {
    roots_.clear();
    if (stats) {
      TStatNode* top = AddStatisticsNode(*stats, nullptr);
      for (size_t i = 0; i < stats->SubItems.Count(); ++i)
        if (auto* sub = stats->SubItems.At(i)) AddStatisticsNode(*sub, top);
    } else {
      roots_.push_back(std::make_unique<TStatNode>());
      roots_.back()->Data = line(input_file_name);
      roots_.back()->Add(line(u"Conversion (processing) was not performed"));
    }
  } else {
    TStatNode* top = roots_.front().get();
    int type = static_cast<int>(stats->StatisticsType);
    top->Data.Caption = stats->InputFileName + u" " + msg_fmt("sDSubItems", {static_cast<int>(stats->SubItems.Count())});
    top->Data.ImageIndex = GetResultCodeImageIndex(stats->ErrorCode, stats->IsFolder);
    if (!top->Children.empty() && (type == 0 || type == 2))
      top->Children.front()->Data.Caption = msg_fmt("sTotalOutputSize", {ByteSizeText(stats->GetTotalOutputSize())});
    if (auto* newest = stats->SubItems.At(stats->SubItems.Count() - 1)) AddStatisticsNode(*newest, top);
  }
  if (!roots_.empty()) roots_.front()->Expanded = true;
  last_item_ = item;
  shown_ = true;
}

std::u16string TStatisticsSaver::NodeText(const TStatNode& node) {
  const auto& d = node.Data;
  if (!d.FileName.empty() && !exists_any(d.FileName)) return d.Caption + u" (not found)";
  return d.Caption;
}

int TStatisticsSaver::NodeImage(const TStatNode& node) {
  const auto& d = node.Data;
  if (d.ImageIndex == 7 && !exists_any(d.FileName)) return 4;
  return d.ImageIndex;
}

void TStatisticsSaver::GetNodeStatistics(const TStatNode& node, TStatistics*& top, TStatistics*& item) const {
  top = roots_.empty() ? nullptr : roots_.front()->Data.Statistics;
  item = (node.Parent && node.Parent->Parent) ? node.Parent->Parent->Data.Statistics : nullptr;
}

TStatisticsSaver::MenuState TStatisticsSaver::MenuStateFor(const TStatNode& node) const {
  const auto& d = node.Data;
  bool file = !d.FileName.empty() && FileExists(d.FileName);
  bool html = d.FileKind == 2, image = d.FileKind == 6;
  MenuState m{};
  m.Open = file;
  m.Browse = file && (html || image);
  m.OpenFolder = !d.FileName.empty() && DirectoryExists(ExtractFileDir(d.FileName));
  m.EditExternal = file && html;
  m.EditBuiltIn = file && (d.FileKind >= 2 && d.FileKind <= 4);
  TStatistics *top, *item;
  GetNodeStatistics(node, top, item);
  TStatistics* s = item ? item : top;
  if (!d.FileName.empty() && s) {
    int type = static_cast<int>(s->StatisticsType);
    bool kind_ok = (d.FileKind == 1 && type == 1) || (d.FileKind == 2 && type == 2);
    m.Restore = kind_ok && d.FileName == s->BackupFile;
  }
  return m;
}

void TStatisticsSaver::box(const std::u16string& text, bool error) {
  if (MessageBox) MessageBox(text, error);
  else if (error) ShowErrorBox(text);
}

void TStatisticsSaver::OpenNodeFile(const TStatNode& node) {
  if (ShellOpen(node.Data.FileName) <= 32) box(msg_fmt("sErrorOpening", {node.Data.FileName}), true);
}

void TStatisticsSaver::OpenContainingFolder(const TStatNode& node) {
  std::u16string folder = ExtractFileDir(node.Data.FileName);
  if (ShellOpen(folder) <= 32) box(msg_fmt("sErrorOpening", {folder}), true);
}

void TStatisticsSaver::EditInExternalEditor(const TStatNode& node) {
  int code = 0;
  if (!RunCommandLine(TExecuteMode::emNormal, EditCommand, node.Data.FileName, code))
    box(msg_fmt("sErrorEditing", {node.Data.FileName}), true);
}

void TStatisticsSaver::BrowseNodeFile(const TStatNode& node) {
  TStatistics *top, *item;
  GetNodeStatistics(node, top, item);
  if (node.Data.FileKind == 2 && OnBrowseFile) OnBrowseFile(node.Data.FileName, node.Data.CodePage, item, top);
  else if (node.Data.FileKind == 6 && OnBrowseImage) OnBrowseImage(node.Data.FileName, 0, item, top);
}

void TStatisticsSaver::EditNodeFile(const TStatNode& node) {
  if (node.Data.FileKind < 2 || node.Data.FileKind > 5 || node.Data.FileName.empty() || !OnEditFileIfNotAlready) return;
  TStatistics *top, *item;
  GetNodeStatistics(node, top, item);
  OnEditFileIfNotAlready(node.Data.FileName, node.Data.CodePage, item, top);
}

void TStatisticsSaver::RestoreBackup(const TStatNode& node) {
  TStatistics *top, *item;
  GetNodeStatistics(node, top, item);
  TStatistics* s = item ? item : top;
  if (!s || s->InputFileName.empty() || node.Data.FileName.empty()) return;
  std::string data;
  int err = ReadFileToString(node.Data.FileName, data);
  if (err == 0) {
    try {
      WriteFileAtomically(s->InputFileName, data);
      box(msg_fmt("sFileRestored", {s->InputFileName}), false);
      return;
    } catch (const std::system_error& e) {
      err = e.code().value();
    }
  }
  box(msg_fmt("sErrorRestoringM", {s->InputFileName, err}), true);
}

}  // namespace brv
