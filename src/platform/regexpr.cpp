#include "platform/regexpr.h"

#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace brv {

namespace {

// Hostile patterns must not hang a conversion: bound the backtracking work of one match.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 1'000'000;

template <class CharT>
struct Pcre;

template <>
struct Pcre<char> {
  using code = pcre2_code_8;
  using match_data = pcre2_match_data_8;
  using match_context = pcre2_match_context_8;
  using sptr = PCRE2_SPTR8;
  static constexpr uint32_t kExtraCompile = 0;
  static code* compile(const char* p, size_t n, uint32_t o, int* e, PCRE2_SIZE* off) {
    return pcre2_compile_8(reinterpret_cast<sptr>(p), n, o, e, off, nullptr);
  }
  static void free_code(code* c) { pcre2_code_free_8(c); }
  static match_data* md_create(code* c) { return pcre2_match_data_create_from_pattern_8(c, nullptr); }
  static void md_free(match_data* m) { pcre2_match_data_free_8(m); }
  static match_context* mc_create() { return pcre2_match_context_create_8(nullptr); }
  static void mc_free(match_context* m) { pcre2_match_context_free_8(m); }
  static void mc_limits(match_context* m) {
    pcre2_set_match_limit_8(m, kMatchLimit);
    pcre2_set_depth_limit_8(m, kDepthLimit);
  }
  static int match(code* c, const char* s, size_t n, size_t off, uint32_t o, match_data* md,
                   match_context* mc) {
    return pcre2_match_8(c, reinterpret_cast<sptr>(s), n, off, o, md, mc);
  }
  static PCRE2_SIZE* ovector(match_data* md) { return pcre2_get_ovector_pointer_8(md); }
  static uint32_t ovector_count(match_data* md) { return pcre2_get_ovector_count_8(md); }
  static std::string message(int err) {
    PCRE2_UCHAR8 buf[256];
    int n = pcre2_get_error_message_8(err, buf, sizeof buf);
    return n < 0 ? "regular expression error" : std::string(reinterpret_cast<char*>(buf), size_t(n));
  }
};

template <>
struct Pcre<char16_t> {
  using code = pcre2_code_16;
  using match_data = pcre2_match_data_16;
  using match_context = pcre2_match_context_16;
  using sptr = PCRE2_SPTR16;
  // Wide text is UTF-16 from documents; stray surrogates must not make matching fail.
  static constexpr uint32_t kExtraCompile = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  static code* compile(const char16_t* p, size_t n, uint32_t o, int* e, PCRE2_SIZE* off) {
    return pcre2_compile_16(reinterpret_cast<sptr>(p), n, o, e, off, nullptr);
  }
  static void free_code(code* c) { pcre2_code_free_16(c); }
  static match_data* md_create(code* c) { return pcre2_match_data_create_from_pattern_16(c, nullptr); }
  static void md_free(match_data* m) { pcre2_match_data_free_16(m); }
  static match_context* mc_create() { return pcre2_match_context_create_16(nullptr); }
  static void mc_free(match_context* m) { pcre2_match_context_free_16(m); }
  static void mc_limits(match_context* m) {
    pcre2_set_match_limit_16(m, kMatchLimit);
    pcre2_set_depth_limit_16(m, kDepthLimit);
  }
  static int match(code* c, const char16_t* s, size_t n, size_t off, uint32_t o, match_data* md,
                   match_context* mc) {
    return pcre2_match_16(c, reinterpret_cast<sptr>(s), n, off, o, md, mc);
  }
  static PCRE2_SIZE* ovector(match_data* md) { return pcre2_get_ovector_pointer_16(md); }
  static uint32_t ovector_count(match_data* md) { return pcre2_get_ovector_count_16(md); }
  static std::string message(int err) {
    PCRE2_UCHAR16 buf[256];
    int n = pcre2_get_error_message_16(err, buf, sizeof buf / sizeof buf[0]);
    if (n < 0) return "regular expression error";
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(buf[i] < 128 ? buf[i] : '?'));
    return out;
  }
};

// Compiled patterns never change: a pattern compiled once with the same options is
// shared (matching keeps its state in each expression's own match data). The most
// recently used ones are kept.
template <class CharT>
class CompiledPatterns {
 public:
  using P = Pcre<CharT>;
  using Code = std::shared_ptr<typename P::code>;

