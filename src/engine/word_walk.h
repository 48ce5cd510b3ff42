#pragma once
// Walking Word collections with the request check after every item.
#include <cstdint>
#include <functional>
#include <memory>

#include "services/iterate.h"
#include "services/request_events.h"
#include "word/word.h"

namespace brv {

// The request check of a run: raises the cancel, time-out or skip exception of a
// request pending in the run's events.
inline bool RequestCheck(const RequestEvents& requests) {
  int code = 0;
  return CheckAbort(requests, code);
}

template <class T>
class SnapshotEnumerator : public IEnumItems<std::shared_ptr<T>> {
 public:
  explicit SnapshotEnumerator(word::Snapshot<T> s) : s_(std::move(s)) {}
  void Reset() override { i_ = 0; }
  EnumNext Next(std::shared_ptr<T>& out) override {
    if (i_ >= s_.items.size()) return EnumNext::End;
    out = s_.items[i_++];
    return EnumNext::Item;
  }

 private:
  word::Snapshot<T> s_;
  std::size_t i_ = 0;
};

// The paragraphs of a collection by position, each made when it is reached, so that a
// long story never holds all its paragraph objects at once. The count is the one at
// the start, as a snapshot's would be.
class ParagraphEnumerator : public IEnumItems<std::shared_ptr<word::Paragraph>> {
 public:
  explicit ParagraphEnumerator(std::shared_ptr<word::Paragraphs> p) : p_(std::move(p)), count_(p_->Count()) {}
  void Reset() override { i_ = 0; }
  EnumNext Next(std::shared_ptr<word::Paragraph>& out) override {
    if (i_ >= count_) return EnumNext::End;
    out = p_->Item(++i_);
    return EnumNext::Item;
  }

 private:
  std::shared_ptr<word::Paragraphs> p_;
  std::int32_t count_;
  std::int32_t i_ = 0;
};

// Calls Callback(paragraph, index from 1) for every paragraph of the collection, with
// the run's request check after each.
inline bool WalkParagraphs(const RequestEvents& requests, const std::shared_ptr<word::Paragraphs>& paragraphs,
                           const std::function<bool(const std::shared_ptr<word::Paragraph>&, int)>& callback) {
  ParagraphEnumerator e(paragraphs);
  return IterateCollection<word::Paragraph, word::Paragraph>(e, callback,
                                                             [&requests] { return RequestCheck(requests); });
}

// Calls Callback(item, index from 1) for every item of the snapshot, with the run's
// request check after each.
template <class T>
bool WalkItems(const RequestEvents& requests, word::Snapshot<T> items,
               const std::function<bool(const std::shared_ptr<T>&, int)>& callback) {
  SnapshotEnumerator<T> e(std::move(items));
  return IterateCollection<T, T>(e, callback, [&requests] { return RequestCheck(requests); });
}

}  // namespace brv
