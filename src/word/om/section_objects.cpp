/*
 * Reads section properties for page setup, headers, footers and section objects. PageSetup holds a
 * list of section indices and answers each measure through aggregate: the shared value, or
 * wdUndefined when the sections differ. Measures come from section attributes via internal::twips,
 * with a default when the attribute is absent. A header or footer finds its part by walking back
 * through earlier sections, and opens it, or an empty story of its type, as a Range. Section
 * numbers start at 1.
 */
#include <algorithm>
#include <cmath>

#include "word/om/constants.h"
#include "word/om/document.h"
#include "word/om/resolve.h"

namespace word {

using story::Story;
using xml::Ns;

namespace {
pugi::xml_node sect_child(model::DocModel& m, int32_t i, const char* name) {
  return xml::child(m.ns(), internal::section_props(m, i), Ns::W, name);
}
float sect_attr(model::DocModel& m, int32_t i, const char* el, const char* at, float dflt) {
  return internal::twips(xml::attr(m.ns(), sect_child(m, i, el), Ns::W, at).value(), dflt);
}
float page_width(model::DocModel& m, int32_t i) { return sect_attr(m, i, "pgSz", "w", 612.f); }
float page_height(model::DocModel& m, int32_t i) { return sect_attr(m, i, "pgSz", "h", 792.f); }
// Top and bottom margins are taken as absolute values; left and right margins are not.
float top_margin(model::DocModel& m, int32_t i) { return std::fabs(sect_attr(m, i, "pgMar", "top", 72.f)); }
float bottom_margin(model::DocModel& m, int32_t i) { return std::fabs(sect_attr(m, i, "pgMar", "bottom", 72.f)); }
float left_margin(model::DocModel& m, int32_t i) { return sect_attr(m, i, "pgMar", "left", 72.f); }
float right_margin(model::DocModel& m, int32_t i) { return sect_attr(m, i, "pgMar", "right", 72.f); }
// A missing, zero or negative num counts as one column, and larger values are capped at 45. For
// example, num 60 gives 45.
float column_count(model::DocModel& m, int32_t i) {
  auto n = xml::int_attr(m.ns(), sect_child(m, i, "cols"), Ns::W, "num");
  return static_cast<float>(n && *n >= 1 ? std::min<long long>(*n, 45) : 1);
}
float column_spacing(model::DocModel& m, int32_t i) { return sect_attr(m, i, "cols", "space", 36.f); }

// The header/footer part a section uses for one kind, inherited from earlier sections.
std::string hf_part(model::DocModel& m, int32_t section, bool footer, const char* kind) {
  const xml::NsMap& ns = m.ns();
  // Walks from this section back to section 1, and the first reference of the requested kind wins.
  // A section without one therefore inherits the nearest earlier one. A reference without a type
  // counts as default. The empty string means none was found or its relationship did not resolve.
  for (int32_t i = section; i >= 1; --i) {
    pugi::xml_node sp = internal::section_props(m, i);
    for (pugi::xml_node c = sp.first_child(); c; c = c.next_sibling()) {
      if (!xml::is(ns, c, Ns::W, footer ? "footerReference" : "headerReference")) continue;
      std::string_view type = xml::attr(ns, c, Ns::W, "type").value();
      if (type.empty()) type = "default";
      if (type != kind) continue;
      const pkg::Relationship* r = m.package().rel(m.main_part(), xml::attr(ns, c, Ns::R, "id").value());
      return r ? r->resolved : std::string();
    }
  }
  return {};
}

// A missing settings relationship, part or evenAndOddHeaders element, or a part that throws while
// loading, all answer false.
bool even_and_odd(model::DocModel& m) {
  const pkg::Relationship* r = m.package().first_rel_of_kind(m.main_part(), "settings");
  if (!r || r->resolved.empty()) return false;
  pkg::XmlPart* x = nullptr;
  try {
    x = m.package().xml(r->resolved);
  } catch (const Error&) {
    return false;
  }
  if (!x) return false;
  auto v = xml::on_off_prop(x->ns, xml::child(x->ns, x->doc.document_element(), Ns::W, "evenAndOddHeaders"));
  return v && *v;
}
}  // namespace

PageSetup::PageSetup(ModelPtr m, std::vector<int32_t> sections) : m_(std::move(m)), sections_(std::move(sections)) {}

// Each section's value is compared with the first. A difference over 0.001 returns wdUndefined at
// once, so 72 and 72.0005 give 72, but 72 and 90 give wdUndefined. With no sections the answer is
// 0.
float PageSetup::aggregate(float (*get)(model::DocModel&, int32_t)) const {
  if (m_->closed) throw_deleted();
  float v = 0;
  for (size_t k = 0; k < sections_.size(); ++k) {
    float x = get(*m_, sections_[k]);
    if (k == 0) v = x;
    else if (std::fabs(x - v) > 0.001f) return static_cast<float>(wd::wdUndefined);
  }
  return v;
}

float PageSetup::PageWidth() const { return aggregate(page_width); }
float PageSetup::PageHeight() const { return aggregate(page_height); }
float PageSetup::TopMargin() const { return aggregate(top_margin); }
float PageSetup::BottomMargin() const { return aggregate(bottom_margin); }
float PageSetup::LeftMargin() const { return aggregate(left_margin); }
float PageSetup::RightMargin() const { return aggregate(right_margin); }
// The count passes through aggregate as a float, so wdUndefined arrives cast to an integer.
int32_t PageSetup::TextColumnsCount() const { return static_cast<int32_t>(aggregate(column_count)); }
float PageSetup::TextColumnsSpacing() const { return aggregate(column_spacing); }

// Only the first section is used. With unequal widths, the index-th w:col gives the width.
// Otherwise, or when fewer w:col elements exist, the width is (page width − left − right − gutter
// − (n−1)·spacing) / n. For example, (612 − 72 − 72 − 0 − 36) / 2 = 216.
float PageSetup::TextColumnWidth(int32_t index) const {
  if (m_->closed) throw_deleted();
  if (sections_.empty()) throw_no_such_item();
  int32_t sec = sections_.front();
  int32_t n = static_cast<int32_t>(column_count(*m_, sec));
  if (index < 1 || index > n) throw_no_such_item();
  const xml::NsMap& ns = m_->ns();
  pugi::xml_node cols = sect_child(*m_, sec, "cols");
  // equalWidth counts as on when the attribute is absent.
  bool equal = xml::on_off(xml::attr(ns, cols, Ns::W, "equalWidth").value(), true);
  if (!equal) {
    int32_t k = 0;
    for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling())
      if (xml::is(ns, c, Ns::W, "col") && ++k == index) return internal::twips(xml::attr(ns, c, Ns::W, "w").value(), 0.f);
  }
  float gutter = sect_attr(*m_, sec, "pgMar", "gutter", 0.f);
  float usable = page_width(*m_, sec) - left_margin(*m_, sec) - right_margin(*m_, sec) - gutter;
  return (usable - static_cast<float>(n - 1) * column_spacing(*m_, sec)) / static_cast<float>(n);
}