  // The compiled pattern, or null with err and offset set.
  static Code get(const std::basic_string<CharT>& pattern, uint32_t options, int& err, PCRE2_SIZE& offset) {
    static std::mutex mutex;
    static auto* kept = new std::list<Entry>();  // never destroyed: expressions may outlive statics
    std::lock_guard lock(mutex);
    for (auto it = kept->begin(); it != kept->end(); ++it) {
      if (it->options != options || it->pattern != pattern) continue;
      kept->splice(kept->begin(), *kept, it);
      return kept->front().code;
    }
    typename P::code* raw = P::compile(pattern.data(), pattern.size(), options, &err, &offset);
    if (!raw) return nullptr;
    Code code(raw, [](typename P::code* c) { P::free_code(c); });
    kept->push_front({pattern, options, code});
    if (kept->size() > kKept) kept->pop_back();
    return code;
  }

 private:
  static constexpr std::size_t kKept = 64;
  struct Entry {
    std::basic_string<CharT> pattern;
    uint32_t options;
    Code code;
  };
};

}  // namespace

template <class CharT>
struct BasicRegExpr<CharT>::Impl {
  using P = Pcre<CharT>;
  std::shared_ptr<typename P::code> code;
  typename P::match_data* md = nullptr;
  typename P::match_context* mc = nullptr;
  ~Impl() { reset(); }
  void reset() {
    if (md) P::md_free(md);
    if (mc) P::mc_free(mc);
    md = nullptr;
    code.reset();
    mc = nullptr;
  }
};

template <class CharT>
BasicRegExpr<CharT>::BasicRegExpr() : impl_(std::make_unique<Impl>()) {}

template <class CharT>
BasicRegExpr<CharT>::BasicRegExpr(view_type expression) : BasicRegExpr() {
  expression_.assign(expression);
}

template <class CharT>
BasicRegExpr<CharT>::~BasicRegExpr() = default;

template <class CharT>
void BasicRegExpr<CharT>::set_expression(view_type expression) {
  expression_.assign(expression);
  impl_->reset();
  ovector_.clear();
}

template <class CharT>
void BasicRegExpr<CharT>::set_case_insensitive(bool on) {
  if (on != caseless_) impl_->reset();
  caseless_ = on;
}

template <class CharT>
void BasicRegExpr<CharT>::set_dot_all(bool on) {
  if (on != dot_all_) impl_->reset();
  dot_all_ = on;
}

template <class CharT>
void BasicRegExpr<CharT>::set_multiline(bool on) {
  if (on != multiline_) impl_->reset();
  multiline_ = on;
}

template <class CharT>
bool BasicRegExpr<CharT>::compiled() const {
  return impl_->code != nullptr;
}

template <class CharT>
void BasicRegExpr<CharT>::compile() {
  using P = Pcre<CharT>;
  if (impl_->code) return;
  uint32_t options = P::kExtraCompile;
  if (caseless_) options |= PCRE2_CASELESS;
  if (dot_all_) options |= PCRE2_DOTALL;
  if (multiline_) options |= PCRE2_MULTILINE;
  int err = 0;
  PCRE2_SIZE off = 0;
  auto code = CompiledPatterns<CharT>::get(expression_, options, err, off);
  if (!code) throw RegExprError(P::message(err), off, err);
  impl_->code = code;
  impl_->md = P::md_create(code.get());
  impl_->mc = P::mc_create();
  if (!impl_->md || !impl_->mc) {
    impl_->reset();
    throw RegExprError("out of memory", 0);
  }
  P::mc_limits(impl_->mc);
}

template <class CharT>
bool BasicRegExpr<CharT>::run(std::size_t offset, unsigned options) {
  using P = Pcre<CharT>;
  compile();
  ovector_.clear();
  if (offset > subject_.size()) return false;
  int rc = P::match(impl_->code.get(), subject_.data(), subject_.size(), offset, options, impl_->md,
                    impl_->mc);
  if (rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL) return false;
  if (rc < 0) throw RegExprError(P::message(rc), 0, rc);
  PCRE2_SIZE* ov = P::ovector(impl_->md);
  uint32_t pairs = P::ovector_count(impl_->md);
  ovector_.assign(ov, ov + 2 * pairs);
  return true;
}

