// Field.Update: recomputes the results Word recomputes from the document itself.
#include <algorithm>
#include <cctype>
#include <ctime>
#include <string>
#include <string_view>

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/strings.h"
#include "word/edit/edit.h"
#include "word/om/document.h"
#include "word/om/format_objects.h"
#include "word/om/resolve.h"

namespace word {

using story::Story;
using xml::Ns;

namespace {

// Month and day names in one language, as Word takes them from that language's
// settings: full names for MMMM and dddd, short ones for MMM and ddd.
struct DateNames {
  // months[0] is January and days[0] is Sunday, which matches tm_mon and tm_wday. Entries ICU does
  // not supply stay empty.
  std::u16string months[12], short_months[12], days[7], short_days[7];
};

// Copies the UTF-16 buffer for length() code units, so no terminator is needed.
std::u16string from_icu(const icu::UnicodeString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
}

// The names ICU has for a language tag of w:lang ("de-DE"); English for an empty or
// unknown tag. Short names are the stand-alone forms, as Word's have no full stop.
DateNames date_names(const std::string& language) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(language, status);
  // Any failure to get a usable language subtag from the tag, or an empty tag, falls back to en-US
  // before the symbols are loaded.
  if (language.empty() || U_FAILURE(status) || locale.isBogus() || std::string_view(locale.getLanguage()).empty())
    locale = icu::Locale("en", "US");
  status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(locale, status);
  DateNames names;
  const bool english = std::string_view(locale.getLanguage()) == "en";
  // If ICU cannot build the symbols, English returns blank names instead of recursing again; any
  // other language retries as en-US, and that call ends because en-US is English.
  if (U_FAILURE(status)) return english ? names : date_names("en-US");
  // A language ICU has no names for takes English, not the machine's own language.
  const icu::Locale actual = symbols.getLocale(ULOC_ACTUAL_LOCALE, status);
  // ULOC_ACTUAL_LOCALE is the locale whose data ICU really used. When its language differs from
  // the requested one, the names came from a fallback, so English is used instead.
  if (!english && (U_FAILURE(status) || std::string_view(actual.getLanguage()) != locale.getLanguage()))
    return date_names("en-US");
  using S = icu::DateFormatSymbols;
  // Copies up to n names starting at index first, bounded by count, so a shorter ICU array leaves
  // the remaining slots empty.
  const auto copy = [](const icu::UnicodeString* from, int32_t count, int32_t first, std::u16string* to, int n) {
    for (int i = 0; i < n && first + i < count; ++i) to[i] = from_icu(from[first + i]);
  };
  int32_t count = 0;
  // FORMAT/WIDE gives the full month names used for MMMM; the STANDALONE/ABBREVIATED ones below
  // serve MMM.
  const icu::UnicodeString* v = symbols.getMonths(count, S::FORMAT, S::WIDE);
  copy(v, count, 0, names.months, 12);
  v = symbols.getMonths(count, S::STANDALONE, S::ABBREVIATED);
  copy(v, count, 0, names.short_months, 12);
  // ICU's weekdays begin with an empty entry: Sunday is 1.
  v = symbols.getWeekdays(count, S::FORMAT, S::WIDE);
  // Starting at index 1 skips ICU's empty entry, so days[0] is Sunday, matching tm_wday.
  copy(v, count, 1, names.days, 7);
  v = symbols.getWeekdays(count, S::STANDALONE, S::ABBREVIATED);
  copy(v, count, 1, names.short_days, 7);
  return names;
}

// Pads with leading zeros up to width and never truncates: num(7, 2) is "07" and num(2024, 2) is
// "2024". A width of 1 means no padding.
std::u16string num(int v, int width) {
  std::string s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s = "0" + s;
  return brv::from_utf8(s);
}

// Word's date-time picture (\@), with the names of the field's language.
std::u16string format_date(const std::tm& t, const std::u16string& pic, const std::string& language) {
  // The names are looked up once per call, even when the picture uses no name codes.
  const DateNames names = date_names(language);
  std::u16string out;
  size_t i = 0;
  // Counts how many times c repeats from position i, so "MMMM" at i gives 4.
  auto run_of = [&](char16_t c) {
    size_t n = 0;
    while (i + n < pic.size() && pic[i + n] == c) ++n;
    return n;
  };
  while (i < pic.size()) {
    char16_t c = pic[i];
    // The text between quotes is copied verbatim; a missing closing quote takes the rest of the
    // picture. i moves past the closing quote, and "''" adds nothing.
    if (c == u'\'') {
      size_t e = pic.find(u'\'', i + 1);
      if (e == std::u16string::npos) e = pic.size();
      out += pic.substr(i + 1, e - i - 1);
      i = e + 1;
      continue;
    }
    // This check must come before the letter codes, or the m's of "am/pm" would print minutes.
    // Only all-lower or all-upper spellings match, and hours 0 to 11 give am.
    if (pic.compare(i, 5, u"am/pm") == 0 || pic.compare(i, 5, u"AM/PM") == 0) {
      bool upper = pic[i] == u'A';
      std::u16string v = t.tm_hour < 12 ? u"am" : u"pm";
      out += upper ? brv::wide_upper(v) : v;
      i += 5;
      continue;
    }
    // Each code letter is read as a whole run, and the run length picks the form, so "MM" is one
    // token, not two.
    size_t n = run_of(c);
    switch (c) {
      case u'd': {
        // The clamp keeps an out-of-range tm field inside the name arrays.
        const int day = std::clamp(t.tm_wday, 0, 6);
        // d gives the day number and dd pads it to two digits; ddd gives the short weekday and
        // dddd or more the full one. For the 4th: "4", "04".
        out += n == 1 ? num(t.tm_mday, 1) : n == 2 ? num(t.tm_mday, 2) : n == 3 ? names.short_days[day] : names.days[day];
        break;
      }
      case u'M': {
        const int month = std::clamp(t.tm_mon, 0, 11);
        out += n == 1   ? num(t.tm_mon + 1, 1)
               : n == 2 ? num(t.tm_mon + 1, 2)
               : n == 3 ? names.short_months[month]
                        : names.months[month];
        break;
      }
      // tm_year counts from 1900: 2024 is 124, so y or yy give "24" and yyy or more give "2024".
      case u'y': out += n <= 2 ? num(t.tm_year % 100, 2) : num(t.tm_year + 1900, 4); break;
      case u'h': {
        // 12-hour clock: hour 0 and hour 12 both show 12, and 13 shows 1.
        int h = t.tm_hour % 12;
        out += num(h == 0 ? 12 : h, n >= 2 ? 2 : 1);
        break;
      }
      case u'H': out += num(t.tm_hour, n >= 2 ? 2 : 1); break;
      case u'm': out += num(t.tm_min, n >= 2 ? 2 : 1); break;
      case u's': out += num(t.tm_sec, n >= 2 ? 2 : 1); break;
      // Any other character, such as '/' or ':', is copied as it stands, with its whole run at
      // once.
      default: out.append(n, c);
    }
    // Skips the whole run that the switch just handled.
    i += n;
  }
  return out;
}

// Greedy subtraction from the largest value down: 14 gives "x" then "iv", so "xiv". Zero or a
// negative number gives an empty string.
std::u16string roman(int v, bool upper) {
  static const std::pair<int, const char*> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                      {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                      {5, "v"},    {4, "iv"},   {1, "i"}};
  std::string s;
  for (auto [n, r] : parts)
    while (v >= n) s += r, v -= n;
  std::u16string out = brv::from_utf8(s);
  return upper ? brv::wide_upper(out) : out;
}

std::u16string apply_format_switch(std::u16string text, const std::u16string& sw) {
  std::u16string lower = brv::wide_lower(sw);
  // Only a non-empty string of ASCII digits counts as numeric. It is parsed only below 9 digits,
  // so stoi cannot overflow; a longer digit string gets value 0.
  bool numeric = !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
  // The case switches below apply to any text, while the numeric ones return the text unchanged
  // when it is not numeric.
  int value = numeric && text.size() < 9 ? std::stoi(brv::to_utf8(text)) : 0;
  if (lower == u"upper") return brv::wide_upper(text);
  if (lower == u"lower") return brv::wide_lower(text);
  if (lower == u"firstcap") {
    if (!text.empty()) text = brv::wide_upper(text.substr(0, 1)) + text.substr(1);
    return text;
  }
  // Capitalises the first character and every character that follows a space.
  if (lower == u"caps") {
    bool start = true;
    for (auto& c : text) {
      if (start) c = brv::wide_upper(std::u16string(1, c))[0];
      start = c == u' ';
    }
    return text;
  }
  if (!numeric) return text;
  if (lower == u"arabic") return num(value, 1);
  // Letter case follows the switch as written: only exactly "ROMAN" gives capitals, so "Roman"
  // gives lower case.
  if (lower == u"roman") return roman(value, sw == u"ROMAN");
  if (lower == u"alphabetic") {
    if (value <= 0) return text;
    // The letter cycles a to z and repeats once per pass: 1 gives a, 26 gives z, 27 gives aa and
    // 28 gives bb. Value 0 returns the text unchanged.
    char16_t letter = static_cast<char16_t>(u'a' + (value - 1) % 26);
    std::u16string out(static_cast<size_t>((value - 1) / 26 + 1), letter);
    return sw == u"ALPHABETIC" ? brv::wide_upper(out) : out;
  }
  if (lower == u"ordinal") {
    int t = value % 100;
    // The teens 11 to 13 always take "th": 112 gives "112th", 21 gives "21st" and 102 gives
    // "102nd".
    const char16_t* suf = (t >= 11 && t <= 13) ? u"th" : value % 10 == 1 ? u"st" : value % 10 == 2 ? u"nd" : value % 10 == 3 ? u"rd" : u"th";
    return num(value, 1) + suf;
  }
  return text;
}

// Needs at least year, month and day; any missing time fields stay 0. The result is a UTC calendar
// time and is not converted to local time.
std::optional<std::tm> parse_w3c(const std::u16string& v) {
  std::string s = brv::to_utf8(v);
  std::tm t{};
  if (sscanf(s.c_str(), "%d-%d-%dT%d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec) < 3)
    return std::nullopt;
  // Converts to tm's conventions: years since 1900 and a 0-based month.
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  std::tm copy = t;
  // timegm and gmtime_r round-trip the value, which fills in tm_wday for the dddd and ddd codes
  // and rolls over out-of-range fields.
  std::time_t tt = timegm(&copy);
  gmtime_r(&tt, &t);
  return t;
}

// Reads w:docVars from the settings part. Names are compared case-insensitively and the first
// match wins; found tells a variable with an empty value apart from a missing one.
std::u16string doc_variable(model::DocModel& m, const std::u16string& name, bool* found) {
  *found = false;
  pkg::XmlPart* x = m.related_xml("settings");
  if (!x) return {};
  // Without the docVars element, vars is empty and the loop does not run.
  pugi::xml_node vars = xml::child(x->ns, x->doc.document_element(), Ns::W, "docVars");
  for (pugi::xml_node v = vars.first_child(); v; v = v.next_sibling())
    if (brv::wide_equal_ci(brv::from_utf8(xml::attr(x->ns, v, Ns::W, "name").value()), name)) {
      *found = true;
      return brv::from_utf8(xml::attr(x->ns, v, Ns::W, "val").value());
    }
  return {};
}

// Looks up the package-level custom-properties part. A property matches on its name attribute,
// case-insensitively, and its value is the text of its first element child.
std::u16string custom_property(model::DocModel& m, const std::u16string& name, bool* found) {
  *found = false;
  // No relationship, or one that does not resolve, means not found; so does an Error thrown while
  // loading the part.
  const pkg::Relationship* r = m.package().first_rel_of_kind("", "custom-properties");
  if (!r || r->resolved.empty()) return {};
  pkg::XmlPart* x = nullptr;
  try {
    x = m.package().xml(r->resolved);
  } catch (const Error&) {
    return {};
  }
  if (!x) return {};
  // A matching property with no element child is skipped, and the search goes on to later
  // properties.
  for (pugi::xml_node p = x->doc.document_element().first_child(); p; p = p.next_sibling()) {
    if (!brv::wide_equal_ci(brv::from_utf8(p.attribute("name").value()), name)) continue;
    for (pugi::xml_node v = p.first_child(); v; v = v.next_sibling())
      if (v.type() == pugi::node_element) {
        *found = true;
        return brv::from_utf8(v.text().get());
      }
  }
  return {};
}

}  // namespace

namespace {

// The language of the field's text as a BCP 47 tag: w:lang of the run that begins it,
// else of the document's defaults; "" when neither gives one.
std::string field_language(model::DocModel& m, const Story& s, const story::FieldRec& f) {
  const xml::NsMap& ns = *s.ns;
  const auto lang_of = [](const xml::NsMap& map, pugi::xml_node rpr) {
    return std::string(xml::attr(map, xml::child(map, rpr, Ns::W, "lang"), Ns::W, "val").value());
  };
  // For a complex field f.node is the fldChar, so its parent is the run; for a simple field the
  // run is the first w:r inside the field element.
  const pugi::xml_node run =
      f.source == story::FieldSource::Complex ? f.node.parent() : xml::child(ns, f.node, Ns::W, "r");
  // The run's own w:lang wins; otherwise the w:lang of docDefaults/rPrDefault in the styles part
  // is used; without a styles part the result is "".
  if (std::string own = lang_of(ns, xml::child(ns, run, Ns::W, "rPr")); !own.empty()) return own;
  if (pkg::XmlPart* styles = m.related_xml("styles")) {
    const xml::NsMap& sn = styles->ns;
    pugi::xml_node defaults = xml::child(sn, styles->doc.document_element(), Ns::W, "docDefaults");
    return lang_of(sn, xml::child(sn, xml::child(sn, defaults, Ns::W, "rPrDefault"), Ns::W, "rPr"));
  }
  return {};
}

}  // namespace

void Field::Update() {
  model::DocModel& m = *ref_.model;
  // Fails before anything is read if the document cannot be edited.
  internal::check_editable(m);
  int32_t idx = index();
  Story& s = m.story(ref_.story);
  const xml::NsMap& ns = *s.ns;
  // This is a copy, so begin, sep and end keep the positions from before the edits at the end of
  // this method.
  story::FieldRec f = s.fields[idx];
  // Hyperlink, ruby and object fields keep their results untouched.
  if (f.source == story::FieldSource::Hyperlink || f.source == story::FieldSource::Ruby ||
      f.source == story::FieldSource::Object)
    return;
  // A field whose w:fldLock is on keeps its current result.
  if (xml::on_off(xml::attr(ns, f.node, Ns::W, "fldLock").value(), false)) return;
  std::u16string code = Code()->Text();
  auto tokens = internal::parse_code(code);
  std::vector<std::u16string> args;
  std::u16string picture, format_switch;
  bool charformat = false, para_number = false, full_path = false;
  // Token 0 is the field name. A switch takes the next token as its argument only if that token is
  // not a switch. The last \* value other than CHARFORMAT and MERGEFORMAT becomes the format
  // switch. Example: REF mark \* Upper \h gives args {"mark"} and format_switch "Upper".
  for (size_t i = 1; i < tokens.size(); ++i) {
    const auto& t = tokens[i];
    if (t.is_switch) {
      bool has_arg = i + 1 < tokens.size() && !tokens[i + 1].is_switch;
      // \n, \r and \w all select the paragraph-number result for REF, and \p selects the full file
      // name.
      if (t.text == u"\\@" && has_arg) picture = tokens[++i].text;
      else if (t.text == u"\\*" && has_arg) {
        std::u16string v = tokens[++i].text;
        if (brv::wide_equal_ci(v, u"CHARFORMAT")) charformat = true;
        else if (!brv::wide_equal_ci(v, u"MERGEFORMAT")) format_switch = v;
      } else if (t.text == u"\\n" || t.text == u"\\r" || t.text == u"\\w") para_number = true;
      else if (t.text == u"\\p") full_path = true;
      continue;
    }
    args.push_back(t.text);
  }
  auto doc = internal::document_of(ref_.model);
  std::optional<std::u16string> result;
  // Bookmarks are searched only in the main story (story 0), case-insensitively, and the first
  // match wins.
  auto bookmark = [&](const std::u16string& name) -> const story::BookmarkRec* {
    for (const auto& b : m.story(0).bookmarks)
      if (brv::wide_equal_ci(b.name, name)) return &b;
    return nullptr;
  };
  auto now = [&]() {
    // Uses the application's clock setting when there is one, otherwise the system time, converted
    // to local time.
    std::time_t t = doc && doc->Application() ? doc->Application()->settings().clock() : std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
  };
  // A property that cannot be read (an Error) gives nullopt, which leaves the field's result as it
  // was.
  auto prop = [&](int32_t id) -> std::optional<std::u16string> {
    try {
      return doc->BuiltInDocumentProperties()->Item(id)->Value();
    } catch (const Error&) {
      return std::nullopt;
    }
  };
  switch (f.type) {
    case 3: {  // REF
      // A missing bookmark name and an unknown bookmark give the same error text.
      const story::BookmarkRec* b = args.empty() ? nullptr : bookmark(args[0]);
      if (!b) {
        result = u"Error! Reference source not found.";
      } else if (para_number) {
        Story& main = m.story(0);
        // Gives the list number of the paragraph that holds the bookmark's start.
        result = ListFormat(ref_.model, 0, main.para_at(b->start)).ListString();
      } else {
        std::u16string t = Range::create(ref_.model, 0, b->start, b->end)->Text();
        // Stops at the first paragraph mark or cell mark, so only the bookmark's first paragraph
        // is used.
        size_t cut = t.find_first_of(u"\r\a");
        result = cut == std::u16string::npos ? t : t.substr(0, cut);
      }
      break;
    }
    case 37: {  // PAGEREF
      const story::BookmarkRec* b = args.empty() ? nullptr : bookmark(args[0]);
      // Gives the page of the bookmark's start in the main story.
      result = b ? num(internal::page_of(m, 0, b->start), 1) : u"Error! Bookmark not defined.";
      break;
    }
    case 72: {  // NOTEREF: the number of the note referenced inside the bookmark
      const story::BookmarkRec* b = args.empty() ? nullptr : bookmark(args[0]);
      if (!b) {
        result = u"Error! Reference source not found.";
        break;
      }
      const Story& main = m.story(0);
      int32_t foot = 0, end = 0;
      // The counter for each kind is increased before the range test, so the number is the note's
      // place among the notes of its kind, counting in order.
      for (const auto& n : main.notes) {
        (n.endnote ? end : foot) += 1;
        // A note counts when it lies from b->start to b->end - 1; std::max lets a collapsed
        // bookmark match a note at its start. The break below leaves the loop at the first match.
        if (n.pos < b->start || n.pos > std::max(b->start, b->end - 1)) continue;
        // The default is lower Roman for endnotes and decimal for footnotes. A w:numFmt in the
        // section properties returned for the section count overrides it.
        std::string fmt = n.endnote ? "lowerRoman" : "decimal";
        pugi::xml_node sect = internal::section_props(m, internal::section_count(m));
        pugi::xml_node pr = xml::child(m.ns(), sect, Ns::W, n.endnote ? "endnotePr" : "footnotePr");
        if (auto nf = xml::child(m.ns(), pr, Ns::W, "numFmt")) fmt = xml::attr(m.ns(), nf, Ns::W, "val").value();
        // If no note lies in the bookmark, result stays empty and the field is left unchanged.
        result = format_number(n.endnote ? end : foot, fmt);
        break;
      }
      break;
    }
    case 33:
      // Only fields in the main story get a page number; elsewhere result stays empty and the
      // field is untouched.
      if (ref_.story == 0) result = num(internal::page_of(m, 0, f.begin), 1);
      break;
    case 26: result = num(internal::page_count(m), 1); break;
    // The default pictures are "M/d/yyyy" here and "h:mm am/pm" for type 32; the \@ switch
    // replaces them.
    case 31: result = format_date(now(), picture.empty() ? u"M/d/yyyy" : picture, field_language(m, s, f)); break;
    case 32: result = format_date(now(), picture.empty() ? u"h:mm am/pm" : picture, field_language(m, s, f)); break;
    case 21: case 22: case 23: {
      // Maps field types 21, 22 and 23 to property ids 11, 12 and 10. A missing property or an
      // unparsable date leaves the field unchanged.
      int32_t id = f.type == 21 ? 11 : f.type == 22 ? 12 : 10;
      if (auto v = prop(id))
        if (auto tm = parse_w3c(*v))
          result = format_date(*tm, picture.empty() ? u"M/d/yyyy" : picture, field_language(m, s, f));
      break;
    }
    case 29:
      if (doc) result = full_path ? doc->FullName() : doc->Name();
      break;
    // Each listed type maps to a built-in property id; a property that cannot be read leaves
    // result empty.
    case 15: case 16: case 17: case 18: case 19: case 20: case 24: case 30: case 27: case 28: {
      static const std::pair<int32_t, int32_t> ids[] = {{15, 1}, {16, 2}, {17, 3}, {18, 4}, {19, 5}, {20, 7},
                                                        {24, 8}, {30, 6}, {27, 15}, {28, 16}};
      for (auto [type, id] : ids)
        if (type == f.type) result = prop(id);
      break;
    }
    case 85: {  // DOCPROPERTY
      if (args.empty()) break;
      bool found = false;
      // Custom properties are checked first, then built-in ones by name; a name found in neither
      // gives the error text.
      std::u16string v = custom_property(m, args[0], &found);
      if (found) result = v;
      else {
        try {
          result = doc->BuiltInDocumentProperties()->Item(args[0])->Value();
        } catch (const Error&) {
          result = u"Error! Unknown document property name.";
        }
      }
      break;
    }
    case 64: {  // DOCVARIABLE
      if (args.empty()) break;
      bool found = false;
      std::u16string v = doc_variable(m, args[0], &found);
      // A variable that exists but is empty gives an empty result, not the error text.
      result = found ? v : u"Error! No document variable supplied.";
      break;
    }
    default:
      break;
  }
  // With no result, nothing is written, marked dirty or renumbered.
  if (!result) return;
  // The format switch is applied last, to the computed text: with \* Upper, "abc" becomes "ABC".
  std::u16string text = format_switch.empty() ? *result : apply_format_switch(*result, format_switch);
  // The formatting of the new result run.
  pugi::xml_document holder;
  pugi::xml_node rpr;
  // Returns the w:rPr of the run around the segment at p, or a null node when p has no segment or
  // is not inside a w:r.
  auto rpr_at = [&](int32_t p) -> pugi::xml_node {
    int32_t si = s.seg_at(p);
    if (si < 0) return {};
    for (pugi::xml_node n = s.segs[si].node; n; n = n.parent())
      if (xml::is(ns, n, Ns::W, "r")) return xml::child(ns, n, Ns::W, "rPr");
    return {};
  };
  // Formatting source in order of preference: with CHARFORMAT, the first character of the code;
  // otherwise the first character of the old result, if there is one; otherwise the begin mark.
  pugi::xml_node src = charformat ? rpr_at(f.begin + 1) : pugi::xml_node();
  if (!src && f.sep >= 0 && f.sep + 1 < f.end) src = rpr_at(f.sep + 1);
  if (!src) src = rpr_at(f.begin);
  // The properties are copied into holder first, because the run they come from may be removed
  // below with the old result.
  if (src) rpr = holder.append_copy(src);
  auto q = [&](const char* l) { return xml::qname(ns, Ns::W, l); };
  // A simple field has all its children replaced by one run carrying the new text, and the story
  // is rebuilt from the changed XML.
  if (f.source == story::FieldSource::Simple) {
    pugi::xml_node el = f.node;
    for (pugi::xml_node c = el.first_child(); c;) {
      pugi::xml_node next = c.next_sibling();
      el.remove_child(c);
      c = next;
    }
    pugi::xml_node r = el.append_child(q("r").c_str());
    if (rpr) r.append_copy(rpr);
    pugi::xml_node t = r.append_child(q("t").c_str());
    t.append_attribute("xml:space") = "preserve";
    t.text().set(brv::to_utf8(text).c_str());
    m.package().mark_dirty(s.part);
    m.rebuild(ref_.story);
    m.formatting_changed();
    // The old result length is counted from sep to end: with sep 10 and end 15 it is 4. Those
    // positions are removed and the new text length is inserted at sep + 1.
    int32_t old_len = f.end - f.sep - 1;
    if (old_len > 0) m.adjust_delete(ref_.story, f.sep + 1, old_len);
    m.adjust_insert(ref_.story, f.sep + 1, static_cast<int32_t>(text.size()));
    m.content_changed();
    return;
  }
  // In a complex field the new result goes right after the separator, or at the end mark when
  // there is no separator.
  int32_t at = f.sep >= 0 ? f.sep + 1 : f.end;
  // The old result is deleted only when it is not empty.
  if (f.sep >= 0 && f.sep + 1 < f.end) edit::delete_range(m, ref_.story, f.sep + 1, f.end);
  Story& s2 = m.story(ref_.story);
  (void)s2;
  edit::InsertPoint ip = edit::locate(m, ref_.story, at);
  int32_t added = static_cast<int32_t>(text.size());
  // Without a separator, a separate fldChar run is inserted first so the field has a result part;
  // it takes one position, hence ++added.
  if (f.sep < 0) {
    pugi::xml_node sr = edit::new_run(m, ref_.story, ip, rpr);
    sr.append_child(q("fldChar").c_str()).append_attribute(q("fldCharType").c_str()) = "separate";
    ++added;
  }
  // The result run gets the same copied properties as the separator run; xml:space preserve keeps
  // its leading and trailing spaces.
  pugi::xml_node r = edit::new_run(m, ref_.story, ip, rpr);
  pugi::xml_node t = r.append_child(q("t").c_str());
  t.append_attribute("xml:space") = "preserve";
  t.text().set(brv::to_utf8(text).c_str());
  // added covers the text length plus the separator, if one was inserted.
  edit::finish_insert(m, ref_.story, at, added);
}

}  // namespace word
