#include "options/meta_tags.h"

#include <stdexcept>

#include "base/exceptions.h"
#include "base/format.h"

namespace brv {

namespace {

std::u16string TrimControls(const std::u16string& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

struct MetaTagDef {
  const char* name;
  int word_property;
};
// Title, Author, Subject, Keywords, Hyperlink base, Manager, Company, Category, Comments.
constexpr MetaTagDef kMetaTags[kMetaTagCount] = {
    {"", 1}, {"author", 3}, {"description", 2}, {"keywords", 4}, {"", 29},
    {"", 20}, {"", 21}, {"", 18}, {"", 5},
};

}  // namespace

const ClassInfo& TMetaTag::StaticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<TMetaTag>("TMetaTag", &Component::StaticClassInfo())
          .wide_string("OuterValue", &TMetaTag::OuterValue, &TMetaTag::SetOuterValue)
          .boolean("Replace", &TMetaTag::Replace)
          .build();
  return info;
}

void TMetaTag::SetOuterValue(const std::u16string& value) { FOuterValue = TrimControls(value); }

void TMetaTag::SetDocumentValue(const std::u16string& value) { FDocumentValue = TrimControls(value); }

namespace {

std::u16string CombinedValue(const std::u16string& document, const std::u16string& outer) {
  if (!document.empty() && !outer.empty()) return document + u", " + outer;
  return document.empty() ? outer : document;
}

}  // namespace

std::u16string TMetaTag::GetCombinedValue() const { return CombinedValue(FDocumentValue, FOuterValue); }

std::u16string TMetaTag::GetEffectiveValue() const { return Replace ? FOuterValue : GetCombinedValue(); }

std::u16string TMetaTag::GetEffectiveValue(const std::u16string& documentValue) const {
  return Replace ? FOuterValue : CombinedValue(TrimControls(documentValue), FOuterValue);
}

int MetaTagWordProperty(int index) {
  return index >= 0 && index < kMetaTagCount ? kMetaTags[index].word_property : -1;
}

std::string MetaTagName(int index) {
  return index >= 0 && index < kMetaTagCount ? kMetaTags[index].name : "";
}

TMetaTagList::TMetaTagList() : ObjectListOf<TMetaTag>(true) {
  for (int i = 0; i < kMetaTagCount; ++i) {
    auto tag = std::make_unique<TMetaTag>(MetaTagName(i));
    tag->WordProperty = MetaTagWordProperty(i);
    Add(std::move(tag));
  }
}

void TMetaTagList::Assign(const Persistent& source) {
  auto* other = dynamic_cast<const ObjectList*>(&source);
  if (!other || other == this) return;
  for (size_t i = 0; i < other->Count() && i < static_cast<size_t>(kMetaTagCount); ++i) {
    if (Persistent* src = other->Item(i)) CopyPublishedProps(*src, GetTag(static_cast<int>(i)));
  }
}

void TMetaTagList::ClearDocumentValues() {
  for (std::size_t i = 0; i < Count(); ++i)
    if (TMetaTag* tag = At(i)) tag->SetDocumentValue(u"");
}

TMetaTag& TMetaTagList::GetTag(int index) {
  if (index < 0) throw std::out_of_range("negative meta tag index");
  if (index >= kMetaTagCount)
    throw WideException(format_or(u"Attempt to retrieve non-defined metatag #%d",
                                  u"Attempt to retrieve non-defined metatag", {index}));
  while (Count() <= static_cast<size_t>(index)) Add(std::make_unique<TMetaTag>());
  // Slots emptied or refilled by INI text get a fresh tag; a tag without a meta name gets
  // the one of its position.
  if (!Item(static_cast<size_t>(index))) SetItem(static_cast<size_t>(index), std::make_unique<TMetaTag>());
  TMetaTag* tag = At(static_cast<size_t>(index));
  if (tag->MetaName.empty()) tag->MetaName = MetaTagName(index);
  tag->WordProperty = MetaTagWordProperty(index);
  return *tag;
}

}  // namespace brv