template <class CharT>
bool BasicRegExpr<CharT>::exec(view_type subject, std::size_t offset) {
  subject_.assign(subject);
  return run(offset, 0);
}

template <class CharT>
bool BasicRegExpr<CharT>::exec_from(std::size_t offset) {
  return run(offset, 0);
}

template <class CharT>
bool BasicRegExpr<CharT>::exec_next() {
  if (ovector_.size() < 2) return false;
  std::size_t start = ovector_[0], end = ovector_[1];
  if (end == start) {
    // An empty match: retry at the same place for a non-empty one, then move on.
    std::vector<std::size_t> keep = ovector_;
    if (run(end, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED)) return true;
    ovector_ = keep;
    if (end >= subject_.size()) {
      ovector_.clear();
      return false;
    }
    return run(end + 1, 0);
  }
  return run(end, 0);
}

template <class CharT>
bool BasicRegExpr<CharT>::matches_whole(view_type subject) {
  subject_.assign(subject);
  return run(0, PCRE2_ANCHORED | PCRE2_ENDANCHORED);
}

template <class CharT>
std::size_t BasicRegExpr<CharT>::group_count() const {
  return ovector_.size() / 2;
}

template <class CharT>
std::size_t BasicRegExpr<CharT>::match_pos(std::size_t group) const {
  if (2 * group + 1 >= ovector_.size() || ovector_[2 * group] == PCRE2_UNSET) return npos;
  return ovector_[2 * group];
}

template <class CharT>
std::size_t BasicRegExpr<CharT>::match_len(std::size_t group) const {
  if (match_pos(group) == npos) return 0;
  return ovector_[2 * group + 1] - ovector_[2 * group];
}

template <class CharT>
typename BasicRegExpr<CharT>::string_type BasicRegExpr<CharT>::match(std::size_t group) const {
  std::size_t pos = match_pos(group);
  if (pos == npos) return {};
  return subject_.substr(pos, match_len(group));
}

template <class CharT>
typename BasicRegExpr<CharT>::string_type BasicRegExpr<CharT>::substitute(view_type replacement) const {
  string_type out;
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    CharT c = replacement[i];
    if (c == CharT('\\') && i + 1 < replacement.size()) {
      out.push_back(replacement[++i]);
    } else if (c == CharT('$') && i + 1 < replacement.size() && replacement[i + 1] >= CharT('0') &&
               replacement[i + 1] <= CharT('9')) {
      out.append(match(static_cast<std::size_t>(replacement[++i] - CharT('0'))));
    } else if (c == CharT('$') && i + 2 < replacement.size() && replacement[i + 1] == CharT('{')) {
      std::size_t j = i + 2, n = 0;
      bool digits = false;
      while (j < replacement.size() && replacement[j] >= CharT('0') && replacement[j] <= CharT('9') && n < 1000) {
        n = n * 10 + static_cast<std::size_t>(replacement[j] - CharT('0'));
        ++j;
        digits = true;
      }
      if (digits && j < replacement.size() && replacement[j] == CharT('}')) {
        out.append(match(n));
        i = j;
      } else {
        out.push_back(c);
      }
    } else {
      out.push_back(c);
    }
  }
  return out;
}

template <class CharT>
typename BasicRegExpr<CharT>::string_type BasicRegExpr<CharT>::replace_all(
    view_type subject, view_type replacement, bool substitute_groups, std::size_t* count) {
  string_type out;
  std::size_t hits = 0;
  std::size_t copied = 0;
  bool found = exec(subject);
  while (found) {
    std::size_t pos = ovector_[0], end = ovector_[1];
    out.append(subject_, copied, pos - copied);
    if (substitute_groups)
      out.append(substitute(replacement));
    else
      out.append(replacement);
    copied = end;
    ++hits;
    found = exec_next();
  }
  out.append(subject_, copied, string_type::npos);
  if (count) *count = hits;
  return out;
}

template class BasicRegExpr<char>;
template class BasicRegExpr<char16_t>;

}  // namespace brv
