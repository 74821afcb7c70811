// Key intervals of one index as records bitmaps: the walk over the keys inside an interval, and
// the walk over the keys outside it that is shorter when most keys lie inside.
#include "IndexBits.h"

#include <algorithm>

#include "PooledBitmap.h"

namespace sklad {

uint32_t TIndexBits::Count(const uint8_t* low, const uint8_t* high) const {
  return FIndex.Tree().CountInRange(low, high, FIndex.KeyLength());
}

void TIndexBits::SetInRange(const uint8_t* low, const uint8_t* high, TRecordsBitmap& bitmap) const {
  bitmap.ClearAll();
  const int length = FIndex.KeyLength();
  if (FKeys.Compare(low, high, length) > 0) return;
  TIndexTree& tree = FIndex.Tree();
  tree.WalkUntil(tree.FirstNotBelow(low, length), 1, [&](const TKeyLocation& entry, const uint8_t* key) {
    if (FIndex.Order().Compare(key, high, length) > 0) return true;
    bitmap.SetBit(static_cast<int32_t>(entry.RecordNumber));
    return false;
  });
}

void TIndexBits::SetByComplement(const uint8_t* low, const uint8_t* high, int compareLength,
                                 TRecordsBitmap& bitmap) const {
  // A bound that cannot step has nothing beyond it.
  const bool descending = FIndex.Layout().Descending();
  const int length = FIndex.KeyLength();
  uint8_t first[kMaxKeyLength], last[kMaxKeyLength], bound[kMaxKeyLength];
  FKeys.FillFirst(first, 0);
  FKeys.FillLast(last, 0);
  TPooledBitmap part(bitmap);
  bitmap.ClearAll();
  std::copy_n(low, length, bound);
  if (descending ? TIndexKeys::Increment(bound, compareLength) : TIndexKeys::Decrement(bound, compareLength)) {
    FKeys.FillLast(bound, compareLength);
    SetInRange(first, bound, *part);
    bitmap.OrWith(*part);
  }
  std::copy_n(high, length, bound);
  if (descending ? TIndexKeys::Decrement(bound, compareLength) : TIndexKeys::Increment(bound, compareLength)) {
    FKeys.FillFirst(bound, compareLength);
    SetInRange(bound, last, *part);
    bitmap.OrWith(*part);
  }
  bitmap.Invert();
}

void TIndexBits::SetInInterval(const uint8_t* low, const uint8_t* high, int compareLength, bool costRule,
                               TRecordsBitmap& bitmap) const {
  if (costRule && KeysOrderAsBytes()) {
    const uint32_t matches = Count(low, high);
    if (FIndex.Tree().KeyCount() - matches < matches) return SetByComplement(low, high, compareLength, bitmap);
  }
  SetInRange(low, high, bitmap);
}

}  // namespace sklad
