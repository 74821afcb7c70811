// TCursorBlobs: the BLOB values one cursor holds open in memory. While a value is open, the
// record buffer holds a negative handle in place of its first block offset; reading, writing and
// truncating work on the value's bytes in memory, and posting a record writes the modified values
// to the table's BLOB file and puts their first block offsets back into the record. Field
// numbers are the table's own; results are engine error codes, 0 for success. The table, its
// field definitions and their values come from the cursor that owns the part.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/storage/blob/BlobBuffer.h"
#include "engine/storage/core/SystemList.h"
#include "engine/storage/data/FieldDefinition.h"

namespace sklad {

class TDataCursor;

class TCursorBlobs {
 public:
  static constexpr int kMaxOpen = 64;
  static constexpr uint8_t kRead = 1;
  static constexpr uint8_t kWrite = 2;

  explicit TCursorBlobs(const TDataCursor& cursor) : FCursor(cursor) {}

  // closeTag 0: a dataset stream's value; 1: opened by the engine. readAhead: the records are
  // being read in ascending order, so the BLOB file is read ahead.
  int Open(int fieldNo, uint8_t* record, int closeTag, uint8_t mode, bool readAhead);
  int Close(int fieldNo, uint8_t* record, int closeTag);
  // 0, or 8711 when fewer than wanted bytes remain (count says how many were copied).
  int Read(int fieldNo, const uint8_t* record, int32_t& count, int32_t wanted, uint8_t* dest, int32_t offset) const;
  int Write(int fieldNo, const uint8_t* record, int32_t count, const uint8_t* source, int32_t offset);
  int Truncate(int fieldNo, const uint8_t* record, int32_t newLength);
  int Size(int fieldNo, const uint8_t* record, int32_t& length) const;
  // The whole value of a record buffer's field, read through a buffer opened and closed on a copy
  // of the record; raises the access's error code.
  std::vector<uint8_t> ReadWhole(int fieldNo, const uint8_t* record, bool readAhead);

  // The open value of a handle, or of the handle the record's field holds; null when none.
  TBlobBuffer* Find(int32_t handle) const;
  TBlobBuffer* OpenValue(int fieldNo, const uint8_t* record) const;
  int Count() const { return FOpen.Count(); }
  // all: every open value; otherwise those opened by the engine (close tag 1).
  void Free(bool all);

  // The BLOB steps of posting a record, under the table's write lock: new identifiers for the
  // modified values, their chains written (or freed when empty), every open value's first block
  // offset back into the record, and the engine's buffers freed. Answers whether any value was
  // written.
  bool Post(uint8_t* record);
  // Frees the block chains of a stored record's BLOB values; answers whether any was freed.
  bool FreeStoredValues(const uint8_t* record) const;

 private:
  struct TOpenBlob {
    int32_t Handle = 0;
    std::unique_ptr<TBlobBuffer> Buffer;
  };
  const TFieldDefinition& Field(int fieldNo) const;
  int32_t Reference(const TFieldDefinition& field, const uint8_t* record) const;
  // Writes a first block offset or handle into the record and sets the null flag: a value when
  // the offset is positive or names an open value that is not empty.
  void StoreReference(const TFieldDefinition& field, uint8_t* record, int32_t reference) const;
  int Slot(int32_t handle) const;
  int32_t NewHandle();

  const TDataCursor& FCursor;
  TSystemList<TOpenBlob> FOpen;
  int32_t FLastHandle = 0;
};

}  // namespace sklad
