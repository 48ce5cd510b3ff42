// options-reference OUTPUT.html: the help page that lists every conversion option. Its
// rows are the keys of the options text the model writes (the text `brenvolta options`
// gives), their types and values come from the options' class descriptions, and their
// descriptions from descriptions.txt beside the sources, with the options dialog's page and
// control that edit each one, so the page follows the code. A key without a description,
// or a description of a key that is gone, stops the build.
#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>

#include "descriptions.h"
#include "dialog_texts.h"
#include "options_text.h"
#include "template_variables.h"

namespace brv::reference {
namespace {

// Escapes the four characters that are special in HTML text and attribute values. Every other byte
// passes through unchanged, UTF-8 included. For example, a<b & "c" becomes a&lt;b &amp;
// &quot;c&quot;.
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

// Html, with `x` written as code.
std::string Text(std::string_view text) {
  // The text is escaped first, so the only markup added is from backticks, which Html leaves as
  // they are. For example, "use `x` here" becomes "use <code>x</code> here".
  std::string out;
  bool code = false;
  for (char c : Html(text)) {
    if (c == '`') {
      out += code ? "</code>" : "<code>";
      code = !code;
    } else {
      out += c;
    }
  }
  // An odd number of backticks would leave a <code> open that swallows the rest of the cell, so it
  // is closed here.
  if (code) out += "</code>";
  return out;
}

// Long defaults (the field-type list) are cut: the options file shows them whole.
std::string Shorten(const std::string& value) {
  // 117 characters plus "..." make exactly 120, the same limit that uncut values keep. For
  // example, a 200-character value shows its first 117 characters and "...".
  return value.size() <= 120 ? value : value.substr(0, 117) + "...";
}

// ours: what the values mean in our words; meanings: what the dialog shows for them.
std::string ValuesCell(const KeyInfo& info, const std::map<std::string, std::string>& ours,
                       const std::map<std::string, std::string>* meanings) {
  std::string cell;
  // Each value the key takes (enumeration or set identifiers, or True and False) gets our
  // explanation, or failing that the text the dialog shows for it, or the bare value.
  for (const std::string& v : info.identifiers) {
    cell += "<code>" + Html(v) + "</code>";
    if (auto it = ours.find(v); it != ours.end())
      cell += ": " + Text(it->second);
    else if (meanings)
      if (auto it = meanings->find(v); it != meanings->end()) cell += ": " + Html(it->second);
    cell += "<br>";
  }
  // Numbers with a meaning of their own (0 for "none" and the like).
  if (info.identifiers.empty())
    for (const auto& [value, meaning] : ours)
      if (!meanings || !meanings->contains(value)) cell += "<code>" + Html(value) + "</code>: " + Text(meaning) + "<br>";
  // Numbers a list box offers (code pages, heading levels, colours), with what each shows.
  if (meanings && info.identifiers.empty()) {
    // Only numeric keys get here. The map orders its keys as strings, so "10" would come before
    // "2". strtoll gives numeric order instead: "10", "2", "-1" become -1, 2, 10. Text that is not
    // a number parses as 0, and stable_sort keeps such entries in map order.
    std::vector<std::pair<std::string, std::string>> values(meanings->begin(), meanings->end());
    const auto number = [](const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); };
    std::stable_sort(values.begin(), values.end(), [&](const auto& a, const auto& b) { return number(a.first) < number(b.first); });
    for (const auto& [value, shows] : values) {
      cell += "<code>" + Html(value) + "</code>";
      // Our explanation wins. The shown text is added only when it says more than the number
      // itself, so a value "3" that shows "3" stays bare.
      if (auto it = ours.find(value); it != ours.end())
        cell += ": " + Text(it->second);
      else if (shows != value)
        cell += ": " + Html(shows);
      cell += "<br>";
    }
  }
  return cell;
}

std::string DescriptionCell(const KeyInfo& info, const Description* ours, const ControlText* control) {
  // Our description wins over the note DescribeKey gives for keys the list machinery adds. A key
  // with neither gets an empty description.
  std::string cell = ours ? Text(ours->text) : Html(info.note);
  // Keys that no control edits get no dialog line.
  if (!control) return cell;
  cell += "<br><span class=\"dialog\">Dialog: " + Html(control->page) + " > " +
          Html(control->caption.empty() ? "(unlabelled control)" : control->caption);
  if (control->inverted) cell += " (the box shows the opposite: checked is <code>False</code>)";
  return cell + "</span>";
}

// Sets count as enumerated because TypeOf's text for them begins with "set". Booleans also have
// identifiers, but they are not enumerated, so their True and False need no explanation.
bool Enumerated(const KeyInfo& info) { return info.type == "enumeration" || info.type.starts_with("set"); }

// Template variables are described under "%NAME%", beside the keys.
bool IsVariableId(const std::string& id) { return id.size() > 2 && id.front() == '%' && id.back() == '%'; }

// The keys without a description, descriptions of keys that are gone, and values of an
// enumeration or set that are not explained (or no longer exist).
std::vector<std::string> Check(const TOpt& shown, const Descriptions& descriptions) {
  // Starts from the errors found while reading the descriptions file, so those also stop the
  // build.
  std::vector<std::string> problems = descriptions.errors;
  std::set<std::string> ids;
  for (const Entry& e : OptionsEntries(shown)) {
    // Items of a list share one id (MetaTags.0 and MetaTags.1 both give MetaTags.N), so each id is
    // checked once.
    if (!ids.insert(e.Id()).second) continue;
    const KeyInfo info = DescribeKey(shown, e);
    const auto it = descriptions.by_id.find(e.Id());
    if (it == descriptions.by_id.end()) {
      // A key that has a built-in note (Count, OwnsObjects, __Type, the .Objects keys) may go
      // without a description.
      if (info.note.empty()) problems.push_back(e.Id() + ": no description");
      continue;
    }
    if (it->second.text.empty()) problems.push_back(e.Id() + ": an empty description");
    if (!Enumerated(info)) continue;
    // The values are compared both ways: every value the key takes must be explained, and every
    // explained value must still exist.
    for (const std::string& v : info.identifiers)
      if (!it->second.values.contains(v)) problems.push_back(e.Id() + ": value " + v + " not explained");
    for (const auto& [v, meaning] : it->second.values)
      if (std::find(info.identifiers.begin(), info.identifiers.end(), v) == info.identifiers.end())
        problems.push_back(e.Id() + ": explains value " + v + ", which the key does not take");
  }
  std::set<std::string> variables;
  // The variable names are collected for the check below against descriptions of variables that
  // are gone.
  for (const VariableUse& v : TemplateVariableUses()) {
    variables.insert("%" + v.name + "%");
    if (!descriptions.by_id.contains("%" + v.name + "%")) problems.push_back("%" + v.name + "%: no description");
  }
  for (const auto& [id, description] : descriptions.by_id) {
    // Ids of the form %NAME% are matched against template variables, and all other ids against
    // keys. "%%" has only 2 characters, so it counts as a key.
    if (IsVariableId(id) ? !variables.contains(id) : !ids.contains(id))
      problems.push_back(id + ": described, but no such " + (IsVariableId(id) ? "template variable" : "key"));
  }
  return problems;
}

// The table of contents: the options most looked for, then every section.
void WriteContents(std::ostream& out, const std::vector<Entry>& entries) {
  // Each anchor must equal an id that WritePage writes: a row id (the key's Id), "section-" plus a
  // section, or "template-variables". A renamed key or section needs its entry changed here.
  static constexpr std::pair<const char*, const char*> kMostUsed[] = {
      {"Output format", "OPTIONS.OutputFormat"},   {"Output encoding", "OPTIONS.OutputEncoding"},
      {"Pictures", "OPTIONS.OutputImageType"},     {"Style sheet", "OPTIONS.ExternalCSS"},
      {"Splitting into parts", "OPTIONS.SplittingLevel"},
      {"Search and replace", "section-OPTIONS.ReplacementRules.N"},
      {"HTML template", "section-OPTIONS.HTMLTemplate"},
      {"Template variables", "template-variables"},
      {"Meta tags", "section-OPTIONS.MetaTags.N"}};
  out << "<nav>\n<h2>Contents</h2>\n<p>Most used: ";
  bool first = true;
  for (const auto& [caption, anchor] : kMostUsed) {
    out << (first ? "" : " &middot; ") << "<a href=\"#" << anchor << "\">" << caption << "</a>";
    first = false;
  }
  out << "</p>\n<p>Sections: ";
  std::set<std::string> done;
  first = true;
  for (const Entry& e : entries) {
    const std::string id = e.Id();
    // The section is the Id without "." and the key, so the items of a list share one section. For
    // example, "OPTIONS.MetaTags.N.Name" with key "Name" gives "OPTIONS.MetaTags.N". The key may
    // contain dots, as in "X.Objects", and the subtraction still holds.
    const std::string section = id.substr(0, id.size() - e.key.size() - 1);
    // Sections are listed in the order they first appear among the entries.
    if (!done.insert(section).second) continue;
    out << (first ? "" : " &middot; ") << "<a href=\"#section-" << Html(section) << "\">[" << Html(section) << "]</a>";
    first = false;
  }
  out << "</p>\n</nav>\n";
}

// The variables of the texts a conversion expands, and the form of those texts.
void WriteTemplateVariables(std::ostream& out, const Descriptions& descriptions) {
  out << "<h2 id=\"template-variables\">Template variables</h2>\n"
         "<p>Some texts of the options are expanded for each file: the head and body fragments of the HTML "
         "template (with <code>Expressions</code> on), its between-paragraphs fragment and the part-file names "
         "(<code>DefaultFilenamePattern</code>), the pictures' folder (<code>ImagesFolder</code>) and picture "
         "names (<code>CustomImageFilenamePattern</code>). In them, <code>%NAME%</code> stands for the value of "
         "the variable NAME, empty when there is no such variable; <code>%%</code> writes one <code>%</code>. "
         "<code>%IFDEF(NAME)%</code>...<code>%ELSE%</code>...<code>%ENDIF%</code> keeps the text before "
         "<code>%ELSE%</code> when the variable NAME exists and the text after it otherwise (the "
         "<code>%ELSE%</code> part may be left out); <code>%IFNDEF(NAME)%</code> is the reverse. Only whether a "
         "variable exists counts, not its value, so the <code>IS_</code> variables below exist only when they "
         "are true; conditions may be nested. Names and markers are written in capitals and a marker stands on "
         "one line. Errors in these texts are reported as <code>ReportAllParsingErrors</code> says.</p>\n"
         "<p>Example, after the start of the body of a split document: <code>%IFDEF(PREVIOUS_PART_LINK)%&lt;a "
         "href=\"%PREVIOUS_PART_LINK%\"&gt;Back&lt;/a&gt;%ENDIF% Part %PART_NUMBER% of %PART_COUNT% "
         "%IFNDEF(IS_LAST_PART)%&lt;a href=\"%NEXT_PART_LINK%\"&gt;Next&lt;/a&gt;%ENDIF%</code>.</p>\n"
         "<table>\n<tr><th>Variable</th><th>Head and body fragments</th><th>Between paragraphs, part-file "
         "names</th><th>Pictures' folder and names</th><th>What it gives</th></tr>\n";
  // A set that does not offer the variable gets an empty cell.
  const auto offered = [](bool yes) { return yes ? "<td>yes</td>" : "<td></td>"; };
  for (const VariableUse& v : TemplateVariableUses()) {
    const auto it = descriptions.by_id.find("%" + v.name + "%");
    // A variable without a description gets an empty cell; Check has already stopped the run in
    // that case.
    out << "<tr id=\"variable-" << Html(v.name) << "\"><td class=\"key\"><code>%" << Html(v.name)
        << "%</code></td>" << offered(v.fragments) << offered(v.parts) << offered(v.pictures) << "<td>"
        << (it == descriptions.by_id.end() ? std::string() : Text(it->second.text)) << "</td></tr>\n";
  }
  out << "</table>\n";
}

// opt: the defaults, and shown: the defaults with an item in every list that starts empty.
void WritePage(std::ostream& out, const TOpt& opt, const TOpt& shown, const DialogTexts& texts,
               const Descriptions& descriptions) {
  std::map<std::string, std::string> defaults;
  // The defaults come from opt, not shown, so a list that starts empty shows its own default
  // Count. emplace keeps the first item's value when several items share an id.
  for (const Entry& e : OptionsEntries(opt)) defaults.emplace(e.Id(), e.value);
  // Rows come from shown, so the keys of lists that start empty appear too.
  const std::vector<Entry> entries = OptionsEntries(shown);
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>Brenvolta: options reference</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n"
         "<style>td.key { white-space: nowrap; } td.key code { overflow-wrap: normal; } "
         ".dialog { color: #555; font-size: smaller; }</style>\n"
         "</head>\n<body class=\"wide\">\n<h1>Options reference</h1>\n"
         "<p>Every option of a conversion, as an options file holds it (<code>brenvolta options -o FILE</code> "
         "writes one; <code>brenvolta convert --options FILE</code> reads it): section, key, type, the values "
         "it takes and its default, and what it does; below that, the options dialog's page and the control "
         "that edit it, where there is one. In the file, texts use <code>%XXXX</code> escapes for blanks, <code>%</code> and "
         "non-ASCII characters; a list's items are in sections numbered from 0 (shown here as <code>N</code>; "
         "the defaults of a list that starts empty are those of a new item).</p>\n";
  WriteContents(out, entries);
  std::string section;
  std::set<std::string> done;
  for (const Entry& e : entries) {
    const std::string id = e.Id();
    // Only the first item of a list gives a row; it stands for all items.
    if (!done.insert(id).second) continue;
    const std::string generic = id.substr(0, id.size() - e.key.size() - 1);
    // A new heading and table start whenever the generic section changes, and the table before it
    // is closed first.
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
    const auto ours = descriptions.by_id.find(id);
    const Description* description = ours == descriptions.by_id.end() ? nullptr : &ours->second;
    out << "<tr id=\"" << Html(id) << "\"><td class=\"key\"><code>" << Html(e.key) << "</code></td><td>" << Html(info.type)
        << "</td><td>" << ValuesCell(info, description ? description->values : std::map<std::string, std::string>{},
                                     meaning == texts.meanings.end() ? nullptr : &meaning->second)
        << "</td><td><code>" << Html(Shorten(default_value == defaults.end() ? e.value : default_value->second)) << "</code></td><td>"
        << DescriptionCell(info, description, control == texts.controls.end() ? nullptr : &control->second)
        << "</td></tr>\n";
  }
  // When there are no entries, no table was opened, so none is closed.
  if (!section.empty()) out << "</table>\n";
  WriteTemplateVariables(out, descriptions);
  out << "</body>\n</html>\n";
}

}  // namespace
}  // namespace brv::reference

