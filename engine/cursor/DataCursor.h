// TDataCursor: the engine's cursor over one table, and the face of its parts — opening and sharing
// the table object, natural or index order, the bitmaps, navigation with record numbers, counts and
// bookmarks, ranges, which records the filters start from and how they combine, and the
// resynchronisation every operation starts with. Keys (TIndexKeys), filters (TCursorFilters,
// TIndexFilter), open BLOB values (TCursorBlobs), the fields it shows (TCursorOwnFields) and table
// maintenance (TTableMaintenance) are parts it forwards to.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CursorBlobs.h"
#include "CursorColumns.h"
#include "CursorFilters.h"
#include "CursorIndex.h"
#include "CursorOwnFields.h"
#include "Filter.h"
#include "IndexFilter.h"
#include "IndexKeys.h"
#include "RecordsBitmap.h"
#include "engine/expression/ExpToken.h"
#include "engine/storage/data/DataFileHeader.h"
#include "engine/storage/table/DataTable.h"
#include "engine/storage/language/LanguageCharMaps.h"
#include "engine/storage/data/FieldDefinition.h"
#include "engine/storage/index/IndexDefinition.h"
#include "engine/storage/sort/RecordSort.h"
#include "engine/storage/core/SystemList.h"

namespace sklad {

class TDataDirectory;
class TDataTable;

namespace cursor_status {
constexpr int Ok = 0;
constexpr int BeginningOfFile = 8705;
constexpr int EndOfFile = 8706;
constexpr int NoCurrentRecord = 8709;
constexpr int RecordNotFound = 8710;
}  // namespace cursor_status

class TDataCursor {
 public:
  // The index number of natural order.
  static constexpr int kNaturalOrder = 255;

  explicit TDataCursor(TDataDirectory& directory);
  ~TDataCursor();
  TDataCursor(const TDataCursor&) = delete;
  TDataCursor& operator=(const TDataCursor&) = delete;

  // Options; each raises 10031 on an open cursor.
  void SetTableName(std::string_view name);
  void SetExclusive(bool value);
  void SetAllowSharedExclusive(bool value);
  void SetReadOnly(bool value);
  void SetInMemory(bool value);
  void SetSourceMode(bool value);
  // Asked while the session lacks the password of an encrypted table being opened; answers true
  // when it has given the session a password to try. Cleared by Close.
  void SetPasswordCallback(std::function<bool()> callback);

  const std::string& TableName() const { return FTableName; }
  bool Active() const { return FActive; }
  bool ReadOnly() const { return FReadOnly; }
  TDataTable* Table() const { return FTable; }

  // Opens or shares the table object and goes to the beginning; a failed open leaves the
  // cursor closed. Close keeps the options and the name.
  void Open();
  void Close();

  // 0 primary, 1 … n secondary, kNaturalOrder. Re-finds the current record in the new order.
  void SelectIndex(int number);
  // Raises 10022 for a name no index of the table has.
  void SelectIndexByName(std::string_view name);
  int IndexNumber() const { return FIndexNumber; }
  const std::string& IndexName() const { return FIndexName; }
  bool NaturalOrder() const;

  // The current record into buffer (may be null): 0, or 8705, 8706, 8709 on a crack or with no
  // record, the buffer then zero-filled.
  int ReadCurrent(uint8_t* buffer);
  const std::vector<uint8_t>& CurrentRecord() const { return FCurrentRecord; }
  // The fields the cursor shows: the table's, or its own definitions (below). Reads a field of a
  // record buffer; dest (may be null) receives the value bytes. Answers whether the field is
  // null. 9985 for an unknown field number.
  bool GetField(int fieldNo, const uint8_t* record, uint8_t* dest) const {
    return FOwnFields.Get(fieldNo, record, dest);
  }
  int FieldCount() const { return FOwnFields.Count(); }
  int RecordSize() const { return FRecordSize; }
  const TFieldDefinition& GetFieldDefinition(int fieldNo) const { return FOwnFields.Definition(fieldNo); }

