// Every message constant, read from the sources of all modules (each registers its own
// table, and they never all load into one process): one name has one text shape, every
// call that formats it passes as many arguments as that text takes, and the shipped
// translation keeps the shape. A name registered twice with different shapes shows
// whichever module registered last, with the wrong arguments in its slots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The argument kinds a format takes, by argument ("ssd"); "%1:s" names its argument, and
// the directives after it go on from there; "*" widths take one too.
std::string Shape(const std::string& text) {
  std::string shape;
  std::size_t next = 0;
  auto take = [&](char kind) {
    if (shape.size() <= next) shape.resize(next + 1, '?');
    shape[next++] = kind;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '%') {
      i = j;
      continue;
    }
    std::size_t digits = j;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    if (digits > j && digits < text.size() && text[digits] == ':') {
      next = std::stoul(text.substr(j, digits - j));
      j = digits + 1;
    }
    while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '-' ||
                               text[j] == '.' || text[j] == '*')) {
      if (text[j] == '*') take('*');
      ++j;
    }
    if (j < text.size() && std::string_view("dusxfegnmp").find(static_cast<char>(std::tolower(text[j]))) !=
                               std::string_view::npos) {
      take(static_cast<char>(std::tolower(text[j])));
      i = j;
    }
  }
  return shape;
}

// Skips a C++ string literal starting at the quote at Pos; its text (escapes kept) goes to Out.
std::size_t SkipLiteral(const std::string& s, std::size_t pos, std::string* out) {
  std::size_t i = pos + 1;
  while (i < s.size() && s[i] != '"') {
    if (s[i] == '\\' && i + 1 < s.size()) {
      if (out) *out += s.substr(i, 2);
      i += 2;
      continue;
    }
    if (out) *out += s[i];
    ++i;
  }
  return i + 1;
}

std::size_t SkipSpace(const std::string& s, std::size_t i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

struct Place {
  std::string file;
  std::string shape;
};

struct Sources {
  std::map<std::string, std::vector<Place>> texts;     // {"sName", u"text"} table entries
  std::map<std::string, std::vector<Place>> formats;   // msg_fmt("sName", {a, b}) calls: "ss" = two
};

// Table entries: {"name", u"text" u"more"}.
void ReadTables(const std::string& s, const std::string& file, Sources& out) {
  for (std::size_t at = s.find("{\""); at != std::string::npos; at = s.find("{\"", at + 1)) {
    std::size_t i = at + 2;
    const std::size_t name_begin = i;
    while (i < s.size() && IsNameChar(s[i])) ++i;
    if (i == name_begin || i >= s.size() || s[i] != '"') continue;
    const std::string name = s.substr(name_begin, i - name_begin);
    i = SkipSpace(s, i + 1);
    if (i >= s.size() || s[i] != ',') continue;
    i = SkipSpace(s, i + 1);
    std::string text;
    bool any = false;
    while (i + 1 < s.size() && s[i] == 'u' && s[i + 1] == '"') {
      i = SkipSpace(s, SkipLiteral(s, i + 1, &text));
      any = true;
    }
    if (!any || i >= s.size() || s[i] != '}') continue;
    out.texts[name].push_back({file, Shape(text)});
  }
}

// Calls with a literal name and a braced argument list: the number of arguments.
void ReadCalls(const std::string& s, const std::string& file, Sources& out) {
  for (const std::string call : {"msg_fmt(\"", "EngineMsgFmt(\""}) {
    for (std::size_t at = s.find(call); at != std::string::npos; at = s.find(call, at + 1)) {
      if (at > 0 && IsNameChar(s[at - 1])) continue;
      std::size_t i = at + call.size();
      const std::size_t name_begin = i;
      while (i < s.size() && IsNameChar(s[i])) ++i;
      if (i >= s.size() || s[i] != '"') continue;
      const std::string name = s.substr(name_begin, i - name_begin);
      i = SkipSpace(s, i + 1);
      if (i >= s.size() || s[i] != ',') continue;
      i = SkipSpace(s, i + 1);
      if (i >= s.size() || s[i] != '{') continue;
      int depth = 0;
      std::size_t arguments = 0;
      bool content = false;
      for (++i; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
          i = SkipLiteral(s, i, nullptr) - 1;
          content = true;
        } else if (c == '(' || c == '{' || c == '[') {
          ++depth;
        } else if (c == ')' || c == ']' || (c == '}' && depth > 0)) {
          --depth;
        } else if (c == '}') {
          break;
        } else if (c == ',' && depth == 0) {
          ++arguments;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
          content = true;
        }
      }
      if (content) ++arguments;
      out.formats[name].push_back({file, std::string(arguments, '?')});
    }
  }
}

const Sources& AllSources() {
  static const Sources sources = [] {
    Sources s;
    const fs::path root = fs::path(BRV_SOURCE_DIR);
    for (const fs::path& folder : {root / "src", root / "apps"}) {
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string text = ReadAll(entry.path());
        const std::string name = fs::relative(entry.path(), root).string();
        ReadTables(text, name, s);
        ReadCalls(text, name, s);
      }
    }
    return s;
  }();
  return sources;
}

std::string Where(const std::vector<Place>& places) {
  std::string out;
  for (const auto& p : places) out += "\n  " + p.file + ": \"" + p.shape + "\"";
  return out;
}

TEST(MessageTable, EveryNameHasOneShapeAndEveryCallFitsIt) {
  const Sources& s = AllSources();
  ASSERT_GT(s.texts.size(), 200u) << "the tables were not found under " << BRV_SOURCE_DIR;
  for (const auto& [name, places] : s.texts) {
    std::set<std::string> shapes;
    for (const auto& p : places) shapes.insert(p.shape);
    EXPECT_EQ(shapes.size(), 1u) << name << " is registered with different arguments:" << Where(places);
  }
  for (const auto& [name, calls] : s.formats) {
    auto text = s.texts.find(name);
    if (text == s.texts.end()) continue;
    const std::size_t wanted = text->second.front().shape.size();
    for (const auto& call : calls)
      EXPECT_EQ(call.shape.size(), wanted)
          << call.file << " formats " << name << " with " << call.shape.size() << " arguments; its text takes "
          << wanted << ":" << Where(text->second);
  }
}

TEST(MessageTable, TheGermanTranslationKeepsEveryShape) {
  const Sources& s = AllSources();
  std::istringstream in(ReadAll(fs::path(BRV_SOURCE_DIR) / "share/brenvolta/language/german.lng"));
  std::string line;
  bool messages = false;
  int checked = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      messages = line == "[Messages]";
      continue;
    }
    const auto eq = line.find('=');
    if (!messages || eq == std::string::npos || line.front() == ';') continue;
    const std::string name = line.substr(0, eq);
    auto text = s.texts.find(name);
    if (text == s.texts.end()) continue;
    EXPECT_EQ(Shape(line.substr(eq + 1)), text->second.front().shape) << "German " << name << ": " << line;
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
