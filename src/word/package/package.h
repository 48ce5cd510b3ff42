#pragma once
// An OPC package: parts with content types and relationships. Parts stay raw
// bytes until asked for; XML parts are parsed once on demand.
#include <pugixml.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "word/package/part_cache.h"
#include "word/package/zip.h"
#include "word/xml/ns.h"

namespace word::pkg {

struct Relationship {
  std::string id;
  std::string type;         // full type URI
  std::string target;       // as stored
  bool external = false;
  std::string resolved;     // part name inside the package ("" when external or escaping)
};

// Last path segment of a relationship type ("styles", "image", ...), which is
// the same in the transitional and strict vocabularies.
std::string rel_kind(const std::string& type);

struct XmlPart {
  pugi::xml_document doc;
  xml::NsMap ns;
  // The test of its part's text (see Package::test_text) said no of the text it was
  // parsed from.
  bool text_test_said_no = false;
};

// An edit of a part's tree: `apply` returns true when it changed the tree.
// `may_change`, when given, tells from the part's text (8-bit encodings only)
// whether the edit can change anything: a part not parsed yet is then spared it.
struct PartEdit {
  std::function<bool(XmlPart&)> apply;
  std::function<bool(std::string_view text)> may_change;
};

struct Part {
  std::string name;            // as stored in the zip, without leading '/'
  std::string folded;          // the name in lower case, when it has upper-case letters
  std::string content_type;
  bool from_zip = false;
  uint64_t zip_index = 0;
  std::optional<std::string> bytes;  // loaded raw bytes (or new content)
  std::unique_ptr<XmlPart> xml;      // parsed tree
  // The tree of the part as stored, read only, shared through the cache with the
  // packages that hold the same stored bytes (see Package::shared_xml).
  std::shared_ptr<const XmlPart> shared;
  bool dirty = false;                // must be written from `xml` / `bytes`
  std::vector<PartEdit> pending;     // edits made before the part was first parsed
  bool (*text_test)(std::string_view text) = nullptr;  // see Package::test_text
};

class Package {
 public:
  // Opens a package read-only; throws word::Error (BadFormat) on failure. What is read of
  // its parts as stored is looked for in `cache`, and kept there, when one is given.
  static std::unique_ptr<Package> open(const std::string& path, std::shared_ptr<PartCache> cache = nullptr);
  // The same from the whole file already read into memory (`size` bytes of `data`).
  static std::unique_ptr<Package> open(std::unique_ptr<char[]> data, size_t size,
                                       std::shared_ptr<PartCache> cache = nullptr);
  // The cache of what is read of parts documents share; null when there is none.
  PartCache* cache() const { return cache_.get(); }
  // A package from in-memory parts (new documents). Names without leading '/'.
  static std::unique_ptr<Package> from_parts(
      const std::vector<std::pair<std::string, std::string>>& parts);

  bool has(const std::string& name) const;
  Part* part(const std::string& name);
  const std::string& bytes(const std::string& name);
  // Parsed XML of a part, or nullptr when the part is missing or not XML.
  XmlPart* xml(const std::string& name);
  // A part's tree as stored, for reading only: documents that hold the same stored bytes
  // share one, parsed once and kept in the cache. Null when there is no cache, when the
  // part is missing, has a tree of its own (parsed for editing, changed) or a text test,
  // or when an edit pending on it applies: xml(name) is then the tree to read. The tree
  // stays valid while the package lives, also after xml(name) made one of its own.
  // Throws word::Error (BadFormat) when the part is broken.
  std::shared_ptr<const XmlPart> shared_xml(const std::string& name);
  void mark_dirty(const std::string& name);
  // A test of a part's text (8-bit encodings only) that is run when the part is parsed,
  // its answer kept with the tree (XmlPart::text_test_said_no) for whoever set the test.
  void test_text(const std::string& name, bool (*test)(std::string_view text));
  // Edits a part's tree now when it is parsed, else when it first is (a part nobody
  // reads is then never parsed); the part is written back when the edit changed it.
  // Saving and raw reads apply what is pending first.
  void edit(const std::string& name, PartEdit e);
  // Adds or replaces a part with new bytes.
  void put(const std::string& name, std::string bytes, const std::string& content_type);