  // Synchronisation: every public operation runs between BeginRead and EndRead.
  void BeginRead();
  void EndRead();
  bool TableChanged();
  void Resynchronise();
  // Re-reads the table, recounts and re-finds the current record.
  void Refresh();

  // A cursor on the same table, index and record; its own position from then on.
  std::unique_ptr<TDataCursor> Clone();
  // Moves onto the other cursor's current record: 0, or 8710 when it is not visible here.
  int SyncToCursor(TDataCursor& other);

  // Navigation.
  void First();
  void Last();
  int ReadNext(uint8_t* buffer);
  int ReadPrior(uint8_t* buffer);
  void MoveBy(int32_t n);
  int32_t GetRecordNumber();
  void GotoRecordNumber(int32_t n);
  int32_t GetRecordCount();
  bool AtBeginning() const { return FAtBeginning; }
  bool AtEnd() const { return FAtEnd; }

  // Bookmarks: the record number in natural order, the current key in index order.
  int BookmarkSize() const;
  void GetBookmark(uint8_t* dest) const;
  bool GotoBookmark(const uint8_t* bookmark, bool acceptNearest, bool noBeginRead = false);
  int CompareBookmarks(const uint8_t* a, const uint8_t* b) const;

  // The visible set and its count, recomputed from the table.
  void Recount();

  // ---- Filters (DataCursorFilters.cpp) ----
  static constexpr int kMaxFilters = TCursorFilters::kMaxFilters;
  // Compiles a filter text against the table's fields (10051 on a fault). Every AddFilter raises
  // 9482 when the cursor has kMaxFilters filters already; a new filter is inactive.
  TFilter* AddFilter(std::string_view text, bool noPartialCompare, bool caseInsensitive, bool costRule = true,
                     bool afterExpressions = false);
  // A bound and prepared tree; with ownsExpression the filter frees it.
  TFilter* AddFilter(TExpToken* expression, bool ownsExpression, bool costRule, bool afterExpressions);
  TFilter* AddFilter(TRecordFilterCallback callback, void* callbackOwner, bool costRule = true,
                     bool afterExpressions = true);
  // 10050 for a filter that is not this cursor's. Deactivate and drop take null for every filter.
  void ActivateFilter(TFilter* filter);
  void DeactivateFilter(TFilter* filter);
  void DropFilter(TFilter* filter);
  // 10050 unless the filter is this cursor's and active; nothing for a null tree.
  void ReplaceFilterExpression(TExpToken* expression, TFilter* filter);
  int FilterCount() const { return FFilters.Count(); }
  TFilter* FilterAt(int i) const { return FFilters.At(i); }
  bool BitmapNavigation() const { return FBitmapNavigation; }
  // Records read from the table and tested by filter evaluation, since the cursor was created.
  int64_t FilterRecordsRead() const { return FFilters.RecordsRead(); }
  // Whether a bound and prepared tree over the table's fields holds for a record buffer, evaluated
  // as the cursor's filters evaluate it.
  bool ExpressionHolds(const TExpToken& expression, const uint8_t* record);

  // ---- Filter evaluation through indexes: TIndexFilter (IndexFilter.h) says what the level is ----
  uint8_t FilterOptimizationLevel(TOperator parent, TExpToken& node, bool countRule);

