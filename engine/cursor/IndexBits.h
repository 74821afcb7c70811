// TIndexBits: the records of a key interval of one index as bits of a records bitmap — counted,
// set by a walk over the keys inside the interval, or, when most keys lie inside, set by a walk
// over the keys outside it and an inversion. A view over a TCursorIndex and its key arithmetic;
// the caller holds the table's read bracket.
#pragma once

#include <cstdint>

#include "CursorIndex.h"
#include "IndexKeys.h"
#include "RecordsBitmap.h"

namespace sklad {

class TIndexBits {
 public:
  TIndexBits(TCursorIndex& index, const TIndexKeys& keys) : FIndex(index), FKeys(keys) {}

  // The number of keys from low to high; 0 when low sorts above high.
  uint32_t Count(const uint8_t* low, const uint8_t* high) const;
  // Clears the bitmap and sets the bits of the records with keys from low to high (none when low
  // sorts above high).
  void SetInRange(const uint8_t* low, const uint8_t* high, TRecordsBitmap& bitmap) const;
  // The same set, found by walking the keys below low and above high and inverting: the bounds'
  // first compareLength bytes are stepped to their neighbouring prefixes, which is exact only when
  // keys order as bytes (a table without a language).
  void SetByComplement(const uint8_t* low, const uint8_t* high, int compareLength, TRecordsBitmap& bitmap) const;
  // SetInRange, or SetByComplement when the cost rule allows it, keys order as bytes and most
  // keys lie inside.
  void SetInInterval(const uint8_t* low, const uint8_t* high, int compareLength, bool costRule,
                     TRecordsBitmap& bitmap) const;
  // Whether keys order as bytes, so that SetByComplement is exact.
  bool KeysOrderAsBytes() const { return !FIndex.Layout().TableHasLanguage(); }

 private:
  TCursorIndex& FIndex;
  TIndexKeys FKeys;
};

}  // namespace sklad
