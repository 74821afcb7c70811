// TCursorFilters: the filters of one cursor — the list in the order they are evaluated (expression
// filters before the callbacks that come after them), at most kMaxFilters of them — and their
// evaluation into each filter's bitmap: the parts an index answers by index walks (TIndexFilter),
// the rest by testing records. Which records a filter starts from, and how the filters' bitmaps
// combine into what the cursor shows, are the cursor's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Filter.h"
#include "IndexFilter.h"
#include "RecordsBitmap.h"
#include "engine/expression/ExpToken.h"
#include "engine/storage/core/SystemList.h"

namespace sklad {

class TDataCursor;

class TCursorFilters {
 public:
  static constexpr int kMaxFilters = 64;

  explicit TCursorFilters(TDataCursor& cursor) : FCursor(cursor) {}

  // ---- The list ----
  int Count() const { return FList.Count(); }
  TFilter* At(int i) const { return FList[i].get(); }
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }
  // 9482 when the list holds kMaxFilters filters already.
  void CheckRoom() const;
  // Adds a filter in its place: an expression filter before the first callback that comes after
  // the expressions, any other filter at the end.
  TFilter* Insert(std::unique_ptr<TFilter> filter);
  // The filter's place in the list; -1 when it is not this cursor's.
  int Find(const TFilter* filter) const;
  void Delete(int i) { FList.Delete(i); }
  void Clear() { FList.Clear(); }
  // Narrows the bitmap of a filter about to be evaluated by the bitmaps of the other active
  // filters it may rely on; answers whether any did.
  bool NarrowByOthers(TFilter& filter) const;

  // ---- Evaluation ----
  // Narrows the filter's bitmap, which holds the candidate records, to those that pass.
  void Evaluate(TFilter& filter, const TIndexFilter& indexes);
  // Whether a bound and prepared tree over the table's fields holds for a record buffer.
  bool ExpressionHolds(const TExpToken& expression, const uint8_t* record) const;
  // Records read from the table and tested, since the cursor was created.
  int64_t RecordsRead() const { return FRecordsRead; }
  // Set while records are tested in ascending order, so that BLOB values are read ahead.
  bool ScanningRecords() const { return FScanningRecords; }

 private:
  void EvaluateNode(TFilter& filter, const TIndexFilter& indexes, TRecordsBitmap& bitmap, TExpToken& node,
                    TOperator parent);
  // Record by record: below an AND only the set bits are candidates; under any other parent
  // every active record is tested (deleted ones keep their bit for the live bitmap to remove).
  void EvaluateRecords(TRecordsBitmap& bitmap, const TFilter& filter, const TExpToken* node, TOperator parent);

  TDataCursor& FCursor;
  TSystemList<std::unique_ptr<TFilter>> FList;
  int64_t FRecordsRead = 0;
  bool FScanningRecords = false;
};

}  // namespace sklad
