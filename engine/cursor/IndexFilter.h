// TIndexFilter: the parts of a filter expression that an index of the table answers — how much of
// each node an index serves (its optimization level, stored in the node), and the records of a
// comparison, IN, BETWEEN or IS [NOT] NULL on an indexed column, found by walking the index whose
// first field is that column. Works on the table's own field numbers, whatever order or range the
// cursor that asks is in; the caller holds the table's read bracket.
#pragma once

#include <cstdint>

#include "CursorIndex.h"
#include "IndexBits.h"
#include "IndexKeys.h"
#include "RecordsBitmap.h"
#include "engine/expression/ExpToken.h"
#include "engine/storage/core/SystemList.h"
#include "engine/storage/data/FieldDefinition.h"
#include "engine/storage/language/LanguageCharMaps.h"

namespace sklad {

class TDataTable;

class TIndexFilter {
 public:
  // live: the table's live records when the asking cursor has built them (size 0 otherwise).
  TIndexFilter(TDataTable& table, const TSystemList<TFieldDefinition>& fields, const TCharacterMap& collationOrder,
               const TRecordsBitmap& live)
      : FTable(table), FFields(fields), FCollationOrder(collationOrder), FLive(live) {}

  // 0: the node needs record-by-record tests; 1: part of it can use an index; 2: all of it can.
  // Stored in every node visited; an AND puts its better operand first. With the count rule (the
  // SQL planner's) a part below the root that matches over 90% of the records counts as 0.
  uint8_t OptimizationLevel(TOperator parent, TExpToken& node, bool countRule) const;
  // Fills the bitmap with the records that satisfy a comparison, IN or BETWEEN of an indexed
  // column; false (bitmap untouched) when no key can stand for a constant exactly. The cost rule
  // allows walking the keys outside an interval instead.
  bool Evaluate(bool costRule, TRecordsBitmap& bitmap, const TExpToken& node) const;

 private:
  // How a constant stands in a key of an index on its column.
  enum class TKeyFit : uint8_t { Exact, NeverEqual, Unknown };

  // One index being walked: its tree, its key arithmetic and its key intervals as bits.
  struct TWalk {
    TWalk(TDataTable& table, const TSystemList<TFieldDefinition>& fields, int slot,
          const TCharacterMap& collationOrder)
        : Index(table, fields, slot), Keys(&Index, collationOrder), Bits(Index, Keys) {}
    TCursorIndex Index;
    TIndexKeys Keys;
    TIndexBits Bits;
  };

  // The first index (primary, then secondary) whose first key field is the field and, for a
  // string field unless anyCase, whose case-insensitivity matches; -1 when none.
  int IndexForField(int fieldNo, bool caseInsensitive, bool anyCase) const;
  // Whether an indexed node matches at most 90% of the table's records.
  bool FewEnoughMatches(const TExpToken& node) const;
  // The walked index's key of a record holding the constant in the field (null when none).
  TKeyFit ConstantKey(const TWalk& walk, int fieldNo, const TExpToken* constant, bool upperSubject,
                      uint8_t* key) const;
  // The records whose first key field compares with the key's first compareLength bytes as the
  // operator says (=, <>, <, >, <=, >=, IS NULL, IS NOT NULL); nullKey is the key of a null value.
  static void SetBitsForComparison(const TWalk& walk, TOperator op, const uint8_t* key, const uint8_t* nullKey,
                                   int compareLength, bool costRule, TRecordsBitmap& bitmap);

  TDataTable& FTable;
  const TSystemList<TFieldDefinition>& FFields;
  const TCharacterMap& FCollationOrder;
  const TRecordsBitmap& FLive;
};

}  // namespace sklad
