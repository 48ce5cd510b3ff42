#pragma once
// What each option does, in words: the table descriptions.txt beside this file, read by the
// generator and checked against the options, so that no key goes unexplained.
//
// The file: a line that starts a record holds a key id ("OPTIONS.ReplacementRules.N.FindText");
// the indented lines under it are the description, except those that begin with "= ", which
// give a value's meaning ("= smPerlRegExp: ..."). Blank lines and lines that begin with "#"
// are skipped. In texts, `x` is written as code.
#include <map>
#include <string>
#include <vector>

namespace brv::reference {

struct Description {
  std::string text;
  std::map<std::string, std::string> values;  // value -> what it means
};

struct Descriptions {
  std::map<std::string, Description> by_id;
  std::vector<std::string> errors;  // lines the reader could not place
};

Descriptions ReadDescriptions(const std::string& path);

}  // namespace brv::reference
