#include "engine/conversion.h"

#include <utility>

namespace brv {

namespace {

// Kept, holding Count default values in its own storage. The values are moved in,
// not copied: a copy of an empty string is not free.
template <class T>
std::vector<T> Refilled(std::vector<T>&& kept, std::size_t count) {
  std::vector<T> v = std::move(kept);
  if (v.size() > count) v.resize(count);
  for (T& x : v) x = T{};
  v.resize(count);
  return v;
}

}  // namespace

void Conversion::Reset(const TOpt* options) {
  Refresh(options ? std::make_unique<TOpt>(*options) : std::make_unique<TOpt>());
}

void Conversion::Release() {
  std::unique_ptr<TOpt> options = std::move(Opt);
  Refresh(options ? std::move(options) : std::make_unique<TOpt>());
}

void Conversion::Refresh(std::unique_ptr<TOpt> options) {
  // The assignment below replaces the members in their order, the renderer first: the
  // pictures still being prepared with it must end before it does, as on destruction.
  PicturesAhead.reset();
  std::vector<TTagInfo> tags = std::move(TagStack);
  std::vector<TTableAggrInfo> tables = std::move(TableStack);
  *this = Conversion(std::move(options), NoStacks{});
  TagStack = Refilled(std::move(tags), kTagStackSize);
  if (tables.empty()) {
    TableStack.resize(1);
    return;
  }
  tables.resize(1);
  TTableAggrInfo& t = tables[0];
  std::vector<TParagraphInfo> paraInfos = std::move(t.ParaInfos);
  std::vector<TParaReadRow> paraReadOrder = std::move(t.ParaReadOrder);
  std::vector<TFontInfo> fontInfos = std::move(t.FontInfos);
  std::vector<TFontReadRow> fontReadOrder = std::move(t.FontReadOrder);
  t = TTableAggrInfo(TTableState::NoLevels{});
  t.ParaInfos = Refilled(std::move(paraInfos), kParaLevels);
  t.ParaReadOrder = Refilled(std::move(paraReadOrder), kParaLevels);
  t.FontInfos = Refilled(std::move(fontInfos), kFontLevels);
  t.FontReadOrder = Refilled(std::move(fontReadOrder), kFontLevels - 1);
  TableStack = std::move(tables);
}

}  // namespace brv