int32_t TextColumns::Count() const { return ps_->TextColumnsCount(); }
float TextColumns::Spacing() const { return ps_->TextColumnsSpacing(); }
std::shared_ptr<TextColumn> TextColumns::Item(int32_t index) const {
  return std::make_shared<TextColumn>(ps_->TextColumnWidth(index));
}

HeaderFooter::HeaderFooter(ModelPtr m, int32_t section, bool footer, int32_t index)
    : m_(std::move(m)), section_(section), footer_(footer), index_(index) {}

// Answers -1 for yes and 0 for no. Primary always exists. First page depends on the section's
// titlePg, and even pages on the document-wide setting.
int32_t HeaderFooter::Exists() const {
  if (m_->closed) throw_deleted();
  if (index_ == wd::wdHeaderFooterPrimary) return -1;
  if (index_ == wd::wdHeaderFooterFirstPage) {
    auto v = xml::on_off_prop(m_->ns(), sect_child(*m_, section_, "titlePg"));
    return v && *v ? -1 : 0;
  }
  return even_and_odd(*m_) ? -1 : 0;
}

namespace {
// First-page and even-page indices map to their reference types; any other index maps to default.
const char* hf_kind(int32_t index) {
  return index == wd::wdHeaderFooterFirstPage ? "first" : index == wd::wdHeaderFooterEvenPages ? "even" : "default";
}
}  // namespace

