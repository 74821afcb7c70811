// The cursor's face over the fields it shows (TCursorOwnFields, CursorOwnFields.h): installing its
// own definitions with a record buffer of their size, and BLOB access by shown field numbers.
#include "DataCursor.h"
#include "DataCursorReading.h"
#include "engine/storage/core/EngineError.h"

namespace sklad {

void TDataCursor::SetOwnFieldDefinitions(const std::vector<TOwnField>& fields) {
  if (!FActive) RaiseEngineError(err::TableInUse, FTableName);
  FRecordSize = FOwnFields.Install(fields, FStoredRecordSize);
  FCurrentRecord.assign(static_cast<size_t>(FRecordSize), 0);
  Reading([&] {
    LoadCurrentRecord(1);
    return 0;
  });
}

// ---- BLOB values of the shown fields ----

int TDataCursor::OpenBlob(int fieldNo, uint8_t* record, int closeTag, uint8_t mode) {
  return OpenTableBlob(TableFieldNumber(fieldNo), record, closeTag, mode);
}

int TDataCursor::ReadBlob(int fieldNo, const uint8_t* record, int32_t& count, int32_t wanted, uint8_t* dest,
                          int32_t offset) {
  return ReadTableBlob(TableFieldNumber(fieldNo), record, count, wanted, dest, offset);
}

int TDataCursor::WriteBlob(int fieldNo, const uint8_t* record, int32_t count, const uint8_t* source, int32_t offset) {
  return WriteTableBlob(TableFieldNumber(fieldNo), record, count, source, offset);
}

int TDataCursor::TruncateBlob(int fieldNo, const uint8_t* record, int32_t newLength) {
  return TruncateTableBlob(TableFieldNumber(fieldNo), record, newLength);
}

int TDataCursor::GetBlobSize(int fieldNo, const uint8_t* record, int32_t& length) {
  return GetTableBlobSize(TableFieldNumber(fieldNo), record, length);
}

int TDataCursor::CloseBlob(int fieldNo, uint8_t* record, int closeTag) {
  return CloseTableBlob(TableFieldNumber(fieldNo), record, closeTag);
}

}  // namespace sklad
