// A cursor's filter list, and filters evaluated node by node into their bitmaps: the parts an
// index answers by index walks, the rest by testing records.
#include "CursorFilters.h"

#include <algorithm>

#include "DataCursor.h"
#include "FilterNodes.h"
#include "FlagScope.h"
#include "PooledBitmap.h"
#include "engine/expression/ExpressionEvaluator.h"
#include "engine/expression/OperatorRuns.h"
#include "engine/storage/core/EngineError.h"
#include "engine/storage/language/LanguageSettings.h"
#include "engine/storage/table/DataDirectory.h"
#include "engine/storage/table/DataSession.h"
#include "engine/storage/table/DataTable.h"

namespace sklad {
namespace {

// The read-ahead for testing the records of a bitmap in ascending order: a miss at `number` reads
// up to the last record the bitmap still wants within one read-ahead run, so that records close
// together come with one read and a lone record with a read of its own.
TReadAhead GuidedReadAhead(const TRecordCache& records, const TRecordsBitmap& bitmap, int32_t number) {
  if (records.Cached(number) != nullptr) return {};
  const int32_t window = records.ReadAheadLimit();
  int32_t last = number, next = number, ordinal = 0;
  while (bitmap.NextSetBits(next, 1, ordinal) && next - number < window) last = next;
  return {true, last - number + 1, TReadDirection::Forward};
}

}  // namespace

// ---- The list ----

void TCursorFilters::CheckRoom() const {
  if (FList.Count() >= kMaxFilters) RaiseEngineError(err::TooManyFilters, FCursor.TableName());
}

TFilter* TCursorFilters::Insert(std::unique_ptr<TFilter> filter) {
  TFilter* added = filter.get();
  int place = FList.Count();
  if (!added->AfterExpressions()) {
    const auto first = std::ranges::find_if(FList, [](const auto& f) { return f->AfterExpressions(); });
    place = static_cast<int>(first - FList.begin());
  }
  FList.Insert(place, std::move(filter));
  return added;
}

int TCursorFilters::Find(const TFilter* filter) const {
  for (int i = 0; i < FList.Count(); ++i) {
    if (FList[i].get() == filter) return i;
  }
  return -1;
}

bool TCursorFilters::NarrowByOthers(TFilter& filter) const {
  bool narrowed = false;
  for (int i = 0; i < FList.Count() && (!filter.AfterExpressions() || FList[i].get() != &filter); ++i) {
    TFilter& other = *FList[i];
    if (&other == &filter || !other.Active()) continue;
    if (filter.AfterExpressions()) {
      // A callback activated on its own sees only the records the filters before it let through.
      filter.Bitmap().AndWith(other.Bitmap());
      narrowed = true;
    } else if (!other.Narrowed()) {
      // An expression is tested only on the records every exact filter lets through (a word
      // search on a live result tests the result's records, not the whole table).
      filter.Bitmap().AndWith(other.Bitmap());
      narrowed = true;
    }
  }
  return narrowed;
}

// ---- Evaluation ----

void TCursorFilters::Evaluate(TFilter& filter, const TIndexFilter& indexes) {
  if (filter.IsCallback()) {
    EvaluateRecords(filter.Bitmap(), filter, nullptr, TOperator::And);
  } else {
    EvaluateNode(filter, indexes, filter.Bitmap(), *filter.Expression(), TOperator::And);
  }
}

void TCursorFilters::EvaluateNode(TFilter& filter, const TIndexFilter& indexes, TRecordsBitmap& bitmap,
                                  TExpToken& node, TOperator parent) {
  if (bitmap.Size() == 0) return;
  if (node.OptimizationLevel == 0) return EvaluateRecords(bitmap, filter, &node, parent);
  if (node.Kind == TNodeKind::UnaryOperator && node.Operator != TOperator::IsNull &&
      node.Operator != TOperator::IsNotNull) {
    TPooledBitmap operand(bitmap);
    EvaluateNode(filter, indexes, *operand, *node.First, node.Operator);
    bitmap.Assign(*operand);
    if (node.Operator == TOperator::Not) bitmap.Invert();
    return;
  }
  if (node.Kind == TNodeKind::BinaryOperator && (node.Operator == TOperator::And || node.Operator == TOperator::Or)) {
    // A run of ANDs (or ORs) in a loop over its operands, left to right. An AND's second operand
    // is tested only on the records its first one let through; an OR's second operand is tested
    // on all. A part of an AND run that no index serves is tested record by record as a whole.
    const TOperator op = node.Operator;
    const auto inRun = [&](const TExpToken& part) {
      return ContinuesRun(RunKindOf(node), &part) && part.OptimizationLevel != 0;
    };
    TPooledBitmap result(bitmap);
    bool first = true;
    EachRunOperand(node, inRun, [&](TExpToken& operand) {
      if (first) {
        EvaluateNode(filter, indexes, *result, operand, op);
        first = false;
        return true;
      }
      TPooledBitmap part(*result);
      if (op == TOperator::Or) part->SetAll();
      EvaluateNode(filter, indexes, *part, operand, op);
      op == TOperator::And ? part->AndWith(*result) : part->OrWith(*result);
      result->Assign(*part);
      return true;
    });
    bitmap.Assign(*result);
    return;
  }
  // Under an AND only the incoming candidates count, as for record tests, so that a sibling
  // tested record by record reads no record this part could not have passed.
  TPooledBitmap candidates(bitmap);
  if (!indexes.Evaluate(filter.CostRule(), bitmap, node)) return EvaluateRecords(bitmap, filter, &node, parent);
  if (parent == TOperator::And) bitmap.AndWith(*candidates);
}

void TCursorFilters::EvaluateRecords(TRecordsBitmap& bitmap, const TFilter& filter, const TExpToken* node,
                                  TOperator parent) {
  TRecordCache& records = FCursor.Table()->Data().Records();
  const TFlagScope scanning(FScanningRecords);
  auto passes = [&](const TRecord& record) {
    ++FRecordsRead;
    if (node == nullptr) return filter.Passes(record.Bytes(), record.Number());
    return ExpressionHolds(*node, record.Bytes());
  };
  if (parent == TOperator::And) {
    int32_t number = 0, ordinal = 0;
    while (bitmap.NextSetBits(number, 1, ordinal)) {
      const TPinned<TRecord> record = records.GetRecord(number, GuidedReadAhead(records, bitmap, number));
      if (!passes(*record)) bitmap.ClearBit(number);
    }
    return;
  }
  // Every record is tested: a miss reads the run of records that follow it.
  const TReadAhead forward{true, 0, TReadDirection::Forward};
  bitmap.SetAll();
  for (int32_t number = 1; number <= bitmap.Size(); ++number) {
    const TPinned<TRecord> record = records.GetRecord(number, forward);
    // Deleted slots keep their bit: the live bitmap removes them.
    if (record->State() == 0 && !passes(*record)) bitmap.ClearBit(number);
  }
}

bool TCursorFilters::ExpressionHolds(const TExpToken& expression, const uint8_t* record) const {
  const TDataSession& session = FCursor.Directory().Session();
  TLocaleScope locale(session.LanguageId, session.SortId);
  TDataTable& table = *FCursor.Table();
  const TEvaluationContext context{table.Data().Language(), table.Data().Sort(), &FCursor.Columns()};
  return ConditionHolds(expression, record, context);
}

}  // namespace sklad
