#pragma once
// Templates of the links between a note mark in the text and the note itself.
#include <string>

#include "options/property.h"

namespace brv {

class TFootnotesEndnotesOptions : public Persistent {
 public:
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  // All seven texts; Source must be note options of either kind.
  void Assign(const Persistent& source) override;

  virtual std::u16string GetNoteKind() const = 0;  // "Footnote" or "Endnote"
  virtual void SetDefault() = 0;

  // True when both link names hold "%NUM%"; otherwise Message receives the reason.
  bool CheckValues(std::u16string& message) const;

  std::u16string ReferringLinkName;
  std::u16string ReferringLinkTitle;
  std::u16string BackLinkName;
  std::u16string BacklinkTitle;
  std::u16string ReferringLinkHTMLCode;
  std::u16string BackLinkHTMLCode;
  std::u16string AdditionalBackLinkHTMLCode;

 protected:
  // Sets every text to the defaults of a kind whose anchor prefix is Prefix ("FN", "EN").
  void SetDefaultsWithPrefix(const std::u16string& prefix);
};

class TFootnoteOptions : public TFootnotesEndnotesOptions {
 public:
  TFootnoteOptions() { SetDefault(); }
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  std::u16string GetNoteKind() const override { return u"Footnote"; }
  void SetDefault() override { SetDefaultsWithPrefix(u"FN"); }
};

class TEndnoteOptions : public TFootnotesEndnotesOptions {
 public:
  TEndnoteOptions() { SetDefault(); }
  static const ClassInfo& StaticClassInfo();
  const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  std::u16string GetNoteKind() const override { return u"Endnote"; }
  void SetDefault() override { SetDefaultsWithPrefix(u"EN"); }
};

}  // namespace brv
