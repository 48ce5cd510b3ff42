#include "engine/prepare/prep_passes.h"

#include <vector>

#include "base/exceptions.h"
#include "base/format.h"
#include "base/messages.h"
#include "engine/conversion.h"
#include "engine/conversion_context.h"
#include "engine/prepare/group_text_boxes.h"
#include "engine/walk/field_codes.h"
#include "engine/walk/word_walk.h"
#include "platform/strings.h"
#include "services/debug_trace.h"
#include "services/progress.h"

namespace brv {
namespace {

bool IsPictureShape(int type) {
  return type == word::wd::msoEmbeddedOLEObject || type == word::wd::msoLinkedOLEObject ||
         type == word::wd::msoLinkedPicture || type == word::wd::msoPicture;
}

void StagePosition(int index, int count) {
  if (count > 0) SetStagePosition(index * 100.0 / count);
}

void ActionText(const char* name) {
  if (ConversionProgress) ConversionProgress->SetActionText(msg(name));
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

}  // namespace

ShapeCounters ConvertFloatingShapes(Conversion& cv, word::Document& doc) {
  const auto& o = cv.opt();
  ShapeCounters c;
  BeginStage(3);
  c.Shapes = doc.Shapes()->Count();
  if (c.Shapes > 0) {
    // Over a snapshot: converting a shape takes it out of the live collection, and an
    // index walk would then pass over the next one.
    WalkItems<word::Shape>(doc.Shapes()->Enumerate(), [&](const std::shared_ptr<word::Shape>& shape, int index) {
      try {
        const int type = shape->Type();
        if (IsPictureShape(type)) {
          if (!o.DontSaveImages && o.ConvertFloatingPictures) {
            try {
              shape->ConvertToInlineShape();
              ++c.ConvertedPictures;
            } catch (const ERequestException&) {
              throw;
            } catch (const std::exception&) {
              ++c.FailedPictures;
            }
          }
        } else if (type == word::wd::msoGroup && o.FrameClear.ConvertTextBoxes) {
          ConvertGroupTextBoxes(*shape, c.ConvertedTextBoxes, c.FailedTextBoxes);
        } else if (type == word::wd::msoTextBox && o.FrameClear.ConvertTextBoxes) {
          try {
            shape->ConvertToFrame();
            ++c.ConvertedTextBoxes;
          } catch (const ERequestException&) {
            throw;
          } catch (const std::exception&) {
            ++c.FailedTextBoxes;
          }
        }
      } catch (const ERequestException&) {
        throw;
      } catch (const std::exception& e) {
        AddReportItem(cv, 4,
                      format_or(u"Error while preparing shape #%d: %s", u"Error while preparing shape #%d: %s",
                                {index, from_utf8(e.what())}));
      }
      StagePosition(index, c.Shapes);
      return true;
    });
  }
  if (c.FailedPictures > 0)
    AddReportItem(cv, 4, msg_fmt("sDPicNotConverted", {c.FailedPictures, c.FailedPictures + c.ConvertedPictures}));
  if (c.FailedTextBoxes > 0)
    AddReportItem(cv, 4,
                  msg_fmt("sTextBoxesNotConverted", {c.FailedTextBoxes, c.FailedTextBoxes + c.ConvertedTextBoxes}));
  BeginStage(4);
  if (!o.DontSaveImages) DeleteAllShapes(cv, doc);
  return c;
}

void DeleteAllShapes(Conversion& cv, word::Document& doc) {
  try {
    const int count = doc.Shapes()->Count();
    if (count == 0) return;
    WalkItems<word::Shape>(doc.Shapes()->Enumerate(), [&](const std::shared_ptr<word::Shape>& shape, int index) {
      try {
        shape->Delete();
      } catch (const word::Error& e) {
        DebugOutError(u"Shape not deleted", e);
      }
      StagePosition(index, count);
      return true;
    });
  } catch (const ERequestException&) {
    throw;
  } catch (const std::exception& e) {
    AddReportItem(
        cv, 4,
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
  cv.LinkedBookmarks.clear();
  if (!doc) return;
  auto bookmarks = doc->Bookmarks();
  // Hidden bookmarks (references, contents entries) take part, in the count too: a
  // document whose only bookmarks are cross-reference targets must keep them.
  bookmarks->SetShowHidden(false);
  bookmarks->SetShowHidden(true);
  if (bookmarks->Count() == 0) return;
  BeginStage(6);
  ActionText("sProcessingHyperlinks");
  auto links = doc->Hyperlinks()->Enumerate();
  const int linkCount = static_cast<int>(links.items.size());
  WalkItems<word::Hyperlink>(std::move(links), [&](const std::shared_ptr<word::Hyperlink>& link, int index) {
    try {
      if (link->Address().empty()) {
        std::u16string sub = link->SubAddress();
        if (!sub.empty()) cv.LinkedBookmarks.insert(std::move(sub));
      }
    } catch (const word::Error& e) {
      DebugOutError(u"Hyperlink not read", e);
    }
    StagePosition(index, linkCount);
    return true;
  });
  ActionText("sProcessingPageRef");
  auto fields = doc->Fields()->Enumerate();
  const int fieldCount = static_cast<int>(fields.items.size());
  WalkItems<word::Field>(std::move(fields), [&](const std::shared_ptr<word::Field>& field, int index) {
    try {
      const int type = field->Type();
      if (type == word::wd::wdFieldRef || type == word::wd::wdFieldPageRef) {
        int linkType = 0;
        if (type == word::wd::wdFieldRef) {
          auto link = field->LinkFormat();
          linkType = link ? link->Type() : 0;
        }
        std::u16string name = ReferencedBookmark(type, linkType, field->Code()->Text());
        if (!name.empty()) cv.LinkedBookmarks.insert(std::move(name));
      }
    } catch (const word::Error& e) {
      DebugOutError(u"Field not read", e);
    }
    StagePosition(index, fieldCount);
    return true;
  });
}

void CleanUpHyperlinks(Conversion& cv, word::Document& doc) {
  if (!cv.opt().DeleteBrokenHyperlinks) return;
  const int n = doc.Hyperlinks()->Count();
  if (n == 0) return;
  BeginStage(5);
  ActionText("sFirstPass");
  // All links at once: the walk below deletes links and must not run over the live list.
  const auto links = doc.Hyperlinks()->Enumerate();
  try {
    doc.Bookmarks()->SetShowHidden(false);
    doc.Bookmarks()->SetShowHidden(true);
  } catch (const word::Error& e) {
    DebugOutError(u"Hidden bookmarks not refreshed", e);
  }
  ActionText("sSecondPass");
  int k = 0;
  for (const auto& link : links.items) {
    RequestCheck();
    StagePosition(k++, n);
    try {
      if (!link->Address().empty()) continue;
      const std::u16string sub = link->SubAddress();
      if (!sub.empty() && cv.LinkedBookmarks.contains(sub)) continue;
      link->Delete();
    } catch (const word::Error& e) {
      DebugOutError(u"Broken hyperlink not deleted", e);
    }
  }
}

}  // namespace brv
