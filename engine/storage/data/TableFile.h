// TTableFile<THeader>: what the data, index and BLOB files of a table share — the table that owns
// them, and the header at the start of the file: reading its stored bytes, noticing another
// user's change by the change counter, and writing it back with a new counter. THeader keeps the
// header's bytes (Bytes, kSize) with ChangeCounter and the Modified flag. Index and BLOB files
// of an encrypted table store their header scrambled; the data file's header is never scrambled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "DataFileOwner.h"
#include "Scrambler.h"
#include "engine/storage/file/FileHandler.h"

namespace sklad {

template <typename THeader>
class TTableFile : public TFileHandler {
 public:
  // Takes the header on disk as ours, unmodified.
  void ReadHeader() {
    ReadStoredHeader(FHeader);
    FHeader.SetModified(false);
  }
  // Compares the change counter on disk with ours; when they differ takes the header on disk.
  bool HeaderChanged() {
    THeader onDisk;
    ReadStoredHeader(onDisk);
    if (onDisk.ChangeCounter() == FHeader.ChangeCounter()) return false;
    FHeader = onDisk;
    FHeader.SetModified(false);
    return true;
  }
  // Writes the header when forced or modified, with a new change counter.
  void WriteHeader(bool force, bool flush = false) {
    if (!force && !FHeader.Modified()) return;
    FHeader.SetChangeCounter(FHeader.ChangeCounter() + 1);
    StampHeader();
    THeader stored = FHeader;
    ScrambleStored(stored.Bytes(), THeader::kSize);
    WriteAt(0, stored.Bytes(), THeader::kSize);
    if (FlushWanted(flush)) Flush();
    FOwner->MarkWrittenTo();
    FHeader.SetModified(false);
  }
  // A new change counter and the modified flag, without writing (inside transactions).
  void MarkHeaderChanged() {
    FHeader.SetChangeCounter(FHeader.ChangeCounter() + 1);
    FHeader.SetModified(true);
    FOwner->MarkWrittenTo();
  }
  // The in-memory header has changes to write.
  void MarkHeaderModified() { FHeader.SetModified(true); }
  // The in-memory header as it stands.
  const THeader& Header() const { return FHeader; }
  TDataFileOwner& Owner() { return *FOwner; }

 protected:
  // Without an owner the file behaves as one of a table open exclusively with a primary key.
  TTableFile(std::string fileName, bool inMemory, TDataFileOwner* owner)
      : TFileHandler(std::move(fileName), inMemory), FOwner(owner ? owner : &FStandaloneOwner) {}

  // The contents of an encrypted table's index or BLOB file, header included, are stored
  // scrambled.
  void SetScrambled(bool scrambled) { FScrambled = scrambled; }
  // Scrambles or unscrambles stored bytes of such a file; nothing for the others.
  void ScrambleStored(uint8_t* bytes, size_t count) const {
    if (FScrambled) Scramble(bytes, count, kRecordScrambleSeed);
  }
  bool FlushWanted(bool flush) const { return flush || FOwner->ForceBufferFlush(); }

  THeader FHeader;
  TDataFileOwner* FOwner;

 private:
  // What a header write sets besides the change counter.
  virtual void StampHeader() {}

  void ReadStoredHeader(THeader& header) {
    ReadAt(0, header.Bytes(), THeader::kSize);
    ScrambleStored(header.Bytes(), THeader::kSize);
  }

  TStandaloneDataFileOwner FStandaloneOwner;
  bool FScrambled = false;
};

}  // namespace sklad