bool HeaderFooter::names_part() const {
  if (m_->closed) throw_deleted();
  return !hf_part(*m_, section_, footer_, hf_kind(index_)).empty();
}

std::shared_ptr<Range> HeaderFooter::Range() const {
  if (m_->closed) throw_deleted();
  const char* kind = hf_kind(index_);
  // Index 1 gives the primary story type, 2 the first-page type, and any other index the even-page
  // type.
  int32_t type = footer_ ? (index_ == 1 ? story::kPrimaryFooter : index_ == 2 ? story::kFirstFooter : story::kEvenFooter)
                         : (index_ == 1 ? story::kPrimaryHeader : index_ == 2 ? story::kFirstHeader : story::kEvenHeader);
  std::string part = hf_part(*m_, section_, footer_, kind);
  // When no part serves the kind, an empty story of that type is used, so a range is still
  // returned.
  int id = part.empty() ? m_->empty_story(type) : m_->header_footer_story(part, type);
  return Range::create(m_, id, 0, m_->story(id).length());
}

HeadersFooters::HeadersFooters(ModelPtr m, int32_t section, bool footer)
    : m_(std::move(m)), section_(section), footer_(footer) {}

std::shared_ptr<HeaderFooter> HeadersFooters::Item(int32_t index) const {
  if (m_->closed) throw_deleted();
  // Only indices 1 to 3 are accepted.
  if (index < 1 || index > 3) throw_no_such_item();
  return std::make_shared<HeaderFooter>(m_, section_, footer_, index);
}

Section::Section(ModelPtr m, int32_t index) : m_(std::move(m)), index_(index) {}

std::shared_ptr<Range> Section::Range() const {
  if (m_->closed) throw_deleted();
  // Section ranges always lie in story 0.
  auto [a, b] = internal::section_span(*m_, index_);
  return Range::create(m_, 0, a, b);
}

std::shared_ptr<HeadersFooters> Section::Headers() const { return std::make_shared<HeadersFooters>(m_, index_, false); }
std::shared_ptr<HeadersFooters> Section::Footers() const { return std::make_shared<HeadersFooters>(m_, index_, true); }
std::shared_ptr<word::PageSetup> Section::PageSetup() const {
  return std::make_shared<word::PageSetup>(m_, std::vector<int32_t>{index_});
}

Sections::Sections(ModelPtr m, std::vector<int32_t> sections) : m_(std::move(m)), sections_(std::move(sections)) {}

int32_t Sections::Count() const {
  if (m_->closed) throw_deleted();
  return static_cast<int32_t>(sections_.size());
}

std::shared_ptr<Section> Sections::Item(int32_t index) const {
  // Count throws on a closed model before the index is checked.
  if (index < 1 || index > Count()) throw_no_such_item();
  return std::make_shared<Section>(m_, sections_[index - 1]);
}

// Count is re-evaluated on each pass, and the snapshot holds Section objects built at the time of
// the call.
Snapshot<Section> Sections::Enumerate() const {
  Snapshot<Section> out;
  for (int32_t i = 1; i <= Count(); ++i) out.items.push_back(Item(i));
  return out;
}

std::shared_ptr<word::PageSetup> Sections::PageSetup() const {
  return std::make_shared<word::PageSetup>(m_, sections_);
}

}  // namespace word
