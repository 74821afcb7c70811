// TCursorOwnFields: the fields a cursor shows, and how their numbers map onto the table's. Without
// definitions of its own the cursor shows the table's fields under their own numbers; with them
// (a live SQL result is such a view on its base table's cursor) it shows stored fields of the table
// under other names and in another order, and fields computed per record from expressions over
// the table's fields. Stored fields keep the table's record offsets, so nothing is copied;
// computed fields are laid out after the table's record and evaluated whenever a record is loaded
// or a stored field is written. The table, its field definitions and values, and what evaluating
// needs (the session's locale, the expression columns) come from the cursor that owns the part.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/expression/ExpTokenStack.h"
#include "engine/storage/core/SystemList.h"
#include "engine/storage/data/FieldDefinition.h"

namespace sklad {

class TDataCursor;

// One field a cursor shows in place of the table's: a stored field of the table under the
// definition's name (SourceField, the table's field number), or a field computed per record from
// a bound expression over the table's fields (SourceField 0).
struct TOwnField {
  TFieldDefinition Definition;
  int SourceField = 0;
  const TExpToken* Expression = nullptr;
};

class TCursorOwnFields {
 public:
  explicit TCursorOwnFields(const TDataCursor& cursor) : FCursor(cursor) {}

  // Takes copies of the definitions, numbered 1..n in the given order and checked as a result
  // table's fields; computed fields are laid out from storedRecordSize on. Answers the size of a
  // record buffer holding them. A refused definition leaves the part as it was.
  int Install(const std::vector<TOwnField>& fields, int storedRecordSize);
  // Back to the table's fields.
  void Clear();
  bool Installed() const { return FInstalled; }
  // The installed definitions as Install takes them (for a clone).
  std::vector<TOwnField> List() const;

  // The shown fields. An unknown field number raises 9985.
  int Count() const;
  const TFieldDefinition& Definition(int fieldNo) const;
  // The table's field number behind a shown field; 0 for a computed one.
  int TableFieldNumber(int fieldNo) const;
  // Reads a field of a record buffer; dest (may be null) receives the value bytes. Answers whether
  // the field is null.
  bool Get(int fieldNo, const uint8_t* record, uint8_t* dest) const;
  // Writes a field of a record buffer; value null makes the field null. A computed field is
  // written only with allowComputed; after a stored field the computed fields are evaluated again.
  void Put(int fieldNo, uint8_t* record, const uint8_t* value, bool allowComputed);
  // Evaluates every computed field of the record buffer into it (guarded against re-entry).
  void Compute(uint8_t* record);

 private:
  // The installed definition of a shown field number; 9985 for an unknown one.
  const TFieldDefinition& OwnDefinition(int fieldNo) const;
  // A computed value into its place after the table's record; a string ends at its first zero.
  static void PutComputed(const TFieldDefinition& field, uint8_t* record, const uint8_t* value);

  const TDataCursor& FCursor;
  bool FInstalled = false;
  bool FHasComputed = false;
  bool FComputing = false;
  TSystemList<TFieldDefinition> FFields;
  std::vector<int> FSources;          // per shown field: the table's field number, 0 when computed
  std::vector<TExpTree> FExpressions;  // per shown field: the computed field's expression
};

}  // namespace sklad
