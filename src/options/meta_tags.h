#pragma once
// The nine meta tags of an options object, tied to Word's built-in document properties.
#include <string>

#include "options/property.h"

namespace brv {

class TMetaTag : public Component {
 public:
  TMetaTag() = default;
  explicit TMetaTag(std::string metaName) : MetaName(std::move(metaName)) {}
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

  // Published.
  const std::u16string& OuterValue() const { return FOuterValue; }
  void SetOuterValue(const std::u16string& value);  // stored trimmed
  bool Replace = false;

  // Not published: not persisted and not copied.
  std::string MetaName;  // empty for tags that produce no meta element
  int WordProperty = -1;
  const std::u16string& DocumentValue() const { return FDocumentValue; }
  void SetDocumentValue(const std::u16string& value);  // stored trimmed

  // Document value, ", " and the user's value (whichever exist).
  std::u16string GetCombinedValue() const;
  // The user's value alone when it replaces the document's, else the combined value.
  std::u16string GetEffectiveValue() const;
  // The effective value as it would be with DocumentValue as the document's value.
  std::u16string GetEffectiveValue(const std::u16string& documentValue) const;

 private:
  std::u16string FOuterValue;
  std::u16string FDocumentValue;
};

constexpr int kMetaTagCount = 9;

// Word's built-in document property number of tag Index, -1 outside 0..8.
int MetaTagWordProperty(int index);
// The meta element name of tag Index ("author", "description", "keywords" or empty).
std::string MetaTagName(int index);

// Always the nine tags (Title, Author, Subject, Keywords, Hyperlink base, Manager, Company,
// Category, Comments), in this order.
class TMetaTagList : public ObjectListOf<TMetaTag> {
 public:
  TMetaTagList();
  // Copies the published values of each tag into the tag of the same position; meta names
  // and document values stay.
  void Assign(const Persistent& source) override;
  // Every tag's document value becomes empty, as in a fresh list.
  void ClearDocumentValues();
  // Tag Index (0..8); missing tags up to Index are appended. Index above 8 raises
  // WideException; a negative one is a programming error (std::out_of_range).
  TMetaTag& GetTag(int index);
};

}  // namespace brv
