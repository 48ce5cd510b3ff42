#pragma once
// Regular-expression objects over PCRE2: a byte-string variant (8-bit library, text in the
// output code page) and a wide-string variant (16-bit library, UTF-16 text). An object holds
// one expression; it is compiled when first used (or at once through compile()), and the
// last match's positions stay readable until the next exec.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brv {

// An expression that does not compile, or a match that exceeds the backtracking limit.
class RegExprError : public std::runtime_error {
 public:
  RegExprError(const std::string& message, std::size_t offset, int code = 0)
      : std::runtime_error(message), offset_(offset), code_(code) {}
  // Position in the pattern where compilation failed (0 for match-time errors).
  std::size_t offset() const { return offset_; }
  // The library's error number (0 when there is none).
  int code() const { return code_; }

 private:
  std::size_t offset_;
  int code_;
};

template <class CharT>
class BasicRegExpr {
 public:
  using string_type = std::basic_string<CharT>;
  using view_type = std::basic_string_view<CharT>;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  BasicRegExpr();
  explicit BasicRegExpr(view_type expression);
  ~BasicRegExpr();
  BasicRegExpr(const BasicRegExpr&) = delete;
  BasicRegExpr& operator=(const BasicRegExpr&) = delete;

  // Setting the expression or a modifier drops the compiled form; nothing is checked here.
  void set_expression(view_type expression);
  const string_type& expression() const { return expression_; }

  // Modifiers: case-insensitive (off), "." matches line breaks (on), "^"/"$" at every line (off).
  void set_case_insensitive(bool on);
  bool case_insensitive() const { return caseless_; }
  void set_dot_all(bool on);
  void set_multiline(bool on);

  // Compiles now; throws RegExprError for an invalid expression.
  void compile();
  bool compiled() const;

  // Searches subject from offset; true on a match. Compiles first when needed.
  bool exec(view_type subject, std::size_t offset = 0);
  // Searches the subject of the last exec again, from offset (no copy of the text).
  bool exec_from(std::size_t offset);
  // Searches again behind the previous match (an empty match moves one unit on).
  bool exec_next();
  // True when the whole subject matches (anchored at both ends, so "a|ab" matches "ab").
  bool matches_whole(view_type subject);

  // The last match: group 0 is the whole match; npos/0 for a group that did not take part.
  std::size_t match_pos(std::size_t group = 0) const;
  std::size_t match_len(std::size_t group = 0) const;
  string_type match(std::size_t group = 0) const;
  std::size_t group_count() const;

  // The replacement of the last match: "$0".."$9" and "${n}" stand for groups, "\\"
  // escapes the next character.
  string_type substitute(view_type replacement) const;

  // Replaces every match in subject. With substitute_groups, "$0".."$9" and "${n}" in replacement
  // stand for groups and "\\" escapes; otherwise replacement is taken literally.
  string_type replace_all(view_type subject, view_type replacement, bool substitute_groups,
                          std::size_t* count = nullptr);

 private:
  struct Impl;
  bool run(std::size_t offset, unsigned options);
  string_type expression_;
  bool caseless_ = false;
  bool dot_all_ = true;
  bool multiline_ = false;
  std::unique_ptr<Impl> impl_;
  string_type subject_;
  std::vector<std::size_t> ovector_;
};

extern template class BasicRegExpr<char>;
extern template class BasicRegExpr<char16_t>;

using RegExprA = BasicRegExpr<char>;      // 8-bit text
using RegExprW = BasicRegExpr<char16_t>;  // UTF-16 text

}  // namespace brv
