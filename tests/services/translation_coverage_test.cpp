// The shipped translations against the message constants of the whole source tree: every
// constant has a translated text, with the same format directives as its English text, and
// switching the language gives those texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/files.h"
#include "platform/strings.h"
#include "base/format.h"
#include "services/language_manager.h"
#include "base/messages.h"
#include "services/translation_file.h"

namespace brv {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = BRV_SOURCE_DIR;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text of consecutive u"..." literals starting at `at`; `at` ends after them.
std::optional<std::u16string> Literals(const std::string& code, size_t& at) {
  std::string text;
  bool any = false;
  for (;;) {
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at]))) ++at;
    if (code.compare(at, 2, "u\"") != 0) break;
    any = true;
    at += 2;
    while (at < code.size() && code[at] != '"') {
      if (code[at] == '\\' && at + 1 < code.size()) {
        const char e = code[++at];
        text += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e;
      } else {
        text += code[at];
      }
      ++at;
    }
    ++at;
  }
  if (!any) return std::nullopt;
  return from_utf8(text);
}

// Every {"sName", u"English"} of the message tables under src/; a name that two tables
// give different texts has each of them.
std::multimap<std::string, std::u16string> MessageConstants() {
  std::multimap<std::string, std::u16string> found;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "src")) {
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string code = ReadAll(entry.path());
    for (size_t at = code.find("{\""); at != std::string::npos; at = code.find("{\"", at + 1)) {
      size_t end = at + 2;
      while (end < code.size() && (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_')) ++end;
      if (end == at + 2 || code.compare(end, 2, "\",") != 0 || code[at + 2] != 's') continue;
      size_t text_at = end + 2;
      const auto english = Literals(code, text_at);
      if (!english) continue;
      while (text_at < code.size() && std::isspace(static_cast<unsigned char>(code[text_at]))) ++text_at;
      const std::string name = code.substr(at + 2, end - at - 2);
      if (text_at >= code.size() || code[text_at] != '}') continue;
      bool known = false;
      for (auto [i, last] = found.equal_range(name); i != last; ++i) known = known || i->second == *english;
      if (!known) found.emplace(name, *english);
    }
  }
  return found;
}

// The format directives of a text in order ("%s", "%d", "%.3d" as "d"...), "%%" left out.
std::string Directives(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') continue;
    size_t j = i + 1;
    if (j < text.size() && text[j] == u'%') {
      i = j;
      continue;
    }
    while (j < text.size() && (std::isdigit(text[j]) || text[j] == u'-' || text[j] == u'.' || text[j] == u':' ||
                               text[j] == u'*'))
      ++j;
    if (j < text.size() && std::string_view("dusxfegnmp").find(static_cast<char>(text[j])) != std::string::npos) {
      out += static_cast<char>(text[j]);
      i = j;
    }
  }
  return out;
}

std::vector<fs::path> ShippedTranslations() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(kSource / "share/brenvolta/language"))
    if (e.path().extension() == ".lng") files.push_back(e.path());
  return files;
}

TEST(ShippedTranslations, TranslateEveryMessageConstantWithTheSameDirectives) {
  const auto constants = MessageConstants();
  ASSERT_GT(constants.size(), 250u) << "the message tables were not found under " << kSource;
  const auto files = ShippedTranslations();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    std::string error;
    const auto translation = ParseTranslation(ReadAll(file), error);
    ASSERT_TRUE(translation) << file << ": " << error;
    for (auto group = constants.begin(); group != constants.end();
         group = constants.upper_bound(group->first)) {
      const std::string& name = group->first;
      const auto it = translation->Messages.find(name);
      if (it == translation->Messages.end()) {
        ADD_FAILURE() << file.filename() << " has no text for " << name;
        continue;
      }
      // The directives of the English text (of one of them, where tables differ).
      bool fits = false, empty = false;
      std::string expected;
      for (auto [i, last] = constants.equal_range(name); i != last; ++i) {
        fits = fits || Directives(it->second) == Directives(i->second);
        empty = empty || i->second.empty();
        expected += " \"" + Directives(i->second) + "\"";
      }
      EXPECT_TRUE(!it->second.empty() || empty) << name << " is empty in " << file.filename();
      EXPECT_TRUE(fits) << name << " in " << file.filename() << " has \"" << Directives(it->second)
                        << "\", the English text" << expected;
    }
    // A text for a name no table has is harmless (nothing looks it up): a translation
    // may carry the texts of windows that come with another part of the program.
  }
}

TEST(ShippedTranslations, SwitchingTheLanguageGivesTheTranslatedTexts) {
  const auto constants = MessageConstants();
  std::vector<MessageConst> table;
  // Tables of other modules are registered when those modules first need them; here all
  // of them at once, with the texts as the sources have them.
  static std::vector<std::pair<std::string, std::u16string>> keep;
  for (auto group = constants.begin(); group != constants.end(); group = constants.upper_bound(group->first))
    keep.emplace_back(*group);
  for (const auto& [name, english] : keep) table.push_back({name.c_str(), english.c_str()});
  register_messages(table);

  TLanguageManager manager;
  ASSERT_GT(manager.RegisterFolder(from_utf8((kSource / "share/brenvolta/language").string())), 0);
  for (const TLanguageInfo& language : manager.Languages()) {
    if (language.BuiltIn()) continue;
    std::string error;
    const auto file = ParseTranslation(ReadAll(to_path(language.FileName)), error);
    ASSERT_EQ(manager.SetCurrentLanguageId(language.LangId), language.LangId);
    for (const auto& [name, english] : keep) {
      EXPECT_EQ(msg(name), file->Messages.at(name)) << name;
      // A translated format takes the same arguments: formatting does not fall back.
      const std::u16string translated = file->Messages.at(name);
      if (try_format(english, {u"a", u"b", u"c"})) {
        EXPECT_TRUE(try_format(translated, {u"a", u"b", u"c"})) << name;
      }
    }
  }
  manager.SetCurrentLanguageId(kBuiltInLangId);
  EXPECT_EQ(msg("sNone"), msg_english("sNone"));
}

}  // namespace
}  // namespace brv
