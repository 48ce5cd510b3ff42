/*
 * Collects the template variables by asking TemplateVariables for its three sets in five
 * situations, and records for each name which sets gave it.
 */
#include "template_variables.h"

#include <algorithm>

#include "engine/naming/part_split.h"
#include "engine/naming/template_vars.h"
#include "platform/strings.h"

namespace brv::reference {

std::vector<VariableUse> TemplateVariableUses() {
  std::vector<VariableUse> uses;
  // The name is the text before '=' in a "NAME=value" line. A name seen before reuses its entry,
  // so the list keeps the order of first appearance.
  const auto use = [&uses](const std::u16string& line) -> VariableUse& {
    const std::string name = to_utf8(line.substr(0, line.find(u'=')));
    const auto it = std::find_if(uses.begin(), uses.end(), [&](const VariableUse& u) { return u.name == name; });
    return it != uses.end() ? *it : uses.emplace_back(VariableUse{name});
  };
  // Not split; and split, at each place a part can have among one and three parts.
  struct Situation {
    bool splitting;
    int part, count;
  };
  // One situation is not split, and four are split: parts 1 of 1, 1 of 3, 2 of 3 and 3 of 3.
  // Variables that exist only for some parts are still found.
  static constexpr Situation kSituations[] = {{false, 1, 1}, {true, 1, 1}, {true, 1, 3}, {true, 2, 3}, {true, 3, 3}};
  for (const Situation& s : kSituations) {
    TemplateFacts facts;
    facts.PagesCount = 3;
    facts.InputFileName = u"/in/report.docx";
    facts.ResultFileName = facts.MainResultFileName = u"/out/report.html";
    facts.ImageExtension = u".png";
    facts.Splitting = s.splitting;
    facts.PartNumber = s.part;
    facts.PartCount = s.count;
    facts.PartFileName = [](int k) { return u"/out/report_" + from_utf8(std::to_string(k)) + u".html"; };
    TParagraphInfo2 part;
    part.PartNumber = s.part;
    for (const std::u16string& line : TemplateVariables(TemplateVariableSet::Document, facts, u"report", nullptr))
      use(line).fragments = true;
    for (const std::u16string& line : TemplateVariables(TemplateVariableSet::PartName, facts, u"report", &part))
      use(line).parts = true;
    for (const std::u16string& line : TemplateVariables(TemplateVariableSet::Image, facts, u"img1", nullptr))
      use(line).pictures = true;
  }
  return uses;
}

}  // namespace brv::reference
