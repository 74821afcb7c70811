// The open BLOB values of a cursor: handles, the values in memory, and posting them with a record.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "CursorBlobs.h"

#include "DataCursor.h"
#include "engine/storage/blob/BlobChain.h"
#include "engine/storage/table/DataTable.h"
#include "engine/storage/core/EngineError.h"
#include "engine/storage/core/LittleEndian.h"

namespace sklad {
namespace {

// A BLOB field's bytes after its null-flag byte: the first block offset (or, while open, a
// handle), then the BLOB identifier.
constexpr int kReferenceAt = 1;
constexpr int kBlobIdAt = 5;
// The record number in a record buffer, after the state byte.
constexpr int kRecordNumberAt = 1;

constexpr int32_t kLargestValue = std::numeric_limits<int32_t>::max();

// Resizes a value, reporting a failed allocation as the engine's error.
void ResizeValue(TBlobBuffer& buffer, int64_t length) {
  try {
    buffer.Bytes.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    RaiseEngineError(err::OutOfMemory);
  }
  buffer.Modified = true;
}

}  // namespace

// ---- Handles ----

const TFieldDefinition& TCursorBlobs::Field(int fieldNo) const { return FCursor.TableField(fieldNo); }

int32_t TCursorBlobs::Reference(const TFieldDefinition& field, const uint8_t* record) const {
  uint8_t bytes[4];
  // Through the cursor's field access, which refuses a field reaching past the record.
  FCursor.GetTableField(field.Number(), record, bytes);
  return LoadLE<int32_t>(bytes);
}

void TCursorBlobs::StoreReference(const TFieldDefinition& field, uint8_t* record, int32_t reference) const {
  StoreLE(record + field.Offset() + kReferenceAt, reference);
  const TBlobBuffer* open = reference < 0 ? Find(reference) : nullptr;
  record[field.Offset()] = reference > 0 || (open != nullptr && !open->Bytes.empty()) ? 1 : 0;
}

int TCursorBlobs::Slot(int32_t handle) const {
  if (handle >= 0) return -1;
  for (int i = 0; i < FOpen.Count(); ++i) {
    if (FOpen[i].Handle == handle) return i;
  }
  return -1;
}

TBlobBuffer* TCursorBlobs::Find(int32_t handle) const {
  const int slot = Slot(handle);
  return slot < 0 ? nullptr : FOpen[slot].Buffer.get();
}

int32_t TCursorBlobs::NewHandle() {
  do {
    FLastHandle = FLastHandle == kLargestValue ? 1 : FLastHandle + 1;
  } while (Slot(-FLastHandle) >= 0);
  return -FLastHandle;
}

TBlobBuffer* TCursorBlobs::OpenValue(int fieldNo, const uint8_t* record) const {
  return Find(Reference(Field(fieldNo), record));
}

// ---- Opening and closing ----

int TCursorBlobs::Open(int fieldNo, uint8_t* record, int closeTag, uint8_t mode, bool readAhead) {
  const TFieldDefinition& field = Field(fieldNo);
  if (field.Type() != TFieldType::Blob) return err::InvalidBlobField;
  const int32_t reference = Reference(field, record);
  if (reference < 0) {
    TBlobBuffer* open = Find(reference);
    if (open == nullptr) return err::InvalidBlobOffset;
    if (open->Keep && closeTag != 0) open->Keep = false;
    return 0;
  }
  if (FOpen.Count() >= kMaxOpen) return err::TooManyBlobs;
  auto buffer = std::make_unique<TBlobBuffer>();
  buffer->FieldNumber = static_cast<uint16_t>(fieldNo);
  buffer->FirstBlock = static_cast<uint32_t>(reference);
  buffer->OpenMode = mode;
  buffer->Keep = closeTag == 0;
  buffer->BlobId = LoadLE<int32_t>(record + field.Offset() + kBlobIdAt);
  buffer->RecordNumber = LoadLE<int32_t>(record + kRecordNumberAt);
  if (reference != 0) {
    TDataTable& table = *FCursor.Table();
    if (!table.HasBlobFile()) RaiseEngineError(err::BlobBuffersCorrupt, FCursor.TableName());
    // A value that fails to load is not kept open.
    ReadBlobValue(table.Blob(), *buffer, readAhead);
  }
  const int32_t handle = NewHandle();
  FOpen.Add(TOpenBlob{handle, std::move(buffer)});
  StoreReference(field, record, handle);
  return 0;
}

int TCursorBlobs::Close(int fieldNo, uint8_t* record, int closeTag) {
  const TFieldDefinition& field = Field(fieldNo);
  if (field.Type() != TFieldType::Blob) return err::InvalidBlobField;
  const int32_t handle = Reference(field, record);
  const int slot = Slot(handle);
  if (slot < 0) return err::InvalidBlobHandle;
  const TBlobBuffer& buffer = *FOpen[slot].Buffer;
  if (buffer.Keep == (closeTag == 0)) {
    const int32_t firstBlock = static_cast<int32_t>(buffer.FirstBlock);
    FOpen.Delete(slot);
    StoreReference(field, record, firstBlock);
  } else {
    StoreReference(field, record, handle);
  }
  return 0;
}

void TCursorBlobs::Free(bool all) {
  for (int i = FOpen.Count() - 1; i >= 0; --i) {
    if (all || !FOpen[i].Buffer->Keep) FOpen.Delete(i);
  }
}

// ---- Reading and changing an open value ----

int TCursorBlobs::Read(int fieldNo, const uint8_t* record, int32_t& count, int32_t wanted, uint8_t* dest,
                       int32_t offset) const {
  count = 0;
  if (Field(fieldNo).Type() != TFieldType::Blob) return err::InvalidBlobField;
  const TBlobBuffer* open = OpenValue(fieldNo, record);
  if (open == nullptr) return err::InvalidBlobHandle;
  if (offset < 0 || wanted < 0) return err::InvalidBlobOffset;
  const int64_t length = static_cast<int64_t>(open->Bytes.size());
  const int64_t available = std::max<int64_t>(length - offset, 0);
  count = static_cast<int32_t>(std::min<int64_t>(wanted, available));
  if (count > 0) std::memcpy(dest, open->Bytes.data() + offset, static_cast<size_t>(count));
  return count == wanted ? 0 : err::EndOfBlob;
}

int TCursorBlobs::Write(int fieldNo, const uint8_t* record, int32_t count, const uint8_t* source, int32_t offset) {
  if (Field(fieldNo).Type() != TFieldType::Blob) return err::InvalidBlobField;
  TBlobBuffer* open = OpenValue(fieldNo, record);
  if (open == nullptr) return err::InvalidBlobHandle;
  const int64_t end = int64_t{offset} + count;
  if (offset < 0 || count < 0 || end > kLargestValue) return err::InvalidBlobOffset;
  if (end > static_cast<int64_t>(open->Bytes.size())) ResizeValue(*open, end);
  if (count > 0) std::memcpy(open->Bytes.data() + offset, source, static_cast<size_t>(count));
  open->Modified = true;
  return 0;
}

int TCursorBlobs::Truncate(int fieldNo, const uint8_t* record, int32_t newLength) {
  if (Field(fieldNo).Type() != TFieldType::Blob) return err::InvalidBlobField;
  TBlobBuffer* open = OpenValue(fieldNo, record);
  if (open == nullptr) return err::InvalidBlobHandle;
  if (newLength < 0) return err::InvalidBlobOffset;
  ResizeValue(*open, newLength);
  if (newLength == 0) open->Bytes.shrink_to_fit();
  return 0;
}

int TCursorBlobs::Size(int fieldNo, const uint8_t* record, int32_t& length) const {
  length = 0;
  if (Field(fieldNo).Type() != TFieldType::Blob) return err::InvalidBlobField;
  const TBlobBuffer* open = OpenValue(fieldNo, record);
  if (open == nullptr) return err::InvalidBlobHandle;
  length = static_cast<int32_t>(open->Bytes.size());
  return 0;
}

// ---- Posting ----

bool TCursorBlobs::Post(uint8_t* record) {
  // Only the values this record holds are posted with it: a value another record buffer holds
  // open (a stream the caller has not closed yet) stays open, and its reference stays out of
  // this record.
  std::vector<TBlobBuffer*> held;
  for (const TOpenBlob& open : FOpen) {
    if (Reference(Field(open.Buffer->FieldNumber), record) == open.Handle) held.push_back(open.Buffer.get());
  }
  // Modified values get new identifiers: a reader holding the old record sees the change.
  TDataTable& table = *FCursor.Table();
  int32_t owner = 0;
  bool anyModified = false;
  for (TBlobBuffer* buffer : held) {
    if (!buffer->Modified) continue;
    // Every value written belongs to the one record being posted.
    if (anyModified && buffer->RecordNumber != owner) RaiseEngineError(err::BlobBuffersCorrupt, FCursor.TableName());
    owner = buffer->RecordNumber;
    anyModified = true;
    buffer->BlobId = table.Data().NextBlobId();
    StoreLE(record + Field(buffer->FieldNumber).Offset() + kBlobIdAt, buffer->BlobId);
  }
  for (TBlobBuffer* buffer : held) {
    if (!buffer->Modified) continue;
    WriteBlobValue(table.Blob(), *buffer);
    buffer->Modified = false;
  }
  for (TBlobBuffer* buffer : held) {
    StoreReference(Field(buffer->FieldNumber), record, static_cast<int32_t>(buffer->FirstBlock));
  }
  Free(false);
  return anyModified;
}

bool TCursorBlobs::FreeStoredValues(const uint8_t* record) const {
  bool freed = false;
  for (int n = 1; n <= FCursor.TableFieldCount(); ++n) {
    const TFieldDefinition& field = Field(n);
    if (field.Type() != TFieldType::Blob || record[field.Offset()] == 0) continue;
    const int32_t firstBlock = LoadLE<int32_t>(record + field.Offset() + kReferenceAt);
    if (firstBlock <= 0) continue;
    FreeBlobChain(FCursor.Table()->Blob(), static_cast<uint32_t>(firstBlock),
                  LoadLE<int32_t>(record + field.Offset() + kBlobIdAt), LoadLE<int32_t>(record + kRecordNumberAt),
                  false);
    freed = true;
  }
  return freed;
}

std::vector<uint8_t> TCursorBlobs::ReadWhole(int fieldNo, const uint8_t* record, bool readAhead) {
  const auto check = [&](int code) {
    if (code != 0) RaiseEngineError(static_cast<uint16_t>(code), FCursor.TableName());
  };
  // The table's fields are enough.
  std::vector<uint8_t> image(record, record + FCursor.Table()->Data().RecordSize());
  check(Open(fieldNo, image.data(), 1, kRead, readAhead));
  std::vector<uint8_t> bytes;
  try {
    int32_t length = 0;
    check(Size(fieldNo, image.data(), length));
    bytes.resize(static_cast<size_t>(length));
    int32_t read = 0;
    if (length > 0) check(Read(fieldNo, image.data(), read, length, bytes.data(), 0));
    bytes.resize(static_cast<size_t>(read));
  } catch (...) {
    Close(fieldNo, image.data(), 1);
    throw;
  }
  check(Close(fieldNo, image.data(), 1));
  return bytes;
}

}  // namespace sklad
