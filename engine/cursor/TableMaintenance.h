// TTableMaintenance: the changes to a table as a whole, made through a cursor that names it —
// creating, deleting, renaming and emptying the table, restructuring it to a new definition,
// adding and deleting indexes, building the record-state index afresh and sorting a table that
// has no index. The service holds no state of its own: the cursor says which table, how it is
// opened and whether records may be lost, and lends its write bracket.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/storage/data/DataFileHeader.h"
#include "engine/storage/index/IndexDefinition.h"
#include "engine/storage/sort/RecordSort.h"
#include "engine/storage/table/DataTable.h"

namespace sklad {

class TDataCursor;

class TTableMaintenance {
 public:
  explicit TTableMaintenance(TDataCursor& cursor) : FCursor(cursor) {}

  // On a closed cursor (10031 when open), for the table the cursor names, on disk or in memory
  // as the cursor is set. CreateTable checks the definition before any file is made; an existing
  // table is replaced only with overwrite, else 13060.
  void CreateTable(TTableDefinition definition, bool overwrite);
  void DeleteTable();
  void RenameTable(std::string_view newName);
  // The data file's header, read without opening the table.
  static TDataFileHeader ReadTableHeader(const TDataCursor& cursor);

  // The rest need an open cursor holding its table exclusively (10253) and not read-only
  // (11013), and leave the cursor at the beginning.
  // Empties the table's files down to their definitions: no records, record numbers and
  // auto-increment values start again at 1.
  void EmptyTable();
  // The table rebuilt with a new definition. A field takes the values of the old field whose
  // number it carries (0: a new field, given its default), converted as the expression
  // language's casts convert; a value that cannot be converted, or a BLOB for a field that is
  // none, is left out (the field keeps its default, null without one), and a record the new
  // table refuses (a duplicate key, a limit) is left out. A last auto-increment value of -1
  // keeps the table's. The cursor is opened afresh (own field definitions, filters and a range
  // go) and left open on the new table; a closed cursor is opened. Any failure leaves the old
  // table as it was. With keepBackup a table that was rebuilt keeps its old files as ".DBK",
  // ".IBK" and ".BBK" files.
  void Restructure(TTableDefinition definition, int64_t lastAutoIncrement, bool keepBackup);
  // Adds an index (a definition without a name is the primary index) and builds it from the
  // records. A new unique index keeps the first record of every key: the later ones are deleted
  // from the table, BLOB values included. The cursor keeps its current index.
  void AddIndex(const TIndexDefinition& definition);
  // Removes an index (the primary one by the empty name) with its pages and selects index 0.
  // 10022 for a name no index has.
  void DeleteIndex(std::string_view name);
  // 0 removes the primary index, only when allowPrimary (10055 otherwise); 10022 for a number
  // beyond the secondary indexes.
  void DeleteIndexByNumber(int number, bool allowPrimary);
  // Makes the record-state index afresh from the records and recounts the active ones; the table
  // has no primary key afterwards. Needs only an open cursor.
  void RebuildRecordStateIndex();
  // The repair of a table whose index file was made anew when it was opened, read-only cursor or
  // not; nothing for any other table. The cursor's Open runs it.
  void RepairRecreatedIndex();
  // Sorts a table without any index through the record sort and builds its record-state index
  // for the new record numbers; a table with an index is left as it is. The run files go to the
  // session's temporary directory (the request's RunDirectory is ignored). Answers the number
  // of active records afterwards.
  int32_t SortTable(TSortRequest request);

 private:
  TDataTable& Table() const;
  void CheckDefinable() const;
  // Builds the empty index of a slot from every record (the record-state index: every slot,
  // deleted ones included) and answers the number of active records. A unique index keeps the
  // first record of a key; the numbers of the others are added to duplicates.
  int32_t BuildIndexFromRecords(int slot, std::vector<int32_t>& duplicates);
  // The record-state index made anew from the records, with the active records counted; the
  // caller holds the write lock and commits.
  void RebuildRecordStates();
  // Whether a restructure to the checked definition changes only indexes: the same language,
  // sort, BLOB block size, encryption, description, user versions and field definitions.
  bool OnlyIndexesDiffer(const TTableDefinition& definition) const;
  // The indexes brought to the definition's in place: removed ones deleted, new ones added,
  // changed ones built again.
  void AdjustIndexes(const TTableDefinition& definition);
  // Restructure's copy of every active record into the cursor of the new table.
  void CopyRecordsInto(TDataCursor& target, const std::vector<int>& sourceFields);
  // One value of a record of this table into a field of the target's record, converted; a value
  // that cannot be converted is left out.
  void CopyValue(int sourceField, uint8_t* source, TDataCursor& target, int targetField, uint8_t* record);
  void CopyBlob(int sourceField, uint8_t* source, TDataCursor& target, int targetField, uint8_t* record);

  TDataCursor& FCursor;
};

}  // namespace sklad