  // ---- BLOB access: forwards to the cursor's BLOB part (CursorBlobs.h), which says what each does ----
  static constexpr int kMaxOpenBlobs = TCursorBlobs::kMaxOpen;
  static constexpr uint8_t kBlobRead = TCursorBlobs::kRead;
  static constexpr uint8_t kBlobWrite = TCursorBlobs::kWrite;
  // Over the fields the cursor shows (DataCursorOwnFields.cpp).
  int OpenBlob(int fieldNo, uint8_t* record, int closeTag, uint8_t mode);
  int ReadBlob(int fieldNo, const uint8_t* record, int32_t& count, int32_t wanted, uint8_t* dest, int32_t offset);
  int WriteBlob(int fieldNo, const uint8_t* record, int32_t count, const uint8_t* source, int32_t offset);
  int TruncateBlob(int fieldNo, const uint8_t* record, int32_t newLength);
  int GetBlobSize(int fieldNo, const uint8_t* record, int32_t& length);
  int CloseBlob(int fieldNo, uint8_t* record, int closeTag);
  // The same over the table's own field numbers, whatever definitions the cursor shows
  // (DataCursorBlobs.cpp); opening and reading a whole value run in the cursor's read bracket.
  int OpenTableBlob(int fieldNo, uint8_t* record, int closeTag, uint8_t mode);
  int ReadTableBlob(int fieldNo, const uint8_t* record, int32_t& count, int32_t wanted, uint8_t* dest,
                    int32_t offset);
  int WriteTableBlob(int fieldNo, const uint8_t* record, int32_t count, const uint8_t* source, int32_t offset);
  int TruncateTableBlob(int fieldNo, const uint8_t* record, int32_t newLength);
  int GetTableBlobSize(int fieldNo, const uint8_t* record, int32_t& length);
  int CloseTableBlob(int fieldNo, uint8_t* record, int closeTag);
  std::vector<uint8_t> ReadWholeTableBlob(int fieldNo, const uint8_t* record);
  bool IsOpenBlob(int32_t handle) const { return FBlobs.Find(handle) != nullptr; }
  void FreeBlobBuffers(bool all) { FBlobs.Free(all); }
  int OpenBlobCount() const { return FBlobs.Count(); }
  bool PostBlobs(uint8_t* record) { return FBlobs.Post(record); }
  // Before a delete: every BLOB value of the record opened and emptied, so posting frees it.
  void EmptyAllBlobs(uint8_t* record);

  // ---- Keys, ranges and key search ----
  // Keys of the current index (KeyLength bytes, buffers of kMaxKeyLength); in natural order
  // the key is empty and searches and ranges do nothing.
  int KeyLength() const;
  // The current index's key of a record buffer.
  void BuildKey(const uint8_t* record, uint8_t* key) const;
  // The record-state key of a record buffer: state byte, ordered auto-increment value.
  void BuildRecordStateKey(const uint8_t* record, uint8_t* key) const;
  // Sign of a - b over at most length bytes in the current index's order.
  int CompareKeys(const uint8_t* a, const uint8_t* b, int length) const;
  // The fills and whole keys of TIndexKeys (IndexKeys.h) over the current index.
  void FillLow(uint8_t* key, int from) const;
  void FillHigh(uint8_t* key, int from) const;
  void LowestKey(uint8_t* key) const;
  void HighestKey(uint8_t* key) const;
  static bool IncrementKey(uint8_t* key, int n) { return TIndexKeys::Increment(key, n); }
  static bool DecrementKey(uint8_t* key, int n) { return TIndexKeys::Decrement(key, n); }
  // Whether an equal key is in the current index; UniqueViolation: and the index is unique.
  bool KeyExists(const uint8_t* key);
  bool UniqueViolation(const uint8_t* key);
  // Whether a key lies between the range keys (always without a range).
  bool KeyInRange(const uint8_t* key) const;

  // Limits the cursor to the keys from low to high. Each bound is a key (isKey) or a record
  // buffer whose key is built; a field count between 1 and the index's fields less one, or any
  // count on a non-unique index, bounds only by that many fields (0: all of them). A null bound
  // leaves that end open. The cursor stays on its record when it is in range.
  void SetRange(bool isKey, const uint8_t* low, int lowFieldCount, const uint8_t* high, int highFieldCount);
  void CancelRange();
  bool RangeActive() const { return FRangeActive; }
  // Goes to a key (isKey) or to the key of a record buffer. A field count or partial length
  // (characters of the field after the counted ones) makes the search partial: the first key
  // with that prefix, found or not; otherwise an exact search, which with nearest stops on the
  // first key above. Answers whether the key was found; the record reached is copied to
  // recordOut when given. A search past the last key leaves the cursor on the last record.
  bool FindKey(bool isKey, const uint8_t* source, uint8_t* recordOut, int partialLength, bool nearest,
               int fieldCount);

