// TIndexKeys: the key arithmetic of one index as a cursor uses it — a record's key, keys compared
// in the index's order, and the fills and steps that turn partial keys into key intervals. A view
// over a TCursorIndex and the table's collation order, holding nothing of its own; without an
// index (natural order) keys are empty: building and filling do nothing and comparing compares
// bytes.
#pragma once

#include <cstdint>

#include "CursorIndex.h"
#include "engine/storage/language/LanguageCharMaps.h"

namespace sklad {

class TIndexKeys {
 public:
  TIndexKeys(const TCursorIndex* index, const TCharacterMap& collationOrder)
      : FIndex(index), FCollationOrder(collationOrder) {}

  // KeyLength bytes; buffers of kMaxKeyLength.
  int KeyLength() const { return FIndex != nullptr ? FIndex->KeyLength() : 0; }
  void BuildKey(const uint8_t* record, uint8_t* key) const;
  // Sign of a - b over at most length bytes in the index's order.
  int Compare(const uint8_t* a, const uint8_t* b, int length) const;
  // Bytes from `from` to the key length become the lowest (highest) byte values: the lowest
  // (highest) collation character in string values of a table with a language, 0 (255) in
  // presence bytes and every other value.
  void FillLow(uint8_t* key, int from) const { Fill(key, from, true, false); }
  void FillHigh(uint8_t* key, int from) const { Fill(key, from, false, false); }
  // Fills from `from` with the values that put the key first (last) in the index's order,
  // segment by segment, whatever the index's and the fields' directions.
  void FillFirst(uint8_t* key, int from) const { Fill(key, from, true, true); }
  void FillLast(uint8_t* key, int from) const { Fill(key, from, false, true); }
  // The first and last keys in the index's order whose first compareLength bytes are the key's.
  void Block(const uint8_t* key, int compareLength, uint8_t* first, uint8_t* last) const;
  // Whole keys below (above) every key: presence bytes 0 (1) and values as the fills.
  void LowestKey(uint8_t* key) const { FillLow(key, 0); }
  void HighestKey(uint8_t* key) const;
  // The first n bytes as one big-endian number plus (minus) one; answers false and leaves the
  // bytes alone when they are all 255 (all 0).
  static bool Increment(uint8_t* key, int n);
  static bool Decrement(uint8_t* key, int n);
  // Σ(stored size + 1) of the first n index fields.
  int SegmentsSize(int n) const;

 private:
  void Fill(uint8_t* key, int from, bool lowest, bool inIndexOrder) const;

  const TCursorIndex* FIndex;
  const TCharacterMap& FCollationOrder;
};

}  // namespace sklad
