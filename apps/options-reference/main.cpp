// options-reference OUTPUT.html: the help page that lists every conversion option. Its
// rows are the keys of the options text the model writes (the text `brenvolta options`
// gives), their types and values come from the options' class descriptions, and their
// descriptions from the options dialog's controls, so the page follows the code.
#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>

#include "dialog_texts.h"
#include "options_text.h"

namespace brv::reference {
namespace {

std::string Html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Long defaults (the field-type list) are cut: the options file shows them whole.
std::string Shorten(const std::string& value) {
  return value.size() <= 120 ? value : value.substr(0, 117) + "...";
}

std::string ValuesCell(const KeyInfo& info, const std::map<std::string, std::string>* meanings) {
  std::string cell;
  for (const std::string& v : info.identifiers) {
    cell += "<code>" + Html(v) + "</code>";
    if (meanings)
      if (auto it = meanings->find(v); it != meanings->end()) cell += ": " + Html(it->second);
    cell += "<br>";
  }
  // Numbers a list box offers (code pages, heading levels, colours), with what each shows.
  if (meanings && info.identifiers.empty()) {
    std::vector<std::pair<std::string, std::string>> values(meanings->begin(), meanings->end());
    const auto number = [](const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); };
    std::stable_sort(values.begin(), values.end(), [&](const auto& a, const auto& b) { return number(a.first) < number(b.first); });
    for (const auto& [value, shows] : values) {
      cell += "<code>" + Html(value) + "</code>";
      if (shows != value) cell += ": " + Html(shows);
      cell += "<br>";
    }
  }
  return cell;
}

std::string DescriptionCell(const KeyInfo& info, const ControlText* control) {
  if (!info.note.empty()) return Html(info.note);
  if (!control) return "<i>No control of its own on the dialog's pages: set in the options file or in a window a page opens.</i>";
  std::string cell = Html(control->page) + ": " + Html(control->caption.empty() ? "(unlabelled control)" : control->caption);
  if (control->inverted) cell += " (the box shows the opposite: checked is <code>False</code>)";
  return cell;
}

// opt: the defaults, and shown: the defaults with an item in every list that starts empty.
void WritePage(std::ostream& out, const TOpt& opt, const TOpt& shown, const DialogTexts& texts) {
  std::map<std::string, std::string> defaults;
  for (const Entry& e : OptionsEntries(opt)) defaults.emplace(e.Id(), e.value);
  const std::vector<Entry> entries = OptionsEntries(shown);
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>Brenvolta: options reference</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n"
         "</head>\n<body class=\"wide\">\n<h1>Options reference</h1>\n"
         "<p>Every option of a conversion, as an options file holds it (<code>brenvolta options -o FILE</code> "
         "writes one; <code>brenvolta convert --options FILE</code> reads it): section, key, type, the values "
         "it takes and its default. The description names the options dialog's page and the control that "
         "edits the option. In the file, texts use <code>%XXXX</code> escapes for blanks, <code>%</code> and "
         "non-ASCII characters; a list's items are in sections numbered from 0 (shown here as <code>N</code>; "
         "the defaults of a list that starts empty are those of a new item).</p>\n";
  std::string section;
  std::set<std::string> done;
  for (const Entry& e : entries) {
    const std::string id = e.Id();
    if (!done.insert(id).second) continue;
    const std::string generic = id.substr(0, id.size() - e.key.size() - 1);
    if (generic != section) {
      if (!section.empty()) out << "</table>\n";
      section = generic;
      out << "<h2 id=\"section-" << Html(section) << "\">[" << Html(section) << "]</h2>\n"
          << "<table>\n<tr><th>Key</th><th>Type</th><th>Values</th><th>Default</th><th>Description</th></tr>\n";
    }
    const KeyInfo info = DescribeKey(shown, e);
    const auto default_value = defaults.find(id);
    const auto meaning = texts.meanings.find(id);
    const auto control = texts.controls.find(id);
    out << "<tr id=\"" << Html(id) << "\"><td><code>" << Html(e.key) << "</code></td><td>" << Html(info.type)
        << "</td><td>" << ValuesCell(info, meaning == texts.meanings.end() ? nullptr : &meaning->second)
        << "</td><td><code>" << Html(Shorten(default_value == defaults.end() ? e.value : default_value->second)) << "</code></td><td>"
        << DescriptionCell(info, control == texts.controls.end() ? nullptr : &control->second) << "</td></tr>\n";
  }
  if (!section.empty()) out << "</table>\n";
  out << "</body>\n</html>\n";
}

}  // namespace
}  // namespace brv::reference

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: options-reference OUTPUT.html\n";
    return 2;
  }
  // The dialog is built and read, never shown: no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  brv::TOpt defaults;
  defaults.AfterLoad();
  brv::TOpt shown(defaults);
  brv::reference::AddItemToEmptyLists(shown);
  brv::reference::DialogTexts texts = brv::reference::ReadDialogTexts(false);
  brv::reference::Merge(texts, brv::reference::ReadDialogTexts(true));
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  brv::reference::WritePage(out, defaults, shown, texts);
  out.close();
  if (!out) {
    std::cerr << "options-reference: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