  // A part's bytes as the package stores them (compressed), with its compression method,
  // stated size and CRC in front, while the part is as it was opened (not changed, not
  // parsed); false otherwise. What is read from such a part depends on these bytes alone.
  bool stored_form(const std::string& name, std::string& out);

  std::string content_type(const std::string& name) const;
  // Sets a part's content type through an override.
  void set_content_type(const std::string& name, const std::string& type);
  // Relationships whose source is `name` ("" for the package itself).
  const std::vector<Relationship>& rels(const std::string& source);
  const Relationship* rel(const std::string& source, const std::string& id);
  const Relationship* first_rel_of_kind(const std::string& source, const std::string& kind);
  // Adds a relationship and returns its id.
  std::string add_rel(const std::string& source, const std::string& type, const std::string& target,
                      bool external);
  // The same for several targets at once, their ids in the targets' order: the free ids
  // are sought and the relationships read again once, not once per target.
  std::vector<std::string> add_rels(const std::string& source, const std::string& type,
                                    const std::vector<std::string>& targets, bool external);
  std::string main_part();  // the officeDocument target
  // Removes a relationship, and a part with its content-type override and its own relationships.
  void remove_rel(const std::string& source, const std::string& id);
  void remove_part(const std::string& name);

  // Writes every part to `path` atomically; untouched parts keep their bytes. With a
  // password the package is encrypted with it first (it never reaches the disk plain).
  void save(const std::string& path, const std::u16string* password = nullptr);
  // Parts in package order (for diagnostics and tests).
  std::vector<std::string> part_names() const;

  static std::string rels_name(const std::string& source);
  static std::string resolve_target(const std::string& source, const std::string& target);
  // What a content-types part says (kept in the cache by its stored bytes).
  struct ContentTypes;

 private:
  Package() = default;
  static std::unique_ptr<Package> open(std::unique_ptr<ZipReader> zip, std::shared_ptr<PartCache> cache);
  const ZipEntry* entry_of(const Part& p) const;
  void apply_pending(Part& p);
  // Parses a part's text, as stored or as its bytes, into `x` (after look_at_text);
  // returns how many namespace declarations the text holds.
  size_t parse_into(Part& p, XmlPart& x);
  // Makes `x` the part's own tree and applies the edits pending on it.
  void own_tree(Part& p, std::unique_ptr<XmlPart> x, size_t declarations);
  // The tree of a parsed part as text.
  static std::string serialize(Part& p);
  // What is known from a part's text before it is parsed into `x`: pending edits that
  // cannot change it are dropped, and its text test is run.
  static void look_at_text(Part& p, XmlPart& x, std::string_view text);
  void load_content_types();
  void load_rels(const std::string& source);
  static void read_rels(const std::string& source, XmlPart& x, std::vector<Relationship>& into);
  void write_content_types_if_dirty();

  std::unique_ptr<ZipReader> zip_;
  std::shared_ptr<PartCache> cache_;
  // The content types read from the stored bytes of the content-types part while that
  // part is not parsed (they were read from the same bytes in another package).
  std::shared_ptr<const ContentTypes> known_types_;
  std::vector<std::unique_ptr<Part>> parts_;      // package order
  // Parts by lower-case name, sorted; each key views its part's name (or folded name).
  std::vector<std::pair<std::string_view, Part*>> by_name_;
  // The entry of a part name, whatever its case, or by_name_.end().
  std::vector<std::pair<std::string_view, Part*>>::const_iterator find_part(std::string_view name) const;
  // Indexes a part under its name, in place of a part of the same name.
  void index_part(Part* p);
  bool content_types_dirty_ = false;
  // Shared with other packages whose relationship part has the same stored bytes; a
  // changed list is a new one.
  std::map<std::string, std::shared_ptr<const std::vector<Relationship>>, std::less<>> rels_;
  std::map<std::string, bool> rels_dirty_;
  // A long list's relationships by id, for the list it was made from (a part may have
  // thousands: one per link).
  struct RelIndex {
    std::shared_ptr<const std::vector<Relationship>> list;
    std::unordered_map<std::string_view, const Relationship*> by_id;
  };
  std::map<std::string, RelIndex, std::less<>> rel_index_;
};

}  // namespace word::pkg