  // Records with keys from low to high of the current index: their count, or their bits set in
  // a cleared bitmap. Empty when low sorts above high.
  uint32_t CountKeysInRange(const uint8_t* low, const uint8_t* high);
  void SetBitsInKeyRange(const uint8_t* low, const uint8_t* high, TRecordsBitmap& bitmap);
  // The bits of the records whose keys lie in the cursor's range set in a bitmap of the caller's
  // size; without a range every bit is cleared.
  void SetRangeBits(TRecordsBitmap& bitmap);

  // ---- Record editing and record locks ----
  // The caller supplies auto-increment values; accepted only when the table has an
  // auto-increment field.
  void SetUserRecordIds(bool value);
  bool UserRecordIds() const { return FUserRecordIds; }
  // ReadCurrent that, with lock, first locks the current record for editing; raises 8708 (the
  // record unlocked again) when the stored record no longer equals buffer.
  int ReadCurrent(uint8_t* buffer, bool lock);
  // Writes a field of a record buffer; value null makes the field null. A computed field is
  // written only with allowComputed; after an ordinary field the computed fields are evaluated
  // again into the buffer.
  void PutField(int fieldNo, uint8_t* record, const uint8_t* value, bool allowComputed = false) {
    FOwnFields.Put(fieldNo, record, value, allowComputed);
  }
  void ClearRecord(uint8_t* buffer) const;
  // A new record: zeroed, then the fields' default values.
  void InitRecord(uint8_t* buffer) const;
  // Raises 9732, 9730 or 9731 for a missing required value or a value outside its limits.
  void ValidateRecord(const uint8_t* buffer) const;
  // Each raises 11013 through a read-only cursor. Insert sets the buffer's auto-increment value
  // (unless the caller supplies it); modify and delete work on the record read with lock.
  void InsertRecord(uint8_t* buffer, bool resync);
  void ModifyRecord(uint8_t* buffer, bool resync, bool unlock);
  void DeleteRecord(const uint8_t* buffer, bool resync);
  // The current record as a new record in buffer (may be null): its non-null fields, and its
  // auto-increment value when the caller supplies those. 8709 without a current record.
  int CopyCurrentRecord(uint8_t* buffer);
  // 0 means the current record. 10258 when it is locked already or after the retries.
  void LockRecord(int32_t recordNumber);
  void UnlockRecord(int32_t recordNumber);

  // ---- Table maintenance: one-line forwards to TTableMaintenance, which says what each does ----
  void CreateTable(TTableDefinition definition, bool overwrite);
  void DeleteTable();
  void RenameTable(std::string_view newName);
  TDataFileHeader ReadTableHeader() const;
  void EmptyTable();
  void Restructure(TTableDefinition definition, int64_t lastAutoIncrement = -1, bool keepBackup = false);
  void AddIndex(const TIndexDefinition& definition);
  void DeleteIndex(std::string_view name);
  void DeleteIndexByNumber(int number, bool allowPrimary);
  void RebuildRecordStateIndex();
  int32_t SortTable(TSortRequest request);

  // ---- Own field definitions and computed fields: forwards to TCursorOwnFields (CursorOwnFields.h) ----
  using TOwnField = sklad::TOwnField;
  // Installs the definitions on the open cursor (10031 on a closed one) and reloads the current
  // record with them; they last until Close or the next call (DataCursorOwnFields.cpp).
  void SetOwnFieldDefinitions(const std::vector<TOwnField>& fields);
  bool OwnFieldDefinitions() const { return FOwnFields.Installed(); }
  int TableFieldNumber(int fieldNo) const { return FOwnFields.TableFieldNumber(fieldNo); }

