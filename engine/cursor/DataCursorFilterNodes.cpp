// A filter expression evaluated node by node into a records bitmap: the parts an index answers
// by index walks (TIndexFilter), the rest by testing records.
#include "DataCursor.h"
#include "DataCursorReading.h"
#include "FilterNodes.h"
#include "PooledBitmap.h"
#include "engine/expression/OperatorRuns.h"
#include "engine/storage/table/DataTable.h"

namespace sklad {

TIndexFilter TDataCursor::IndexFilter() const {
  return TIndexFilter(*FTable, FFields, FCollationOrder, *FLiveBitmap);
}

uint8_t TDataCursor::FilterOptimizationLevel(TOperator parent, TExpToken& node, bool countRule) {
  // Counting walks indexes: it runs inside the cursor's read bracket.
  if (countRule) return Reading([&] { return IndexFilter().OptimizationLevel(parent, node, true); });
  return IndexFilter().OptimizationLevel(parent, node, false);
}

void TDataCursor::EvaluateNode(TFilter& filter, TRecordsBitmap& bitmap, TExpToken& node, TOperator parent) {
  if (bitmap.Size() == 0) return;
  if (node.OptimizationLevel == 0) return EvaluateRecords(bitmap, filter, &node, parent);
  if (node.Kind == TNodeKind::UnaryOperator && node.Operator != TOperator::IsNull &&
      node.Operator != TOperator::IsNotNull) {
    TPooledBitmap operand(bitmap);
    EvaluateNode(filter, *operand, *node.First, node.Operator);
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
        EvaluateNode(filter, *result, operand, op);
        first = false;
        return true;
      }
      TPooledBitmap part(*result);
      if (op == TOperator::Or) part->SetAll();
      EvaluateNode(filter, *part, operand, op);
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
  if (!IndexFilter().Evaluate(filter.CostRule(), bitmap, node)) return EvaluateRecords(bitmap, filter, &node, parent);
  if (parent == TOperator::And) bitmap.AndWith(*candidates);
}

}  // namespace sklad
