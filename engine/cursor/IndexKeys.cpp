// The key arithmetic of one index: building keys from records, comparing them in the index's
// order, and the fill and step operations that turn partial keys into key intervals.
#include "IndexKeys.h"

#include <algorithm>

#include "engine/storage/index/KeyCollation.h"

namespace sklad {

void TIndexKeys::BuildKey(const uint8_t* record, uint8_t* key) const {
  if (FIndex) FIndex->Layout().BuildKey(record, key);
}

int TIndexKeys::Compare(const uint8_t* a, const uint8_t* b, int length) const {
  if (!FIndex) return CompareBytes(a, b, length);
  const int sign = FIndex->Order().Compare(a, b, std::min(length, FIndex->KeyLength()));
  return (sign > 0) - (sign < 0);
}

void TIndexKeys::Fill(uint8_t* key, int from, bool lowest, bool inIndexOrder) const {
  if (!FIndex) return;
  const TKeyLayout& layout = FIndex->Layout();
  const int length = layout.KeyLength();
  if (from >= length) return;
  const uint8_t lowByte = 0, highByte = 255;
  // The table's collation has its own lowest and highest characters; other bytes order as bytes.
  const bool collated = layout.TableHasLanguage() && !layout.RecordStates();
  int at = 0;
  for (const TKeySegment& segment : layout.Segments()) {
    const int end = at + segment.StoredSize + 1;
    // With a language a descending field orders its values downward; without one its bytes
    // are complemented in the key and so order upward like the rest.
    const bool reversed = inIndexOrder && (layout.Descending() || (segment.Descending && collated));
    const bool low = lowest != reversed;
    for (int i = std::max(from, at); i < end; ++i) {
      const bool character = collated && segment.Type == TFieldType::String && i > at;
      if (character) {
        key[i] = low ? FCollationOrder.front() : FCollationOrder.back();
      } else {
        key[i] = low ? lowByte : highByte;
      }
    }
    at = end;
  }
  const bool low = lowest != (inIndexOrder && layout.Descending() && !layout.RecordStates());
  for (int i = std::max(from, at); i < length; ++i) key[i] = low ? lowByte : highByte;
}

void TIndexKeys::Block(const uint8_t* key, int compareLength, uint8_t* first, uint8_t* last) const {
  std::copy_n(key, KeyLength(), first);
  std::copy_n(key, KeyLength(), last);
  FillFirst(first, compareLength);
  FillLast(last, compareLength);
}

void TIndexKeys::HighestKey(uint8_t* key) const {
  FillHigh(key, 0);
  if (!FIndex || !FIndex->Layout().TableHasLanguage() || FIndex->Layout().RecordStates()) return;
  int at = 0;
  for (const TKeySegment& segment : FIndex->Layout().Segments()) {
    key[at] = 1;
    at += segment.StoredSize + 1;
  }
}

bool TIndexKeys::Increment(uint8_t* key, int n) {
  int i = n - 1;
  while (i >= 0 && key[i] == 255) --i;
  if (i < 0) return false;
  ++key[i];
  std::fill(key + i + 1, key + n, uint8_t{0});
  return true;
}

bool TIndexKeys::Decrement(uint8_t* key, int n) {
  int i = n - 1;
  while (i >= 0 && key[i] == 0) --i;
  if (i < 0) return false;
  --key[i];
  std::fill(key + i + 1, key + n, uint8_t{255});
  return true;
}

int TIndexKeys::SegmentsSize(int n) const {
  int size = 0;
  const TSystemList<TKeySegment>& segments = FIndex->Layout().Segments();
  for (int i = 0; i < n && i < segments.Count(); ++i) size += segments[i].StoredSize + 1;
  return size;
}

}  // namespace sklad