  // The table's fields as the expression language resolves and fetches them.
  TCursorColumns& Columns() const { return *FColumns; }

  // The table's own definitions and values, whatever the cursor shows.
  int TableFieldCount() const { return FFields.Count(); }
  const TFieldDefinition& TableField(int fieldNo) const;
  bool GetTableField(int fieldNo, const uint8_t* record, uint8_t* dest) const;
  void PutTableField(int fieldNo, uint8_t* record, const uint8_t* value) const;

  // ---- Records a definition change would leave out ----
  // Off by default: a restructure leaves out the records the new table refuses and a new unique
  // index deletes the later records of a key. On, such a change fails instead with the refusal
  // (the duplicate key, the missing required value, ...) and the table stays as it was.
  void SetRefuseRecordLoss(bool value) { FRefuseRecordLoss = value; }
  bool RefuseRecordLoss() const { return FRefuseRecordLoss; }

  // ---- What the services that change the table through the cursor build on ----
  TDataDirectory& Directory() const { return FDirectory; }
  bool InMemory() const { return FInMemory; }
  // The table's own field definitions, whatever the cursor shows.
  const TSystemList<TFieldDefinition>& TableFields() const { return FFields; }
  // Raises 10031 on an open cursor.
  void CheckClosed() const;
  // Runs a change between the table's write lock (taken with BeginWrite: 11013 through a
  // read-only cursor, the cursor resynchronised after another user's change) and EndWrite
  // (DataCursorWriting.h).
  template <class TBody>
  void Writing(TBody&& body);
  // Hands the changed files to the table and takes its new counters as this cursor's own.
  void CommitChange(bool dataChanged, bool blobsWritten, bool keysChanged);
  // Takes a stored record out of every key index but exceptSlot (-1: none), marks it deleted in
  // the record-state index, frees its BLOB values and its slot. Answers whether BLOB blocks were
  // freed.
  bool RemoveStoredRecord(TRecord& stored, int32_t number, int exceptSlot);
  // After a change of definitions: no range, the index selected afresh, recounted, at the start.
  void RestartAfterDefinitionChange(int index);

 private:
  friend class TFilter;
  friend class TCursorColumns;
  // Runs an operation between BeginRead and EndRead; a read that found another user's change
  // resynchronises the cursor and runs the operation again.
  template <class TBody>
  auto Reading(TBody&& body);

  void LoadFieldDefinitions();
  void SwitchIndex(int number);
  void RecountBody();
  void RebuildBitmaps();
  void BuildLiveBitmap();
  void CombineBitmaps();
  int32_t HighestRecordNumber() const;

  void SetNoRecord();
  // No visible record: an empty visible set, or an empty index range.
  bool NothingVisible() const;
  void GotoFirstVisible();
  void GotoLastVisible();
  void MoveByBody(int32_t n);
  void PlaceAtOrdinal(uint32_t ordinal);
  void GotoNaturalRecord(int32_t recordNumber);
  void SnapToVisible();
  bool GotoBookmarkBody(const uint8_t* bookmark, bool acceptNearest);
  int ReadStep(uint8_t* buffer, int direction);
  // direction 1 forward, 2 backward: the records that follow in that direction are read with it;
  // kLandingRead: a search landed on one record, which is read alone. The record loaded is
  // checked (CheckReachedRecord).
  static constexpr int kLandingRead = 0;
  void LoadCurrentRecord(int direction);
  // A record reached through an index or the visible set must be the one they promised: active
  // (the record-state index gave it as live), carrying the key of the index entry it was reached
  // by, and passing every filter part an index walk answered. Raises 8965 otherwise, leaving the
  // cursor on no record. The record is in memory already: the check reads nothing. Not checked: a
  // record held on a crack (reading delivers none) and the cursor's own unresynchronised change.
  void CheckReachedRecord();
  bool ReachedRecordSound();
  // Whether the parts of a filter expression that were answered by index walks hold for a record.
  // The parts tested record by record were tested on this very record when the bitmap was built.
  bool IndexedPartsHold(const TExpToken& expression, const uint8_t* record);
  // Natural order: how many visible records from the current one on follow each other by number.
  int32_t CountConsecutive(int32_t count, int direction);
  // Index order: the numbers of up to count visible records from the current one on, into FUpcoming.
  void CollectUpcoming(int32_t count, int direction);
  void CopyCurrent(uint8_t* buffer, bool valid) const;
  void SnapshotCounters();

