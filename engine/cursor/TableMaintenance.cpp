// The table maintenance that needs no record walk: creating, deleting, renaming, emptying and
// sorting the table a cursor names, and reading its header without opening it.
#include "TableMaintenance.h"

#include "DataCursor.h"
#include "DataCursorWriting.h"
#include "TableDefinitionCheck.h"
#include "engine/storage/core/EngineError.h"
#include "engine/storage/table/DataDirectory.h"
#include "engine/storage/table/DataSession.h"

namespace sklad {

TDataTable& TTableMaintenance::Table() const { return *FCursor.Table(); }

void TTableMaintenance::CheckDefinable() const {
  if (!FCursor.Active() || !Table().Exclusive()) RaiseEngineError(err::MustBeExclusive, FCursor.TableName());
  if (FCursor.ReadOnly()) RaiseEngineError(err::AccessDenied, FCursor.TableName());
}

void TTableMaintenance::CreateTable(TTableDefinition definition, bool overwrite) {
  FCursor.CheckClosed();
  const std::string& name = FCursor.TableName();
  const bool inMemory = FCursor.InMemory();
  TDataDirectory& directory = FCursor.Directory();
  ValidateTableDefinition(definition, {.TableName = name});
  if (directory.TableExists(name, inMemory)) {
    if (!overwrite) RaiseEngineError(err::TableExists, name);
    // No file of the old table may outlive it (a BLOB file the new table would not have).
    directory.DeleteTable(name, inMemory);
  }
  TDataTable* table = nullptr;
  try {
    table = directory.CreateTable(name, inMemory, definition);
  } catch (...) {
    // The files made before the failure go with it; the data file is always made first.
    try {
      if (directory.TableExists(name, inMemory)) directory.DeleteTable(name, inMemory);
    } catch (const ESkladEngineError&) {
      // The creation's own failure is the one to report.
    }
    throw;
  }
  directory.CloseTable(table);
}

void TTableMaintenance::DeleteTable() {
  FCursor.CheckClosed();
  FCursor.Directory().DeleteTable(FCursor.TableName(), FCursor.InMemory());
}

void TTableMaintenance::RenameTable(std::string_view newName) {
  FCursor.CheckClosed();
  FCursor.Directory().RenameTable(FCursor.TableName(), newName, FCursor.InMemory());
}

TDataFileHeader TTableMaintenance::ReadTableHeader(const TDataCursor& cursor) {
  cursor.CheckClosed();
  TDataFile data(cursor.Directory().FilePath(cursor.TableName(), cursor.InMemory(), ".DAT"), cursor.InMemory());
  data.Open();
  TDataFileHeader header = data.Header();
  data.Close();
  return header;
}

void TTableMaintenance::EmptyTable() {
  CheckDefinable();
  FCursor.Writing([&] {
    FCursor.FreeBlobBuffers(true);
    Table().Empty();
    FCursor.CommitChange(true, Table().HasBlobFile(), true);
  });
  FCursor.Recount();
  FCursor.First();
}

// A table without indexes (a materialised query result) is sorted in place by the record sort,
// and its record-state index made anew for the new numbers.
int32_t TTableMaintenance::SortTable(TSortRequest request) {
  CheckDefinable();
  const TIndexFile& file = Table().Index();
  if (!file.NoPrimaryKey() || file.SecondaryCount() > 0) return file.RecordCount();
  request.RunDirectory = Table().Session().TemporaryDirectory();
  FCursor.Writing([&] {
    // The sort renumbers the records: the record-state index must describe the new numbers.
    SortRecords(Table().Data(), request);
    RebuildRecordStates();
    FCursor.CommitChange(true, false, true);
  });
  FCursor.RestartAfterDefinitionChange(FCursor.IndexNumber());
  return file.RecordCount();
}

}  // namespace sklad
