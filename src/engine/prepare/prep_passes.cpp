#include "engine/prepare/prep_passes.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "base/format.h"
#include "base/messages.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/engine_messages.h"
#include "engine/format/field_codes.h"
#include "engine/prepare/text_boxes.h"
#include "engine/word_format.h"
#include "engine/word_walk.h"
#include "platform/strings.h"
#include "services/debug_trace.h"
#include "services/progress.h"

namespace brv {
namespace {

bool IsPictureShape(int type) {
  return type == word::wd::msoEmbeddedOLEObject || type == word::wd::msoLinkedOLEObject ||
         type == word::wd::msoLinkedPicture || type == word::wd::msoPicture;
}

void StagePosition(Conversion& cv, int index, int count) {
  if (count > 0) SetStagePosition(cv, index * 100.0 / count);
}

void ActionText(Conversion& cv, const char* name) {
  if (cv.Progress) cv.Progress->SetActionText(msg(name));
}

// The second blank-separated word of a field code.
std::u16string SecondCodeWord(std::u16string_view code) {
  std::vector<std::u16string> words;
  std::u16string word;
  for (char16_t c : code) {
    if (c <= u' ') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words.size() > 1 ? words[1] : std::u16string();
}

// Rounds of the floating-shapes pass: a text box inside a text box reaches the text only
// when the outer one has left, so the pass goes on while text boxes give up their content;
// the bound stops hostile nesting.
constexpr int kMaxShapeRounds = 8;

// One floating shape: a picture or drawing made inline, a text box made frames, a group's
// text boxes made frames and the rest of the group made inline (a group of nothing but text
// boxes goes). What is not converted stays floating.
void PrepareShape(const TOpt& o, word::Shape& shape, ShapeCounters& c) {
  const int type = shape.Type();
  if (type == word::wd::msoTextBox) {
    if (!o.FrameClear.ConvertTextBoxes) return;
    try {
      shape.ConvertToFrame();
      ++c.ConvertedTextBoxes;
    } catch (const ERequestException&) {
      throw;
    } catch (const std::exception& e) {
      DebugOutError(u"Text box not converted", e);
    }
    return;
  }
  if (type == word::wd::msoGroup && o.FrameClear.ConvertTextBoxes) {
    c.ConvertedTextBoxes += ConvertGroupTextBoxes(shape);
    // Nothing is left to draw; without saved pictures no shape is deleted.
    if (!o.DontSaveImages && shape.GroupItems()->Count() == 0) {
      shape.Delete();
      return;
    }
  }
  if (o.DontSaveImages || !o.ConvertFloatingPictures) return;
  try {
    shape.ConvertToInlineShape();
    ++(IsPictureShape(type) ? c.ConvertedPictures : c.ConvertedDrawings);
  } catch (const ERequestException&) {
    throw;
  } catch (const std::exception& e) {
    DebugOutError(u"Floating drawing not made inline", e);
  }
}

// What a floating shape is in the report: the messages for one and for several.
std::pair<const char*, const char*> ShapeKind(int type) {
  switch (type) {
    case word::wd::msoPicture:
    case word::wd::msoLinkedPicture:
    case word::wd::msoEmbeddedOLEObject:
    case word::wd::msoLinkedOLEObject: return {"sKindPicture", "sKindPictures"};
    case word::wd::msoTextBox: return {"sKindTextBox", "sKindTextBoxes"};
    case word::wd::msoGroup: return {"sKindGroup", "sKindGroups"};
    case word::wd::msoChart: return {"sKindChart", "sKindCharts"};
    case word::wd::msoCanvas: return {"sKindCanvas", "sKindCanvases"};
    case word::wd::msoSmartArt: return {"sKindSmartArt", "sKindSmartArts"};
    case word::wd::msoTextEffect: return {"sKindWordArt", "sKindWordArts"};
    case word::wd::msoLine: return {"sKindLine", "sKindLines"};
    default: return {"sKindShape", "sKindShapes"};
  }
}

// The floating shapes left at the end of the pass, by why they are left, each reason with
// its kinds counted in the order first met.
struct LeftShapes {
  struct Reason {
    std::u16string why;
    std::vector<std::pair<int, int>> kinds;  // shape type of the kind's first shape, count
  };
  std::vector<Reason> reasons;
  int shapes = 0, pictures = 0, textBoxes = 0;

  void Add(std::u16string why, int type) {
    ++shapes;
    auto r = std::find_if(reasons.begin(), reasons.end(), [&](const Reason& x) { return x.why == why; });
    if (r == reasons.end()) r = reasons.insert(reasons.end(), {std::move(why), {}});
    const auto same = [&](const std::pair<int, int>& k) { return ShapeKind(k.first) == ShapeKind(type); };
    auto k = std::find_if(r->kinds.begin(), r->kinds.end(), same);
    if (k == r->kinds.end()) r->kinds.push_back({type, 1});
    else ++k->second;
  }
};

// The shapes the pass converts: the main text's, and those of the page header and footer
// the walk writes, where a floating logo is made inline as in the text (text boxes stay
// there, and are named as left out).
using ShapeSets = std::vector<std::shared_ptr<word::Shapes>>;
ShapeSets ConvertedShapeSets(const TOpt& o, word::Document& doc) {
  ShapeSets sets{doc.Shapes()};
  if (o.FrameClear.ConvertHeaderFooter)
    for (const bool footer : {false, true})
      if (auto range = WrittenHeaderFooter(doc, footer)) sets.push_back(range->ShapeRange());
  return sets;
}

// Every shape of the sets, as they are now.
std::vector<std::shared_ptr<word::Shape>> ShapesOf(const ShapeSets& sets) {
  std::vector<std::shared_ptr<word::Shape>> all;
  for (const auto& set : sets)
    for (auto& shape : set->Enumerate().items) all.push_back(std::move(shape));
  return all;
}

// Sorts what is still floating by why it is: the option that did not let it be converted,
// or its conversion's failure. Text boxes in a group that stays are lost with it.
LeftShapes CollectLeftShapes(const TOpt& o, const ShapeSets& sets) {
  LeftShapes left;
  for (const auto& shape : ShapesOf(sets)) {
    try {
      const int type = shape->Type();
      if (type == word::wd::msoTextBox) {
        if (o.FrameClear.ConvertTextBoxes) ++left.textBoxes;
        left.Add(EngineMsg(o.FrameClear.ConvertTextBoxes ? "sShapesNotFramed" : "sTextBoxesOff"), type);
        continue;
      }
      if (IsPictureShape(type) && o.ConvertFloatingPictures) ++left.pictures;
      if (type == word::wd::msoGroup && o.FrameClear.ConvertTextBoxes)
        for (const auto& member : shape->GroupItems()->Enumerate().items)
          if (member->Type() == word::wd::msoTextBox) ++left.textBoxes;
      left.Add(EngineMsg(o.ConvertFloatingPictures ? "sShapesNotInline" : "sFloatingPicturesOff"), type);
    } catch (const word::Error& e) {
      DebugOutError(u"Floating shape not read", e);
    }
  }
  return left;
}

// One report item for each reason: "Floating drawings removed: 1 chart, 2 groups (why)".
void ReportLeftShapes(Conversion& cv, const LeftShapes& left) {
  for (const auto& reason : left.reasons) {
    std::u16string kinds;
    for (const auto& [type, count] : reason.kinds) {
      const auto [one, many] = ShapeKind(type);
      if (!kinds.empty()) kinds += u", ";
      kinds += EngineMsgFmt(count == 1 ? one : many, {count});
    }
    AddReportItem(cv, ReportKind::Processing, EngineMsgFmt("sFloatingShapesRemoved", {kinds, reason.why}));
  }
}

}  // namespace

ShapeCounters ConvertFloatingShapes(Conversion& cv, word::Document& doc) {
  const auto& o = cv.opt();
  ShapeCounters c;
  BeginStage(cv, 3);
  const ShapeSets sets = ConvertedShapeSets(o, doc);
  c.Shapes = static_cast<int>(ShapesOf(sets).size());
  std::vector<std::u16string> errors;
  for (int round = 0; round < kMaxShapeRounds; ++round) {
    const int moved = c.ConvertedTextBoxes + c.PlacedTextBoxes;
    errors.clear();
    // Over a snapshot: converting a shape takes it out of the live collection, and an
    // index walk would then pass over the next one.
    word::Snapshot<word::Shape> snapshot;
    snapshot.items = ShapesOf(sets);
    const int count = static_cast<int>(snapshot.items.size());
    WalkItems<word::Shape>(*cv.Requests, std::move(snapshot), [&](const auto& shape, int index) {
      try {
        PrepareShape(o, *shape, c);
      } catch (const ERequestException&) {
        throw;
      } catch (const std::exception& e) {
        errors.push_back(format_or(u"Error while preparing shape #%d: %s", u"Error while preparing shape #%d: %s",
                                   {index, from_utf8(e.what())}));
      }
      StagePosition(cv, index, count);
      return true;
    });
    if (o.FrameClear.ConvertTextBoxes) c.PlacedTextBoxes += PlaceInlineTextBoxes(doc);
    if (c.ConvertedTextBoxes + c.PlacedTextBoxes == moved) break;
  }
  // A shape that failed in one round fails in the next: its error is told once.
  for (const std::u16string& error : errors) AddReportItem(cv, ReportKind::Processing, error);
  const LeftShapes left = CollectLeftShapes(o, sets);
  c.FailedPictures = o.DontSaveImages ? 0 : left.pictures;
  c.FailedTextBoxes = left.textBoxes;
  if (c.FailedPictures > 0)
    AddReportItem(cv, ReportKind::Processing,
                  msg_fmt("sDPicNotConverted", {c.FailedPictures, c.FailedPictures + c.ConvertedPictures}));
  if (c.FailedTextBoxes > 0)
    AddReportItem(cv, ReportKind::Processing,
                  msg_fmt("sTextBoxesNotConverted", {c.FailedTextBoxes, c.FailedTextBoxes + c.ConvertedTextBoxes}));
  BeginStage(cv, 4);
  if (!o.DontSaveImages) {
    // Deleted with their content: what the output lacks is named and counted.
    ReportLeftShapes(cv, left);
    c.Removed = left.shapes;
    DeleteAllShapes(cv, sets);
  }
  return c;
}

void DeleteAllShapes(Conversion& cv, const std::vector<std::shared_ptr<word::Shapes>>& sets) {
  try {
    word::Snapshot<word::Shape> snapshot;
    snapshot.items = ShapesOf(sets);
    const int count = static_cast<int>(snapshot.items.size());
    if (count == 0) return;
    WalkItems<word::Shape>(*cv.Requests, std::move(snapshot), [&](const auto& shape, int index) {
      try {
        shape->Delete();
      } catch (const word::Error& e) {
        DebugOutError(u"Shape not deleted", e);
      }
      StagePosition(cv, index, count);
      return true;
    });
  } catch (const ERequestException&) {
    throw;
  } catch (const std::exception& e) {
    AddReportItem(
        cv, ReportKind::Processing,
        format_or(u"Error deleting inline shapes: %s", u"Error deleting inline shapes: %s", {from_utf8(e.what())}));
  }
}

std::u16string ReferencedBookmark(int fieldType, int linkType, std::u16string_view code) {
  std::u16string name;
  if (fieldType == word::wd::wdFieldRef && linkType == word::wd::wdLinkTypeReference) {
    ParseRefField(code, name);
  } else if (fieldType == word::wd::wdFieldPageRef) {
    name = SecondCodeWord(code);
  }
  return name;
}

void CollectReferencedBookmarks(Conversion& cv, word::Document* doc) {
  cv.Anchors.Linked.clear();
  if (!doc) return;
  auto bookmarks = doc->Bookmarks();
  // Hidden bookmarks (references, contents entries) take part, in the count too: a
  // document whose only bookmarks are cross-reference targets must keep them.
  bookmarks->SetShowHidden(false);
  bookmarks->SetShowHidden(true);
  if (bookmarks->Count() == 0) return;
  BeginStage(cv, 6);
  ActionText(cv, "sProcessingHyperlinks");
  auto links = doc->Hyperlinks()->Enumerate();
  const int linkCount = static_cast<int>(links.items.size());
  WalkItems<word::Hyperlink>(*cv.Requests, std::move(links), [&](const auto& link, int index) {
    try {
      if (link->Address().empty()) {
        std::u16string sub = link->SubAddress();
        if (!sub.empty()) cv.Anchors.Linked.insert(std::move(sub));
      }
    } catch (const word::Error& e) {
      DebugOutError(u"Hyperlink not read", e);
    }
    StagePosition(cv, index, linkCount);
    return true;
  });
  ActionText(cv, "sProcessingPageRef");
  auto fields = doc->Fields()->Enumerate();
  const int fieldCount = static_cast<int>(fields.items.size());
  WalkItems<word::Field>(*cv.Requests, std::move(fields), [&](const std::shared_ptr<word::Field>& field, int index) {
    try {
      const int type = field->Type();
      if (type == word::wd::wdFieldRef || type == word::wd::wdFieldPageRef) {
        int linkType = 0;
        if (type == word::wd::wdFieldRef) {
          auto link = field->LinkFormat();
          linkType = link ? link->Type() : 0;
        }
        std::u16string name = ReferencedBookmark(type, linkType, field->Code()->Text());
        if (!name.empty()) cv.Anchors.Linked.insert(std::move(name));
      }
    } catch (const word::Error& e) {
      DebugOutError(u"Field not read", e);
    }
    StagePosition(cv, index, fieldCount);
    return true;
  });
}

void CleanUpHyperlinks(Conversion& cv, word::Document& doc) {
  if (!cv.opt().DeleteBrokenHyperlinks) return;
  const int n = doc.Hyperlinks()->Count();
  if (n == 0) return;
  BeginStage(cv, 5);
  ActionText(cv, "sFirstPass");
  // All links at once: the walk below deletes links and must not run over the live list.
  const auto links = doc.Hyperlinks()->Enumerate();
  try {
    doc.Bookmarks()->SetShowHidden(false);
    doc.Bookmarks()->SetShowHidden(true);
  } catch (const word::Error& e) {
    DebugOutError(u"Hidden bookmarks not refreshed", e);
  }
  ActionText(cv, "sSecondPass");
  int k = 0;
  for (const auto& link : links.items) {
    RequestCheck(*cv.Requests);
    StagePosition(cv, k++, n);
    try {
      if (!link->Address().empty()) continue;
      const std::u16string sub = link->SubAddress();
      if (!sub.empty() && cv.Anchors.Linked.contains(sub)) continue;
      link->Delete();
    } catch (const word::Error& e) {
      DebugOutError(u"Broken hyperlink not deleted", e);
    }
  }
}

}  // namespace brv
