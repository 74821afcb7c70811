// Filter expression parts answered by walking an index. Which parts an index serves, and for
// those the key interval of a comparison, IN and BETWEEN as bitmaps. Strict bounds are taken as
// the complement of the inclusive interval on the other side, so no key is stepped across the
// null flag or past the highest or lowest value.
#include "IndexFilter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "FilterNodes.h"
#include "PooledBitmap.h"
#include "engine/expression/OperatorRuns.h"
#include "engine/expression/ValueAccess.h"
#include "engine/expression/ValueClasses.h"
#include "engine/storage/data/FieldEncoding.h"
#include "engine/storage/language/LanguageMaps.h"
#include "engine/storage/table/DataTable.h"

namespace sklad {

// ---- Which parts an index serves ----

int TIndexFilter::IndexForField(int fieldNo, bool caseInsensitive, bool anyCase) const {
  if (fieldNo < 1 || fieldNo > FFields.Count()) return -1;
  const TIndexFile& index = FTable.Index();
  const bool isString = FFields[fieldNo - 1].Type() == TFieldType::String;
  for (int slot = index.NoPrimaryKey() ? 1 : 0; slot <= index.SecondaryCount(); ++slot) {
    const TIndexDefinition definition = index.Definition(slot);
    if (definition.FieldCount() == 0 || definition.FieldNumber(0) != fieldNo) continue;
    if (anyCase || !isString || definition.CaseInsensitive() == caseInsensitive) return slot;
  }
  return -1;
}

bool TIndexFilter::FewEnoughMatches(const TExpToken& node) const {
  TPooledBitmap matches;
  matches->SetSize(std::max(FTable.Data().RecordCount(), 0));
  // A constant no key stands for leaves the answer to record tests: nothing to count then.
  if (matches->Size() == 0 || !Evaluate(false, *matches, node)) return true;
  if (FLive.Size() == matches->Size()) matches->AndWith(FLive);
  return matches->Count() <= static_cast<int32_t>(0.9 * FTable.Data().RecordCount());
}

uint8_t TIndexFilter::OptimizationLevel(TOperator parent, TExpToken& node, bool countRule) const {
  uint8_t level = 0;
  const auto indexed = [&](TFilterSubject subject, bool caseInsensitive, bool anyCase) -> uint8_t {
    if (subject.FieldNumber == 0) return 0;
    const int slot = IndexForField(subject.FieldNumber, caseInsensitive || subject.Upper, anyCase);
    if (slot < 0) return 0;
    // The planner's rule: below the root, a part that matches nearly every record is cheaper
    // to test record by record than to walk.
    return countRule && parent != TOperator::None && !FewEnoughMatches(node) ? 0 : 2;
  };
  switch (node.Kind) {
    case TNodeKind::UnaryOperator:
      if (node.Operator == TOperator::IsNull || node.Operator == TOperator::IsNotNull) {
        if (node.First != nullptr && node.First->Kind == TNodeKind::Column) {
          level = indexed({node.First->FieldNumber, false}, false, true);
        }
      } else if (node.First != nullptr) {
        level = OptimizationLevel(node.Operator, *node.First, countRule);
      }
      break;
    case TNodeKind::BinaryOperator:
      if (node.IsComparison()) {
        if (IsConstant(node.Second)) level = indexed(ComparisonSubject(node), false, false);
      } else if ((node.Operator == TOperator::And || node.Operator == TOperator::Or) && node.First && node.Second) {
        // A run of ANDs or ORs in a loop, each operator once both its sides have their levels.
        TWalkStack<uint8_t> levels;
        WalkRun(
            node,
            [&](TExpToken* operand, TExpToken& parent) {
              levels.Push(operand ? OptimizationLevel(parent.Operator, *operand, countRule) : 0);
            },
            [&](TExpToken& joined) {
              const uint8_t right = levels.Pop();
              const uint8_t left = levels.Pop();
              uint8_t joinedLevel = left == 2 && right == 2 ? 2 : 0;
              if (joined.Operator == TOperator::And) {
                if (joinedLevel == 0 && (left != 0 || right != 0)) joinedLevel = 1;
                // The operand an index answers goes first, so the other one tests only its records.
                if (right > left) std::swap(joined.First, joined.Second);
              }
              joined.OptimizationLevel = joinedLevel;
              levels.Push(joinedLevel);
            });
        level = levels.Pop();
      }
      break;
    case TNodeKind::CollatedComparison:
      if (IsConstant(node.Second)) level = indexed(ComparisonSubject(node), node.CaseInsensitive, false);
      break;
    case TNodeKind::Predicate:
      if (IsListPredicate(node.Operator) && node.Second != nullptr) {
        bool constants = true;
        for (const TExpToken* item = node.Second; item != nullptr; item = item->Next) constants &= IsConstant(item);
        if (constants) level = indexed(SubjectOf(node.First), false, false);
      }
      break;
    default:
      break;
  }
  node.OptimizationLevel = level;
  return level;
}

// ---- The records of an indexed part ----

TIndexFilter::TKeyFit TIndexFilter::ConstantKey(const TWalk& walk, int fieldNo, const TExpToken* constant,
                                                bool upperSubject, uint8_t* key) const {
  const TFieldDefinition& field = FFields[fieldNo - 1];
  // The auto-increment value lives in the record's header, and is never null.
  if (field.IsAutoIncrement()) return TKeyFit::Unknown;
  std::vector<uint8_t> record(static_cast<size_t>(FTable.Data().RecordSize()), 0);
  if (constant != nullptr) {
    uint8_t* at = record.data() + field.Offset();
    at[0] = 1;
    if (field.Type() == TFieldType::String) {
      if (TypeOf(*constant) != TFieldType::String) return TKeyFit::Unknown;
      const std::string_view text = ReadText(*constant);
      // A stored value never ends in a space and never exceeds the field.
      if (text.size() > static_cast<size_t>(field.StoredSize() - 1)) return TKeyFit::NeverEqual;
      if (!text.empty() && text.back() == ' ') return TKeyFit::Unknown;
      if (upperSubject) {
        // UPPER(column) equals only text that is its own upper case; the key uppercases both.
        std::string upper(text);
        ToUpperCase(FTable.Data().Language(), FTable.Data().Sort(),
                    std::span<char>(upper.data(), upper.size()));
        if (upper != text) return TKeyFit::Unknown;
      }
      StoreStringValue(at + 1, field.StoredSize(), text);
    } else if (constant->ValueType == field.TypeCode()) {
      std::memcpy(at + 1, constant->Value.data(), std::min<size_t>(field.StoredSize(), constant->Value.size()));
    } else {
      // A number the column's type could not take exactly (5.5 for an integer column).
      return IsNumeric(field.Type()) && IsNumeric(TypeOf(*constant)) ? TKeyFit::NeverEqual : TKeyFit::Unknown;
    }
  }
  walk.Keys.BuildKey(record.data(), key);
  return TKeyFit::Exact;
}

void TIndexFilter::SetBitsForComparison(const TWalk& walk, TOperator op, const uint8_t* key, const uint8_t* nullKey,
                                        int compareLength, bool costRule, TRecordsBitmap& bitmap) {
  const TKeyLayout& layout = walk.Index.Layout();
  const TKeySegment& segment = layout.Segments()[0];
  const int segmentLength = segment.StoredSize + 1;
  uint8_t nullLow[kMaxKeyLength], nullHigh[kMaxKeyLength], low[kMaxKeyLength], high[kMaxKeyLength];
  walk.Keys.Block(nullKey, segmentLength, nullLow, nullHigh);
  walk.Keys.Block(key, compareLength, low, high);
  switch (op) {
    case TOperator::IsNull:
    case TOperator::IsNotNull:
      walk.Bits.SetInInterval(nullLow, nullHigh, segmentLength, costRule, bitmap);
      if (op == TOperator::IsNotNull) bitmap.Invert();
      return;
    case TOperator::Equal:
    case TOperator::NotEqual:
      walk.Bits.SetInInterval(low, high, compareLength, costRule, bitmap);
      // <> also holds for a null column.
      if (op == TOperator::NotEqual) bitmap.Invert();
      return;
    default:
      break;
  }
  uint8_t first[kMaxKeyLength], last[kMaxKeyLength];
  walk.Keys.FillFirst(first, 0);
  walk.Keys.FillLast(last, 0);
  const bool upward = op == TOperator::Greater || op == TOperator::GreaterOrEqual;
  const bool strict = op == TOperator::Greater || op == TOperator::Less;
  // In index order the greater values follow the constant's keys unless the field descends.
  const bool after = upward == (!layout.Descending() && !segment.Descending);
  TPooledBitmap nulls(bitmap);
  walk.Bits.SetInRange(nullLow, nullHigh, *nulls);
  if (strict) {
    // Beyond the constant: everything that is not up to and including it, and not null.
    after ? walk.Bits.SetInRange(first, high, bitmap) : walk.Bits.SetInRange(low, last, bitmap);
    bitmap.OrWith(*nulls);
    bitmap.Invert();
  } else {
    after ? walk.Bits.SetInRange(low, last, bitmap) : walk.Bits.SetInRange(first, high, bitmap);
    nulls->Invert();
    bitmap.AndWith(*nulls);
  }
}

bool TIndexFilter::Evaluate(bool costRule, TRecordsBitmap& bitmap, const TExpToken& node) const {
  const bool unary = node.Kind == TNodeKind::UnaryOperator;
  const TFilterSubject subject = unary                ? TFilterSubject{node.First->FieldNumber, false}
                                 : node.IsComparison() ? ComparisonSubject(node)
                                                       : SubjectOf(node.First);
  const bool collated = node.Kind == TNodeKind::CollatedComparison;
  const bool caseInsensitive = subject.Upper || (collated && node.CaseInsensitive);
  const int slot = IndexForField(subject.FieldNumber, caseInsensitive, unary);
  if (slot < 0) return false;
  const TWalk walk(FTable, FFields, slot, FCollationOrder);
  const int segmentLength = walk.Index.Layout().Segments()[0].StoredSize + 1;
  uint8_t nullKey[kMaxKeyLength], key[kMaxKeyLength];
  if (ConstantKey(walk, subject.FieldNumber, nullptr, false, nullKey) != TKeyFit::Exact) return false;
  auto fit = [&](const TExpToken* constant, uint8_t* out) {
    return ConstantKey(walk, subject.FieldNumber, constant, subject.Upper, out);
  };
  if (unary) {
    SetBitsForComparison(walk, node.Operator, nullKey, nullKey, segmentLength, costRule, bitmap);
    return true;
  }
  if (node.Kind == TNodeKind::Predicate && (node.Operator == TOperator::In || node.Operator == TOperator::NotIn)) {
    // The list is gathered apart: an item no key stands for leaves the bitmap as it came, the
    // candidates the record tests then start from.
    TPooledBitmap item(bitmap), items(bitmap);
    items->ClearAll();
    for (const TExpToken* value = node.Second; value != nullptr; value = value->Next) {
      // A null item matches a null column, as = does.
      const TKeyFit itemFit = value->IsNull ? TKeyFit::Exact : fit(value, key);
      if (itemFit == TKeyFit::Unknown) return false;
      if (itemFit == TKeyFit::NeverEqual) continue;
      const TOperator op = value->IsNull ? TOperator::IsNull : TOperator::Equal;
      SetBitsForComparison(walk, op, key, nullKey, segmentLength, costRule, *item);
      items->OrWith(*item);
    }
    bitmap.Assign(*items);
    if (node.Operator == TOperator::NotIn) bitmap.Invert();
    return true;
  }
  if (node.Kind == TNodeKind::Predicate) {
    // BETWEEN: from the low bound's keys to the high bound's, both included.
    const TExpToken* lowBound = node.Second;
    const TExpToken* highBound = lowBound->Next;
    uint8_t highKey[kMaxKeyLength];
    if (lowBound->IsNull || highBound == nullptr || highBound->IsNull || fit(lowBound, key) != TKeyFit::Exact ||
        fit(highBound, highKey) != TKeyFit::Exact) {
      return false;
    }
    uint8_t lowFirst[kMaxKeyLength], lowLast[kMaxKeyLength], highFirst[kMaxKeyLength], highLast[kMaxKeyLength];
    walk.Keys.Block(key, segmentLength, lowFirst, lowLast);
    walk.Keys.Block(highKey, segmentLength, highFirst, highLast);
    const TKeyLayout& layout = walk.Index.Layout();
    if (!layout.Descending() && !layout.Segments()[0].Descending) {
      walk.Bits.SetInInterval(lowFirst, highLast, segmentLength, costRule, bitmap);
    } else {
      walk.Bits.SetInInterval(highFirst, lowLast, segmentLength, costRule, bitmap);
    }
    if (node.Operator == TOperator::NotBetween) bitmap.Invert();
    return true;
  }
  TOperator op = node.Operator;
  const TExpToken* constant = node.Second;
  if (constant->IsNull) {
    // = NULL holds for a null column, <> NULL for any other; no order holds with a null.
    if (op == TOperator::Equal || op == TOperator::NotEqual) {
      SetBitsForComparison(walk, op == TOperator::Equal ? TOperator::IsNull : TOperator::IsNotNull, nullKey, nullKey,
                           segmentLength, costRule, bitmap);
    } else {
      bitmap.ClearAll();
    }
    return true;
  }
  const TKeyFit constantFit = fit(constant, key);
  const bool equality = op == TOperator::Equal || op == TOperator::NotEqual;
  if (constantFit == TKeyFit::Unknown || (constantFit == TKeyFit::NeverEqual && !equality)) return false;
  if (constantFit == TKeyFit::NeverEqual) {
    // Nothing equals it, so <> holds everywhere, nulls included.
    op == TOperator::Equal ? bitmap.ClearAll() : bitmap.SetAll();
    return true;
  }
  int compareLength = collated && node.PartialLength > 0 ? node.PartialLength + 1 : segmentLength;
  // The null flag and the prefix's characters.
  if (subject.PrefixLength > 0) compareLength = subject.PrefixLength + 1;
  SetBitsForComparison(walk, op, key, nullKey, compareLength, costRule, bitmap);
  return true;
}

}  // namespace sklad
