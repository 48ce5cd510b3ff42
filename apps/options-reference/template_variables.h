#pragma once
// The template variables of the texts a conversion expands, for the options reference:
// which variables each kind of text offers, asked of the conversion's own variable sets in
// the situations that change them (a document split or not, its first, middle and last
// part), so that a variable added to a set shows on the page, and stops the build until
// it is described.
#include <string>
#include <vector>

namespace brv::reference {

struct VariableUse {
  std::string name;
  // The kinds of text that offer it: the head and body fragments of the HTML template;
  // the between-paragraphs fragment and part-file names; the pictures' folder and names.
  bool fragments = false, parts = false, pictures = false;
};

// Every variable of the three sets, in the order the sets first give them.
std::vector<VariableUse> TemplateVariableUses();

}  // namespace brv::reference
