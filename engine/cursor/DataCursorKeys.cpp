// Keys of the current index through the cursor: the arithmetic is TIndexKeys' over the current
// index; whether a key exists and lies in the range are the cursor's.
#include "DataCursor.h"
#include "DataCursorReading.h"
#include "engine/storage/table/DataTable.h"

namespace sklad {

TIndexKeys TDataCursor::Keys() const { return TIndexKeys(FIndex.get(), FCollationOrder); }

TIndexBits TDataCursor::Bits() const { return TIndexBits(*FIndex, Keys()); }

int TDataCursor::KeyLength() const { return Keys().KeyLength(); }

void TDataCursor::BuildKey(const uint8_t* record, uint8_t* key) const { Keys().BuildKey(record, key); }

void TDataCursor::BuildRecordStateKey(const uint8_t* record, uint8_t* key) const {
  TKeyLayout::ForRecordStates().BuildKey(record, key);
}

int TDataCursor::CompareKeys(const uint8_t* a, const uint8_t* b, int length) const {
  return Keys().Compare(a, b, length);
}

void TDataCursor::FillLow(uint8_t* key, int from) const { Keys().FillLow(key, from); }

void TDataCursor::FillHigh(uint8_t* key, int from) const { Keys().FillHigh(key, from); }

void TDataCursor::LowestKey(uint8_t* key) const { Keys().LowestKey(key); }

void TDataCursor::HighestKey(uint8_t* key) const { Keys().HighestKey(key); }

bool TDataCursor::KeyExists(const uint8_t* key) {
  if (!FIndex) return false;
  return Reading([&] { return FIndex->Tree().KeyExists(key, FIndex->KeyLength()); });
}

bool TDataCursor::UniqueViolation(const uint8_t* key) { return FIndex && FIndex->Layout().Unique() && KeyExists(key); }

bool TDataCursor::KeyInRange(const uint8_t* key) const {
  if (!RangeApplies()) return true;
  const int length = FIndex->KeyLength();
  return CompareKeys(key, FRangeLowKey.data(), length) >= 0 && CompareKeys(key, FRangeHighKey.data(), length) <= 0;
}

}  // namespace sklad
