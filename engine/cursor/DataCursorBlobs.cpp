// The cursor's BLOB access over the table's field numbers: the open values are the BLOB part's;
// the cursor adds its read bracket where a value is loaded from the table.
#include "DataCursor.h"
#include "DataCursorReading.h"
#include "engine/storage/core/EngineError.h"

namespace sklad {

int TDataCursor::OpenTableBlob(int fieldNo, uint8_t* record, int closeTag, uint8_t mode) {
  if (TableField(fieldNo).Type() != TFieldType::Blob) return err::InvalidBlobField;
  return Reading([&] { return FBlobs.Open(fieldNo, record, closeTag, mode, FFilters.ScanningRecords()); });
}

int TDataCursor::CloseTableBlob(int fieldNo, uint8_t* record, int closeTag) {
  return FBlobs.Close(fieldNo, record, closeTag);
}

int TDataCursor::ReadTableBlob(int fieldNo, const uint8_t* record, int32_t& count, int32_t wanted, uint8_t* dest,
                               int32_t offset) {
  return FBlobs.Read(fieldNo, record, count, wanted, dest, offset);
}

int TDataCursor::WriteTableBlob(int fieldNo, const uint8_t* record, int32_t count, const uint8_t* source,
                                int32_t offset) {
  return FBlobs.Write(fieldNo, record, count, source, offset);
}

int TDataCursor::TruncateTableBlob(int fieldNo, const uint8_t* record, int32_t newLength) {
  return FBlobs.Truncate(fieldNo, record, newLength);
}

int TDataCursor::GetTableBlobSize(int fieldNo, const uint8_t* record, int32_t& length) {
  return FBlobs.Size(fieldNo, record, length);
}

std::vector<uint8_t> TDataCursor::ReadWholeTableBlob(int fieldNo, const uint8_t* record) {
  // One read bracket for the whole value: the table's locks and change counters once per value.
  return Reading([&] { return FBlobs.ReadWhole(fieldNo, record, FFilters.ScanningRecords()); });
}

void TDataCursor::EmptyAllBlobs(uint8_t* record) {
  for (int n = 1; n <= FFields.Count(); ++n) {
    if (TableField(n).Type() != TFieldType::Blob) continue;
    int code = OpenTableBlob(n, record, 1, kBlobWrite);
    if (code == 0) code = TruncateTableBlob(n, record, 0);
    if (code != 0) RaiseEngineError(static_cast<uint16_t>(code), FTableName, TableField(n).Name());
  }
}

}  // namespace sklad
