// The fields a cursor shows: its own definitions laid out over the table's record, the mapping of
// their numbers onto the table's, and the computed values.
#include <algorithm>
#include <string>

#include "CursorOwnFields.h"

#include "DataCursor.h"
#include "TableDefinitionCheck.h"
#include "engine/expression/ExpressionEvaluator.h"
#include "engine/expression/ExpressionPreparation.h"
#include "engine/storage/table/DataSession.h"
#include "engine/storage/table/DataTable.h"
#include "engine/storage/table/DataDirectory.h"
#include "engine/storage/core/EngineError.h"
#include "engine/storage/language/LanguageSettings.h"

namespace sklad {

// ---- The definitions ----

int TCursorOwnFields::Install(const std::vector<TOwnField>& fields, int storedRecordSize) {
  TSystemList<TFieldDefinition> definitions;
  std::vector<int> sources;
  std::vector<TExpTree> expressions;
  int recordSize = storedRecordSize;
  for (size_t i = 0; i < fields.size(); ++i) {
    const TOwnField& own = fields[i];
    TFieldDefinition definition = own.Definition;
    definition.SetNumber(static_cast<uint16_t>(i + 1));
    if (own.Expression != nullptr) {
      definition.SetNoStorage(true);
      definition.DeriveStoredSize();
      definition.SetOffset(static_cast<uint16_t>(recordSize));
      recordSize += definition.StoredSize() + 1;
      expressions.push_back(CopyTree(*own.Expression));
      sources.push_back(0);
    } else {
      // A stored field keeps the table's layout: its value is read where the record holds it.
      const TFieldDefinition& stored = FCursor.TableField(own.SourceField);
      const std::string name = definition.Name();
      definition = stored;
      definition.SetName(name);
      definition.SetNumber(static_cast<uint16_t>(i + 1));
      expressions.emplace_back();
      sources.push_back(own.SourceField);
    }
    definitions.Add(definition);
  }
  const TDataFile& data = FCursor.Table()->Data();
  ValidateFieldDefinitions(definitions, {.TableName = FCursor.TableName(),
                                         .Language = data.Language(),
                                         .Sort = data.Sort(),
                                         .ResultTable = true,
                                         .AssignOffsets = false});
  FFields = std::move(definitions);
  FSources = std::move(sources);
  FExpressions = std::move(expressions);
  FInstalled = true;
  FHasComputed = std::ranges::any_of(FExpressions, [](const TExpTree& e) { return e != nullptr; });
  return recordSize;
}

void TCursorOwnFields::Clear() {
  FFields.Clear();
  FSources.clear();
  FExpressions.clear();
  FInstalled = false;
  FHasComputed = false;
}

std::vector<TOwnField> TCursorOwnFields::List() const {
  std::vector<TOwnField> fields;
  for (int i = 0; i < FFields.Count(); ++i)
    fields.push_back({FFields[i], FSources[static_cast<size_t>(i)], FExpressions[static_cast<size_t>(i)].get()});
  return fields;
}

// ---- The shown fields ----

const TFieldDefinition& TCursorOwnFields::OwnDefinition(int fieldNo) const {
  if (fieldNo < 1 || fieldNo > FFields.Count()) {
    RaiseEngineError(err::InvalidField, FCursor.TableName(), {}, std::to_string(fieldNo));
  }
  return FFields[fieldNo - 1];
}

int TCursorOwnFields::Count() const { return FInstalled ? FFields.Count() : FCursor.TableFieldCount(); }

const TFieldDefinition& TCursorOwnFields::Definition(int fieldNo) const {
  return FInstalled ? OwnDefinition(fieldNo) : FCursor.TableField(fieldNo);
}

int TCursorOwnFields::TableFieldNumber(int fieldNo) const {
  if (!FInstalled) return fieldNo;
  OwnDefinition(fieldNo);
  return FSources[static_cast<size_t>(fieldNo - 1)];
}

bool TCursorOwnFields::Get(int fieldNo, const uint8_t* record, uint8_t* dest) const {
  if (!FInstalled) return FCursor.GetTableField(fieldNo, record, dest);
  if (const int source = TableFieldNumber(fieldNo); source != 0) return FCursor.GetTableField(source, record, dest);
  const TFieldDefinition& field = FFields[fieldNo - 1];
  if (dest != nullptr) std::copy_n(record + field.Offset() + 1, field.StoredSize(), dest);
  return record[field.Offset()] == 0;
}

void TCursorOwnFields::Put(int fieldNo, uint8_t* record, const uint8_t* value, bool allowComputed) {
  const int source = TableFieldNumber(fieldNo);
  if (source == 0) {
    if (allowComputed && FInstalled) PutComputed(FFields[fieldNo - 1], record, value);
    return;
  }
  FCursor.PutTableField(source, record, value);
  if (FHasComputed) Compute(record);
}

void TCursorOwnFields::PutComputed(const TFieldDefinition& field, uint8_t* record, const uint8_t* value) {
  uint8_t* at = record + field.Offset();
  std::fill_n(at + 1, field.StoredSize(), 0);
  at[0] = value == nullptr ? 0 : 1;
  if (value == nullptr) return;
  if (field.Type() == TFieldType::String) {
    // Strings end at their first zero byte and keep their terminating zero.
    const auto* end = std::find(value, value + field.StoredSize() - 1, 0);
    std::copy(value, end, at + 1);
    at[0] = end == value ? 0 : 1;
  } else {
    std::copy_n(value, field.StoredSize(), at + 1);
  }
}

// ---- Computed values ----

void TCursorOwnFields::Compute(uint8_t* record) {
  if (!FHasComputed || FComputing) return;
  FComputing = true;
  try {
    const TDataSession& session = FCursor.Directory().Session();
    TLocaleScope locale(session.LanguageId, session.SortId);
    const TDataFile& data = FCursor.Table()->Data();
    const TEvaluationContext context{data.Language(), data.Sort(), &FCursor.Columns()};
    for (size_t i = 0; i < FExpressions.size(); ++i) {
      if (!FExpressions[i]) continue;
      TExpTree value = Evaluate(*FExpressions[i], record, context);
      const TFieldDefinition& field = FFields[static_cast<int>(i)];
      value->Reserve(field.StoredSize());
      PutComputed(field, record, value->IsNull ? nullptr : value->Value.data());
    }
  } catch (...) {
    FComputing = false;
    throw;
  }
  FComputing = false;
}

}  // namespace sklad
