#include "descriptions.h"

#include <fstream>

namespace brv::reference {

namespace {

std::string Trim(const std::string& s) {
  const size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

}  // namespace

Descriptions ReadDescriptions(const std::string& path) {
  Descriptions result;
  std::ifstream in(path);
  if (!in) {
    result.errors.push_back("cannot read " + path);
    return result;
  }
  std::string line;
  Description* current = nullptr;
  std::string* last_text = nullptr;  // where a continued line goes
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    if (line[0] != ' ' && line[0] != '\t') {
      auto [it, fresh] = result.by_id.try_emplace(text);
      if (!fresh) result.errors.push_back(path + ":" + std::to_string(number) + ": " + text + " described twice");
      current = &it->second;
      last_text = &current->text;
      continue;
    }
    if (!current) {
      result.errors.push_back(path + ":" + std::to_string(number) + ": text before the first key id");
      continue;
    }
    if (text.starts_with("= ")) {
      const size_t colon = text.find(':');
      if (colon == std::string::npos) {
        result.errors.push_back(path + ":" + std::to_string(number) + ": a value without its meaning");
        continue;
      }
      last_text = &(current->values[Trim(text.substr(2, colon - 2))] = Trim(text.substr(colon + 1)));
      continue;
    }
    if (!last_text->empty()) *last_text += ' ';
    *last_text += text;
  }
  return result;
}

}  // namespace brv::reference