int main(int argc, char** argv) {
  // With no arguments, first is empty, which matches neither help form and fails the count check
  // below.
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::cout << "usage: options-reference OUTPUT.html DESCRIPTIONS.txt\n"
                 "Writes the options reference help page; fails when an option has no description.\n";
    return 0;
  }
  // Exactly two arguments are needed. An output path that starts with "-" is refused, as if it
  // were an unknown option.
  if (argc != 3 || first.starts_with("-")) {
    std::cerr << "usage: options-reference OUTPUT.html DESCRIPTIONS.txt\n";
    return 2;
  }
  // The dialog is built and read, never shown: no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // ReadDialogTexts builds the dialog's widgets, which need a QApplication.
  QApplication app(argc, argv);
  brv::TOpt defaults;
  defaults.AfterLoad();
  // shown is copied after AfterLoad, so opt and shown start from the same defaults and differ only
  // in the items added to empty lists.
  brv::TOpt shown(defaults);
  brv::reference::AddItemToEmptyLists(shown);
  brv::reference::DialogTexts texts = brv::reference::ReadDialogTexts(false);
  // The first read uses the defaults as they are. Merge adds only the keys it lacks from the read
  // with every box checked, so the first read's control wins.
  brv::reference::Merge(texts, brv::reference::ReadDialogTexts(true));
  const brv::reference::Descriptions descriptions = brv::reference::ReadDescriptions(argv[2]);
  // Checking comes before the output is opened, so a failing run leaves an existing page
  // untouched.
  if (const std::vector<std::string> problems = brv::reference::Check(shown, descriptions); !problems.empty()) {
    for (const std::string& problem : problems) std::cerr << "options-reference: " << problem << "\n";
    std::cerr << "options-reference: " << problems.size() << " problems in " << argv[2] << "\n";
    return 1;
  }
  // Binary mode writes "\n" as is on every platform. trunc replaces an older page.
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  brv::reference::WritePage(out, defaults, shown, texts, descriptions);
  // Closing flushes the stream, so failed writes, and a file that could not be opened, show in the
  // state checked next.
  out.close();
  if (!out) {
    std::cerr << "options-reference: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
