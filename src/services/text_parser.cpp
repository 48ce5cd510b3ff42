#include "services/text_parser.h"

#include "platform/strings.h"
#include "base/messages.h"

namespace brv {
namespace {
// Variable names are nearly always ASCII; those skip the full Unicode mapping.
std::u16string upper_name(std::u16string_view name) {
  std::u16string out(name);
  for (auto& c : out) {
    if (c >= 0x80) return wide_upper(name);
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  return out;
}
}  // namespace

bool TTextParser::find_variable(std::u16string_view name, std::u16string& value) const {
  auto it = lookup_.find(upper_name(name));
  if (it == lookup_.end()) return false;
  value = it->second;
  return true;
}

bool TTextParser::Parse() {
  lookup_.clear();
  if (Variables) {
    for (const auto& line : *Variables) {
      auto eq = line.find(u'=');
      std::u16string key = upper_name(eq == std::u16string::npos ? std::u16string_view(line)
                                                                 : std::u16string_view(line).substr(0, eq));
      lookup_.emplace(std::move(key), eq == std::u16string::npos ? std::u16string() : line.substr(eq + 1));
    }
  }
  const std::u16string_view text = text_;
  const size_t len = text.size();
  int line = 1;
  size_t line_start = 0;
  size_t run_start = 0;
  int skip = 0;  // depth of conditionals whose text is dropped
  int kept = 0;  // depth of conditionals whose kept branch is written
  bool stopped = false;
  size_t i = 0;
  size_t stop_pos = len;

  auto write = [&](size_t from, size_t to) {
    if (Output && to > from) Output->append(text.substr(from, to - from));
  };
  auto error = [&](std::u16string message) -> bool {
    if (!OnError) return true;
    return OnError(*this, message);
  };
  auto progress = [&](size_t before, size_t after) -> bool {
    if (!OnProgress || after / 128 == before / 128) return true;
    return OnProgress(*this, static_cast<int>(len), static_cast<int>(after));
  };

  while (i < len && !stopped) {
    const size_t before = i;
    const char16_t c = text[i];
    if (c == u'\n') {
      ++line;
      line_start = i + 1;
      ++i;
    } else if (c != u'%') {
      ++i;
    } else if (i + 1 < len && text[i + 1] == u'%') {
      if (skip == 0) write(run_start, i + 1);
      run_start = i + 2;
      i += 2;
    } else if (i + 1 == len) {
      break;  // a lone closing percent sign stays in the text
    } else {
      if (skip == 0) write(run_start, i);
      const int column = static_cast<int>(i - line_start) + 1;
      size_t j = i + 1;
      while (j < len && text[j] != u'%' && text[j] != u'\n') ++j;
      if (j == len) {
        run_start = i + 1;
        i = len;
        break;
      }
      std::u16string marker(text.substr(i + 1, j - i - 1));
      if (text[j] == u'\n') {
        run_start = i + 1;
        if (!error(msg_fmt("sUnterminatedDirectiveS", {marker, line, column}))) {
          stopped = true;
          stop_pos = j;
        }
        ++line;
        line_start = j + 1;
        i = j + 1;
        continue;
      }
      run_start = j + 1;
      i = j + 1;
      const size_t open = marker.find(u'(');
      const size_t close = marker.find(u')');
      const bool parenthesised =
          open != std::u16string::npos && open >= 1 && close != std::u16string::npos && close == marker.size() - 1;
      if (parenthesised) {
        bool ifdef = marker.starts_with(u"IFDEF(");
        bool ifndef = marker.starts_with(u"IFNDEF(");
        if (ifdef || ifndef) {
          std::u16string name = marker.substr(ifdef ? 6 : 7, marker.size() - (ifdef ? 7 : 8));
          std::u16string value;
          bool exists = find_variable(name, value);
          if (skip == 0) {
            if (exists == ifdef) ++kept;
            else skip = 1;
          } else {
            ++skip;
          }
        } else if (!error(msg_fmt("sUnrecognizedDirectiveS", {marker, line, column}))) {
          stopped = true;
        }
      } else if (marker == u"ENDIF") {
        if (skip >= 1) --skip;
        else if (kept >= 1) --kept;
        else if (!error(msg_fmt("sUnbalancedENDIFExpression", {line, column}))) stopped = true;
      } else if (marker == u"ELSE") {
        if (skip == 1) {
          skip = 0;
          ++kept;
        } else if (skip == 0 && kept >= 1) {
          --kept;
          skip = 1;
        } else if (skip == 0 && !error(msg_fmt("sUnexpectedELSE", {line, column}))) {
          stopped = true;
        }
      } else {
        std::u16string value;
        if (!find_variable(marker, value) && skip == 0 && ReportUnknownVariables && OnError) {
          if (!error(msg_fmt("sVariableSNotExists", {marker, line, column}))) stopped = true;
        }
        if (skip == 0 && Output) Output->append(value);
      }
      if (stopped) stop_pos = i;
    }
    if (!stopped && !progress(before, i)) {
      stopped = true;
      stop_pos = i;
    }
  }
  if (skip == 0 && run_start < (stopped ? stop_pos : len)) write(run_start, stopped ? stop_pos : len);
  if (!stopped && skip + kept > 0) error(msg_fmt("sExpectedENDIF", {skip + kept}));
  return !stopped;
}

}  // namespace brv