  TDataDirectory& FDirectory;
  TDataTable* FTable = nullptr;
  std::string FTableName;
  int32_t FDataChangeCount = 0;
  int32_t FIndexChangeCount = 0;
  int32_t FBlobChangeCount = 0;
  bool FActive = false;
  bool FExclusive = false;
  bool FAllowSharedExclusive = false;
  bool FReadOnly = false;
  bool FTableReadOnly = false;
  bool FInMemory = false;
  bool FSourceMode = false;
  std::function<bool()> FPasswordCallback;

  std::vector<uint8_t> FCurrentRecord;
  // Natural order: the rank of the current record among the visible ones. Index order: the
  // ordinal of the current key among all keys of the index.
  int32_t FPosition = 0;
  // The current record's number in either order.
  int32_t FRecordNumber = 0;
  // Index order: the current key and where the tree holds it.
  std::vector<uint8_t> FCurrentKey;
  TKeyLocation FCurrentEntry;
  std::vector<int32_t> FUpcoming;

  std::string FIndexName;
  int FIndexNumber = kNaturalOrder;
  std::unique_ptr<TCursorIndex> FIndex;  // none in natural order
  bool FAtEnd = false;
  bool FAtBeginning = false;
  int32_t FRangeStart = 0;
  int32_t FRangeEnd = 0;
  int32_t FVisibleCount = 0;
  bool FBitmapNavigation = false;
  TRecordsBitmap* FVisibleBitmap = nullptr;
  TRecordsBitmap* FRangeBitmap = nullptr;
  TRecordsBitmap* FLiveBitmap = nullptr;
  bool FBuildingBitmaps = false;

  TSystemList<TFieldDefinition> FFields;
  int FStoredRecordSize = 0;  // the table's record
  int FRecordSize = 0;        // the record buffers the cursor deals in: computed fields after the table's record
  int FReadDepth = 0;

  // ---- Filters ----
  void UpdateBitmapNavigation();
  void ApplyFilter(TFilter& filter);
  // After a filter went away or changed: every active narrowed filter evaluated again, the
  // expression filters first, so that the callbacks narrowed after them see their new bitmaps.
  void ReapplyNarrowedFilters(const TFilter* changed);
  // Sizes the visible bitmap and builds the range and live bitmaps; false when the table has no
  // records (every bitmap then empty).
  bool PrepareBaseBitmaps();
  // The filter's candidates: range AND live.
  void StartFilterBitmap(TFilter& filter);
  // After a failed evaluation: bitmaps that were never fully tested have been cleared, and nothing
  // is visible until the next rebuild.
  void EmptyVisibleSet();
  void ChangeFilters(TFilter* filter, bool drop);
  // The same filters, in the same order, active where these are. When this cursor's bitmaps are
  // built (it is read under the table's read lock, so they are current), the clone takes them
  // instead of evaluating its filters again: it shows exactly this cursor's records at once.
  void CopyFiltersTo(TDataCursor& clone) const;
  void AdoptBitmaps(const TDataCursor& source);
  // Narrows the filter's bitmap to the records that pass (TFilter::Evaluate).
  void EvaluateFilter(TFilter& filter);
  // Supplies a column's value to the evaluator; a memo's whole text through the BLOB access.
  void FieldValueCallback(const uint8_t* record, TExpToken& column);

