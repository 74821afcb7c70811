// Ranges: a low and a high key of the current index that limit what the cursor shows, their
// ordinals from two descents of the counted tree, and the bitmap of the records in range for
// bitmap navigation.
#include <algorithm>

#include "DataCursor.h"
#include "DataCursorReading.h"
#include "engine/storage/table/DataTable.h"

namespace sklad {

bool TDataCursor::RangeApplies() const { return FRangeActive && FIndex != nullptr; }

void TDataCursor::BoundKey(bool isKey, const uint8_t* source, int fieldCount, bool low, uint8_t* key) const {
  std::fill_n(key, kMaxKeyLength, uint8_t{0});
  if (source == nullptr) {
    // An open end: below (above) every key of the index.
    low ? Keys().FillFirst(key, 0) : Keys().FillLast(key, 0);
    return;
  }
  if (isKey) {
    std::copy_n(source, FIndex->KeyLength(), key);
  } else {
    BuildKey(source, key);
  }
  const int fields = FIndex->Layout().Segments().Count();
  const bool unique = FIndex->Layout().Unique();
  if (!((fieldCount >= 1 && fieldCount <= fields - 1) || !unique)) return;
  const int counted = (fieldCount <= 0 || fieldCount > fields) ? fields : fieldCount;
  const TIndexKeys keys = Keys();
  low ? keys.FillFirst(key, keys.SegmentsSize(counted)) : keys.FillLast(key, keys.SegmentsSize(counted));
}

void TDataCursor::SetRange(bool isKey, const uint8_t* low, int lowFieldCount, const uint8_t* high,
                           int highFieldCount) {
  if (NaturalOrder()) return;
  Reading([&] {
    uint8_t lowKey[kMaxKeyLength], highKey[kMaxKeyLength];
    BoundKey(isKey, low, lowFieldCount, true, lowKey);
    BoundKey(isKey, high, highFieldCount, false, highKey);
    SetRangeKeys(lowKey, highKey);
    FRangeActive = true;
    RecountBody();
    ResyncToCurrentRecord();
    return 0;
  });
}

void TDataCursor::CancelRange() {
  if (NaturalOrder()) return;
  Reading([&] {
    ClearRange();
    RecountBody();
    ResyncToCurrentRecord();
    return 0;
  });
}

void TDataCursor::SetRangeKeys(const uint8_t* low, const uint8_t* high) {
  FRangeLowKey.assign(kMaxKeyLength, 0);
  FRangeHighKey.assign(kMaxKeyLength, 0);
  const int length = KeyLength();
  std::copy_n(low, length, FRangeLowKey.begin());
  std::copy_n(high, length, FRangeHighKey.begin());
}

void TDataCursor::ClearRange() {
  FRangeLowKey.assign(kMaxKeyLength, 0);
  FRangeHighKey.assign(kMaxKeyLength, 255);
  FRangeStart = 1;
  FRangeEnd = FTable->Data().RecordCount();
  FRangeActive = false;
}

void TDataCursor::ComputeRangeOrdinals() {
  FRangeStart = 1;
  if (!FIndex) {
    FRangeEnd = FTable->Data().RecordCount();
    return;
  }
  TIndexTree& tree = FIndex->Tree();
  if (!RangeApplies()) {
    FRangeEnd = static_cast<int32_t>(tree.KeyCount());
    return;
  }
  const int length = FIndex->KeyLength();
  if (CompareKeys(FRangeLowKey.data(), FRangeHighKey.data(), length) > 0) {
    FRangeStart = FRangeEnd = 0;
    return;
  }
  FRangeStart = static_cast<int32_t>(tree.FirstNotBelow(FRangeLowKey.data(), length).Ordinal);
  FRangeEnd = static_cast<int32_t>(tree.LastNotAbove(FRangeHighKey.data(), length).Ordinal);
}

uint32_t TDataCursor::CountKeysInRange(const uint8_t* low, const uint8_t* high) {
  if (!FIndex) return 0;
  return Reading([&] { return Bits().Count(low, high); });
}

void TDataCursor::SetBitsInKeyRange(const uint8_t* low, const uint8_t* high, TRecordsBitmap& bitmap) {
  if (FIndex) {
    Bits().SetInRange(low, high, bitmap);
  } else {
    bitmap.ClearAll();
  }
}

void TDataCursor::BuildRangeBitmap() {
  if (!RangeApplies()) {
    FRangeBitmap->SetSize(0);
    return;
  }
  FRangeBitmap->SetSize(FVisibleBitmap->Size());
  SetRangeBits(*FRangeBitmap);
}

void TDataCursor::SetRangeBits(TRecordsBitmap& bitmap) {
  if (!RangeApplies()) {
    bitmap.ClearAll();
    return;
  }
  const int32_t width = FRangeStart <= 0 || FRangeEnd <= 0 ? 0 : std::max(FRangeEnd - FRangeStart + 1, 0);
  const int32_t count = static_cast<int32_t>(FIndex->Tree().KeyCount());
  // Most keys in range: the walk over the keys outside it is the shorter one.
  if (Bits().KeysOrderAsBytes() && count - width < width) {
    Bits().SetByComplement(FRangeLowKey.data(), FRangeHighKey.data(), FIndex->KeyLength(), bitmap);
  } else {
    Bits().SetInRange(FRangeLowKey.data(), FRangeHighKey.data(), bitmap);
  }
}

}  // namespace sklad
