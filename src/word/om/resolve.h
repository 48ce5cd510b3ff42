/*
 * Turns a stored element reference back into an index into one of a story's record vectors, and
 * builds such references. A reference keeps an index, a key and the story's generation. The index
 * is used directly only while the generation matches and the key still fits; otherwise the records
 * are searched by key and the reference is updated.
 */
#pragma once
#include "word/error.h"
#include "word/model/model.h"
#include "word/om/internal.h"
#include "word/om/objects.h"

namespace word::internal {

template <class Vec, class KeyOf>
int32_t resolve(const ElementRef& r, const Vec& v, KeyOf key_of) {
  r.model->assert_thread();
  if (r.model->closed) throw_deleted();
  const story::Story& s = r.model->story(r.story);
  if (r.generation == s.generation && r.index >= 0 && r.index < static_cast<int32_t>(v.size()) &&
      key_of(v[r.index]) == r.key)
    return r.index;
  int32_t i = find_by_key(v, r.key, key_of);
  // A key no longer found means the element is gone.
  if (i < 0) throw_deleted();
  r.index = i;
  r.generation = s.generation;
  return i;
}

inline ElementRef make_ref(const ModelPtr& m, int story, int32_t index, const void* key) {
  ElementRef r;
  r.model = m;
  r.story = story;
  r.index = index;
  r.key = key;
  r.generation = m->story(story).generation;
  return r;
}

// Arguments of a field code: switches (\x) and plain or quoted arguments.
struct CodeToken {
  bool is_switch = false;
  std::u16string text;
};
std::vector<CodeToken> parse_code(std::u16string_view code);

}  // namespace word::internal