  TCursorFilters FFilters{*this};
  std::unique_ptr<TCursorColumns> FColumns;

  // The index walks that answer the indexed parts of this cursor's filters.
  TIndexFilter IndexFilter() const;

  // ---- Filtered navigation in index order (DataCursorFilteredNavigation.cpp) ----
  // From the ordinal in direction (1 forward, -1 backward) to the first entry inside the range
  // whose record is visible; false when there is none.
  bool ScanToVisible(uint32_t& ordinal, int direction);
  // n visible entries forward or backward from the current one.
  void MoveByVisible(int32_t n);
  // The visible entry at the ordinal or the next one after it, else the last one before it.
  void PlaceAtVisibleNear(uint32_t ordinal);

  // ---- BLOB access ----
  TCursorBlobs FBlobs{*this};

  // ---- Password ----
  void RequestPassword();

  // ---- Keys, ranges and key search ----
  // The key arithmetic of the current index, and its key intervals as bits (an index is current).
  TIndexKeys Keys() const;
  TIndexBits Bits() const;
  // A range bound or search key from a key or a record buffer, bounded by fieldCount fields.
  void BoundKey(bool isKey, const uint8_t* source, int fieldCount, bool low, uint8_t* key) const;
  void SetRangeKeys(const uint8_t* low, const uint8_t* high);
  void ClearRange();
  bool RangeApplies() const;
  void ComputeRangeOrdinals();
  void BuildRangeBitmap();
  // Goes to the key or, with nearest, to the first visible key above it; keepEndState keeps a
  // cursor that stood on a crack on it.
  bool SeekKey(const uint8_t* key, bool nearest, bool keepEndState);
  void SeekNearest(const TKeyLocation& notBelow);
  void KeepEndState(bool atBeginning, bool atEnd);
  bool EntryVisible(uint32_t recordNumber) const;
  // Re-finds the current record after the order, range or visible set changed.
  void ResyncToCurrentRecord();

  TCharacterMap FCollationOrder{};
  std::vector<uint8_t> FRangeLowKey;
  std::vector<uint8_t> FRangeHighKey;
  bool FRangeActive = false;

  // ---- Record editing ----
  template <class TBody>
  void WithRecordLocked(int32_t number, TBody&& body);
  void CheckWritable() const;
  void BeginWrite();
  void EndWrite();
  // The slots of the key indexes a record of this table is entered in (index 0 only with a
  // primary key), without the record-state index.
  std::vector<int> KeyIndexSlots() const;
  std::string IndexNameOf(int slot) const;
  int32_t SlotForNextInsert() const;
  // The number of the record read for editing; 8708 when there is none.
  int32_t EditedRecordNumber() const;
  // Fills the BLOB fields of a record image being stored, from the previous stored record when
  // there is one; answers whether BLOB values were written.
  bool StoreBlobValues(uint8_t* record, const uint8_t* previous);
  // The insert and delete steps under the record's lock.
  void InsertLocked(uint8_t* buffer, int32_t number, bool resync);
  void DeleteLocked(const uint8_t* buffer, int32_t number, bool resync);
  // The bitmaps and counts after this cursor stored or removed record r.
  void RecountAfterChange(int32_t recordNumber);
  void RecountAfterDelete(int32_t recordNumber);
  bool FUserRecordIds = false;
  // The record this cursor's last change stored or removed without resynchronising: its index
  // entry and the bitmaps were left as they were, so nothing led to it and loading it checks
  // nothing.
  int32_t FChangedRecord = 0;

  // ---- Own field definitions and computed fields ----
  TCursorOwnFields FOwnFields{*this};

  // ---- Records a definition change would leave out ----
  bool FRefuseRecordLoss = false;
};

}  // namespace sklad
