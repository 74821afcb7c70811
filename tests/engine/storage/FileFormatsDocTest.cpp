// docs/FILE_FORMATS.md held to the code: every constant a table row of the document names must have
// the value the row shows in the column the constant stands for (and the size the code's types
// give the row, where they give one), and every constant listed here must be named by some row.
// A renamed constant breaks the build, a changed value or a wrong row breaks the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/blob/BlobBlock.h"
#include "engine/storage/blob/BlobFile.h"
#include "engine/storage/blob/BlobFileHeader.h"
#include "engine/storage/core/FieldTypes.h"
#include "engine/storage/data/BcdValue.h"
#include "engine/storage/data/DataFile.h"
#include "engine/storage/data/DataFileHeader.h"
#include "engine/storage/data/FieldDefinition.h"
#include "engine/storage/data/FieldEncoding.h"
#include "engine/storage/data/Record.h"
#include "engine/storage/data/RecordLayout.h"
#include "engine/storage/data/Scrambler.h"
#include "engine/storage/index/IndexDefinition.h"
#include "engine/storage/index/IndexFile.h"
#include "engine/storage/index/IndexFileHeader.h"
#include "engine/storage/index/IndexKey.h"
#include "engine/storage/index/IndexPage.h"
#include "engine/storage/table/TableLocks.h"
#include "platform/ShareMode.h"

namespace sklad {
namespace {

enum class TColumn { Offset, Size, Value };

// A constant the document names: as the code spells it, its value, the column that shows the
// value, and the size the row must show where the type of the stored value fixes it.
struct TDocumentedConstant {
  std::string_view Name;
  int64_t Number;
  TColumn Column;
  std::optional<int64_t> Size = {};
};

// The spelling and the value of a constant from the one expression.
#define CONSTANT(name) #name, static_cast<int64_t>(name)

// The bytes of the value an accessor of stored bytes answers.
template <typename Value, typename Owner>
constexpr int64_t SizeOf(Value (Owner::*)() const) {
  return sizeof(Value);
}

std::vector<TDocumentedConstant> TableFileConstants() {
  using enum TColumn;
  using Data = TDataFileHeader;
  using Field = TFieldDefinition;
  using IndexHeader = TIndexFileHeader;
  using Index = TIndexDefinition;
  using Blob = TBlobFileHeader;
  return {
      // The data file.
      {CONSTANT(TDataFileHeader::kSize), Size},
      {CONSTANT(TDataFile::kHeaderSize), Offset},
      {CONSTANT(TFieldDefinition::kSize), Size},
      {CONSTANT(TDataFile::kDefinitionSize), Size},
      {CONSTANT(TDataFileHeader::kChangeCounterAt), Offset, SizeOf(&Data::ChangeCounter)},
      {CONSTANT(TDataFileHeader::kBlobBlockSizeAt), Offset, SizeOf(&Data::BlobBlockSize)},
      {CONSTANT(TDataFileHeader::kVersionAt), Offset, SizeOf(&Data::Version)},
      {CONSTANT(TDataFileHeader::kFirstFreeAt), Offset, SizeOf(&Data::FirstFreeRecord)},
      {CONSTANT(TDataFileHeader::kNextRecordAt), Offset, SizeOf(&Data::NextRecordNumber)},
      {CONSTANT(TDataFileHeader::kLastAutoIncrementAt), Offset, SizeOf(&Data::LastAutoIncrement)},
      {CONSTANT(TDataFileHeader::kRecordSizeAt), Offset, SizeOf(&Data::RecordSize)},
      {CONSTANT(TDataFileHeader::kFieldCountAt), Offset, SizeOf(&Data::FieldCount)},
      {CONSTANT(TDataFileHeader::kBlobFieldCountAt), Offset, SizeOf(&Data::BlobFieldCount)},
      {CONSTANT(TDataFileHeader::kLastWriteTimeAt), Offset, SizeOf(&Data::LastWriteTime)},
      {CONSTANT(TDataFileHeader::kDescriptionAt), Offset},
      {CONSTANT(TDataFileHeader::kDescriptionSlot), Size},
      {CONSTANT(TDataFileHeader::kEncryptedAt), Offset, SizeOf(&Data::Encrypted)},
      {CONSTANT(TDataFileHeader::kPasswordAt), Offset},
      {CONSTANT(TDataFileHeader::kPasswordSlot), Size},
      {CONSTANT(TDataFileHeader::kLanguageAt), Offset, SizeOf(&Data::Language)},
      {CONSTANT(TDataFileHeader::kSortAt), Offset, SizeOf(&Data::Sort)},
      {CONSTANT(TDataFileHeader::kUserMajorAt), Offset, SizeOf(&Data::UserMajorVersion)},
      {CONSTANT(TDataFileHeader::kUserMinorAt), Offset, SizeOf(&Data::UserMinorVersion)},
      {CONSTANT(TDataFileHeader::kModifiedAt), Offset, SizeOf(&Data::Modified)},
      {CONSTANT(TDataFileHeader::kLastBlobIdAt), Offset, SizeOf(&Data::LastBlobId)},
      {CONSTANT(TDataFileHeader::kEngineVersionAt), Offset, SizeOf(&Data::EngineVersion)},
      {CONSTANT(TDataFileHeader::kFormatVersion), Value},
      {CONSTANT(TDataFileHeader::kEngineVersion), Value},
      {CONSTANT(TDataFile::kMaxPasswordLength), Value},
      {CONSTANT(TDataFile::kMaxDescriptionLength), Value},
      {CONSTANT(kMaxFieldCount), Value},
      {CONSTANT(kMaxBlobFieldCount), Value},
      {CONSTANT(kMaxRecordSize), Value},
      // Field definitions.
      {CONSTANT(TFieldDefinition::kNumberAt), Offset, SizeOf(&Field::Number)},
      {CONSTANT(TFieldDefinition::kNameAt), Offset},
      {CONSTANT(TFieldDefinition::kNameSlot), Size},
      {CONSTANT(TFieldDefinition::kDescriptionAt), Offset},
      {CONSTANT(TFieldDefinition::kTextSlot), Size},
      {CONSTANT(TFieldDefinition::kTypeAt), Offset, SizeOf(&Field::TypeCode)},
      {CONSTANT(TFieldDefinition::kSubtypeAt), Offset, SizeOf(&Field::Subtype)},
      {CONSTANT(TFieldDefinition::kDeclaredSizeAt), Offset, SizeOf(&Field::DeclaredSize)},
      {CONSTANT(TFieldDefinition::kScaleAt), Offset, SizeOf(&Field::Scale)},
      {CONSTANT(TFieldDefinition::kStoredSizeAt), Offset, SizeOf(&Field::StoredSize)},
      {CONSTANT(TFieldDefinition::kScaleCopyAt), Offset, SizeOf(&Field::ScaleCopy)},
      {CONSTANT(TFieldDefinition::kOffsetAt), Offset, SizeOf(&Field::Offset)},
      {CONSTANT(TFieldDefinition::kRequiredAt), Offset, SizeOf(&Field::Required)},
      {CONSTANT(TFieldDefinition::kCasingAt), Offset, SizeOf(&Field::Casing)},
      {CONSTANT(TFieldDefinition::kMinimumAt), Offset},
      {CONSTANT(TFieldDefinition::kMaximumAt), Offset},
      {CONSTANT(TFieldDefinition::kDefaultAt), Offset},
      {CONSTANT(TFieldDefinition::kNoStorageAt), Offset, SizeOf(&Field::NoStorage)},
      {CONSTANT(TFieldDefinition::kHiddenFromDataSetAt), Offset, SizeOf(&Field::HiddenFromDataSet)},
      {CONSTANT(TFieldDefinition::kSortDescendingAt), Offset, SizeOf(&Field::SortDescending)},
      {CONSTANT(TFieldDefinition::kNameCutAt), Offset, SizeOf(&Field::NameCut)},
      {CONSTANT(TFieldType::String), Value},
      {CONSTANT(TFieldType::Date), Value, StoredSize(TFieldType::Date, 0)},
      {CONSTANT(TFieldType::Blob), Value, StoredSize(TFieldType::Blob, 0)},
      {CONSTANT(TFieldType::Boolean), Value, StoredSize(TFieldType::Boolean, 0)},
      {CONSTANT(TFieldType::SmallInt), Value, StoredSize(TFieldType::SmallInt, 0)},
      {CONSTANT(TFieldType::Integer), Value, StoredSize(TFieldType::Integer, 0)},
      {CONSTANT(TFieldType::Float), Value, StoredSize(TFieldType::Float, 0)},
      {CONSTANT(TFieldType::BCD), Value, StoredSize(TFieldType::BCD, 0)},
      {CONSTANT(TFieldType::Bytes), Value},
      {CONSTANT(TFieldType::Time), Value, StoredSize(TFieldType::Time, 0)},
      {CONSTANT(TFieldType::TimeStamp), Value, StoredSize(TFieldType::TimeStamp, 0)},
      {CONSTANT(TFieldType::Word), Value, StoredSize(TFieldType::Word, 0)},
      {CONSTANT(TFieldType::Unsigned), Value, StoredSize(TFieldType::Unsigned, 0)},
      {CONSTANT(TFieldType::Extended), Value, StoredSize(TFieldType::Extended, 0)},
      {CONSTANT(kExtendedSize), Size},
      {CONSTANT(TFieldType::VarBytes), Value},
      {CONSTANT(subtype::None), Value},
      {CONSTANT(subtype::Money), Value},
      {CONSTANT(subtype::Memo), Value},
      {CONSTANT(subtype::FormattedMemo), Value},
      {CONSTANT(subtype::Graphic), Value},
      {CONSTANT(subtype::TypedBinary), Value},
      {CONSTANT(subtype::AutoIncrement), Value},
      {CONSTANT(subtype::FixedChar), Value},
      {CONSTANT(subtype::WideString), Value},
      {CONSTANT(casing::Unchanged), Value},
      {CONSTANT(casing::Lower), Value},
      {CONSTANT(casing::Upper), Value},
      {CONSTANT(kMaxDeclaredSize), Value},
      {CONSTANT(kMaxBcdScale), Value},
      // Records and field values.
      {CONSTANT(kRecordStateAt), Offset, SizeOf(&TRecord::State)},
      {CONSTANT(kRecordNumberAt), Offset, SizeOf(&TRecord::FreeLink)},
      {CONSTANT(kAutoIncrementAt), Offset, SizeOf(&TRecord::AutoIncrementValue)},
      {CONSTANT(kFieldAreaAt), Offset},
      {CONSTANT(kRecordActive), Value},
      {CONSTANT(kRecordDeleted), Value},
      {CONSTANT(kDayNumberOf18991230), Value},
      {CONSTANT(kMillisecondsPerDay), Value},
      // The index file.
      {CONSTANT(TIndexFileHeader::kSize), Size},
      {CONSTANT(TIndexFile::kPageSize), Size},
      {CONSTANT(TPage::kPageSize), Size},
      {CONSTANT(TIndexFileHeader::kVersionAt), Offset, SizeOf(&IndexHeader::Version)},
      {CONSTANT(TIndexFileHeader::kNextPageAt), Offset, SizeOf(&IndexHeader::NextPageOffset)},
      {CONSTANT(TIndexFileHeader::kSecondaryCountAt), Offset, SizeOf(&IndexHeader::SecondaryCount)},
      {CONSTANT(TIndexFileHeader::kDefinitionsAt), Offset, IndexHeader::kSlotCount * Index::kSize},
      {CONSTANT(TIndexFileHeader::kRecordCountAt), Offset, SizeOf(&IndexHeader::RecordCount)},
      {CONSTANT(TIndexFileHeader::kNoPrimaryKeyAt), Offset, SizeOf(&IndexHeader::NoPrimaryKey)},
      {CONSTANT(TIndexFileHeader::kModifiedAt), Offset, SizeOf(&IndexHeader::Modified)},
      {CONSTANT(TIndexFile::kPrimarySlot), Value},
      {CONSTANT(TIndexFileHeader::kMaxSecondaryIndexes), Value},
      {CONSTANT(TIndexFile::kSystemSlot), Value},
      {CONSTANT(kRecordStateSlot), Value},
      {CONSTANT(TIndexFileHeader::kSlotCount), Value},
      {CONSTANT(TIndexFileHeader::kFormatVersion), Value},
      {CONSTANT(TIndexFile::kLastPageOffset), Value},
      {CONSTANT(TIndexDefinition::kNameAt), Offset},
      {CONSTANT(TIndexDefinition::kNameSlot), Size},
      {CONSTANT(TIndexDefinition::kKeyLengthAt), Offset, SizeOf(&Index::KeyLength)},
      {CONSTANT(TIndexDefinition::kDescendingAt), Offset, SizeOf(&Index::Descending)},
      {CONSTANT(TIndexDefinition::kCaseInsensitiveAt), Offset, SizeOf(&Index::CaseInsensitive)},
      {CONSTANT(TIndexDefinition::kUniqueAt), Offset, SizeOf(&Index::Unique)},
      {CONSTANT(TIndexDefinition::kCompressionAt), Offset, SizeOf(&Index::CompressionCode)},
      {CONSTANT(TIndexDefinition::kFieldCountAt), Offset, SizeOf(&Index::FieldCount)},
      {CONSTANT(TIndexDefinition::kFieldDescendingAt), Offset, Index::kMaxKeyFields},
      {CONSTANT(TIndexDefinition::kFieldNumbersAt), Offset, Index::kMaxKeyFields * int64_t{sizeof(uint16_t)}},
      {CONSTANT(TIndexDefinition::kRootAt), Offset, SizeOf(&Index::Root)},
      {CONSTANT(TIndexDefinition::kFirstFreeAt), Offset, SizeOf(&Index::FirstFreePage)},
      {CONSTANT(TKeyCompression::None), Value},
      {CONSTANT(TKeyCompression::DuplicateBytes), Value},
      {CONSTANT(TKeyCompression::TrailingBytes), Value},
      {CONSTANT(TKeyCompression::Full), Value},
      {CONSTANT(TIndexDefinition::kMaxKeyFields), Value},
      {CONSTANT(TIndexDefinition::kIdentitySize), Value},
      {CONSTANT(kMaxKeyFieldsSize), Value},
      {CONSTANT(kMaxKeyLength), Value},
      {CONSTANT(kRecordStateKeyLength), Value},
      {CONSTANT(TPage::kHeaderSize), Size},
      {CONSTANT(TPage::kEntryArea), Size},
      {CONSTANT(TPage::kTypeAt), Offset},
      {CONSTANT(TPage::kCountAt), Offset},
      {CONSTANT(TPage::kPreviousAt), Offset},
      {CONSTANT(TPage::kNextAt), Offset},
      {CONSTANT(TPage::kSizeAt), Offset},
      {CONSTANT(TPageType::InternalRoot), Value},
      {CONSTANT(TPageType::Internal), Value},
      {CONSTANT(TPageType::Leaf), Value},
      {CONSTANT(TPageType::LeafRoot), Value},
      // The BLOB file.
      {CONSTANT(TBlobFileHeader::kSize), Size},
      {CONSTANT(TBlobFile::kFirstBlockOffset), Offset},
      {CONSTANT(TBlobFileHeader::kChangeCounterAt), Offset, SizeOf(&Blob::ChangeCounter)},
      {CONSTANT(TBlobFileHeader::kVersionAt), Offset, SizeOf(&Blob::Version)},
      {CONSTANT(TBlobFileHeader::kFirstFreeAt), Offset, SizeOf(&Blob::FirstFreeBlock)},
      {CONSTANT(TBlobFileHeader::kNextBlockAt), Offset, SizeOf(&Blob::NextBlockOffset)},
      {CONSTANT(TBlobFileHeader::kModifiedAt), Offset, SizeOf(&Blob::Modified)},
      {CONSTANT(TBlobFileHeader::kFormatVersion), Value},
      {CONSTANT(TBlobFile::kDefaultBlockSize), Value},
      {CONSTANT(TDataFile::kMinBlobBlockSize), Value},
      {CONSTANT(TDataFile::kMaxBlobBlockSize), Value},
      {CONSTANT(TBlobFile::kMaxBlockSize), Value},
      {CONSTANT(TBlobFile::kMinBlockSize), Value},
      {CONSTANT(TBlobFile::kLastBlockOffset), Value},
      {CONSTANT(TBlock::kHeaderSize), Size},
      {CONSTANT(TBlock::kPreviousAt), Offset, SizeOf(&TBlock::Previous)},
      {CONSTANT(TBlock::kNextAt), Offset, SizeOf(&TBlock::Next)},
      {CONSTANT(TBlock::kUsedBytesAt), Offset, SizeOf(&TBlock::UsedBytes)},
      {CONSTANT(TBlock::kBlobIdAt), Offset, SizeOf(&TBlock::BlobId)},
      {CONSTANT(TBlock::kTotalLengthAt), Offset, SizeOf(&TBlock::TotalLength)},
      // Scrambling and locks.
      {CONSTANT(kRecordScrambleSeed), Value},
      {CONSTANT(kTextScrambleSeed), Value},
      {CONSTANT(TTableLockLayout::kReaderSlotBase), Offset, 1},
      {CONSTANT(TTableLockLayout::kWriterRangeStart), Offset},
      {CONSTANT(TTableLockLayout::kWriterRangeLength), Size},
      {CONSTANT(TTableLockLayout::kTransactionByte), Offset, 1},
      {CONSTANT(TTableLockLayout::kRecordByteBase), Offset, 1},
      {CONSTANT(platform::kSharedOpenByte), Offset, 1},
      {CONSTANT(platform::kExclusiveOpenByte), Offset, 1},
      {CONSTANT(TTableLockLayout::kReaderSlotCount), Value},
      {CONSTANT(TTableLockLayout::kProtocolRetries), Value},
      {CONSTANT(TTableLockLayout::kProtocolWaitMs), Value},
  };
}

#undef CONSTANT

std::string_view ColumnName(TColumn column) {
  switch (column) {
    case TColumn::Offset: return "Offset";
    case TColumn::Size: return "Size";
    default: return "Value";
  }
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The cells of a table line ("| a | b |"), trimmed.
std::vector<std::string> Cells(std::string_view line) {
  line = Trimmed(line);
  line.remove_prefix(1);
  if (!line.empty() && line.back() == '|') line.remove_suffix(1);
  std::vector<std::string> cells;
  for (size_t at = 0;;) {
    const size_t bar = line.find('|', at);
    cells.emplace_back(Trimmed(line.substr(at, bar == std::string_view::npos ? bar : bar - at)));
    if (bar == std::string_view::npos) return cells;
    at = bar + 1;
  }
}

bool IsSeparator(const std::vector<std::string>& cells) {
  for (const std::string& cell : cells)
    if (cell.empty() || cell.find_first_not_of("-:") != std::string::npos) return false;
  return true;
}

// The number a cell starts with: decimal with optional thousands commas (2,147,483,647) or
// hexadecimal (0xA53C).
std::optional<int64_t> LeadingNumber(std::string_view cell) {
  const bool hexadecimal = cell.starts_with("0x");
  if (hexadecimal) cell.remove_prefix(2);
  const auto isDigit = [&](char c) { return (c >= '0' && c <= '9') || (hexadecimal && c >= 'A' && c <= 'F'); };
  // A comma between digits that three digits and no fourth follow separates thousands.
  const auto groupFollows = [&](size_t comma) {
    const std::string_view rest = cell.substr(comma + 1);
    return rest.size() >= 3 && isDigit(rest[0]) && isDigit(rest[1]) && isDigit(rest[2]) &&
           (rest.size() == 3 || !isDigit(rest[3]));
  };
  std::string digits;
  for (size_t at = 0; at < cell.size(); ++at) {
    if (isDigit(cell[at])) {
      digits += cell[at];
    } else if (!(cell[at] == ',' && !hexadecimal && !digits.empty() && groupFollows(at))) {
      break;
    }
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hexadecimal ? 16 : 10);
  if (digits.empty() || error != std::errc{}) return std::nullopt;
  return value;
}

// The names written in backticks in a cell.
std::vector<std::string> QuotedNames(std::string_view cell) {
  std::vector<std::string> names;
  for (size_t open = cell.find('`'); open != std::string_view::npos; open = cell.find('`', open)) {
    const size_t close = cell.find('`', open + 1);
    if (close == std::string_view::npos) break;
    names.emplace_back(cell.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return names;
}

// Every disagreement between the document's tables and the constants, one line each.
std::vector<std::string> CheckDocument(std::string_view text, const std::vector<TDocumentedConstant>& constants) {
  std::map<std::string_view, const TDocumentedConstant*> byName;
  for (const TDocumentedConstant& constant : constants) byName[constant.Name] = &constant;
  std::set<std::string_view> named;
  std::vector<std::string> findings;
  std::map<std::string, size_t> columns;  // of the table being read; empty outside tables
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!Trimmed(line).starts_with('|')) {
      columns.clear();
      continue;
    }
    const std::vector<std::string> cells = Cells(line);
    if (columns.empty()) {
      for (size_t i = 0; i < cells.size(); ++i) columns[cells[i]] = i;
      continue;
    }
    if (IsSeparator(cells) || !columns.contains("Constant")) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    const auto cell = [&](std::string_view column) -> std::optional<std::string> {
      const auto found = columns.find(std::string(column));
      if (found == columns.end() || found->second >= cells.size()) return std::nullopt;
      return cells[found->second];
    };
    // The cell of that column must start with the expected number.
    const auto expect = [&](std::string_view name, std::string_view column, int64_t expected) {
      const std::optional<std::string> shown = cell(column);
      const std::optional<int64_t> value = shown ? LeadingNumber(*shown) : std::nullopt;
      if (value == expected) return;
      findings.push_back(where + "`" + std::string(name) + "` needs " + std::to_string(expected) + " in the " +
                         std::string(column) + " column, the row shows " + (shown ? "\"" + *shown + "\"" : "no such column"));
    };
    for (const std::string& name : QuotedNames(cell("Constant").value_or(""))) {
      const auto found = byName.find(name);
      if (found == byName.end()) {
        findings.push_back(where + "`" + name + "` is no constant the test knows");
        continue;
      }
      const TDocumentedConstant& constant = *found->second;
      named.insert(constant.Name);
      expect(constant.Name, ColumnName(constant.Column), constant.Number);
      if (constant.Size) expect(constant.Name, "Size", *constant.Size);
    }
  }
  for (const TDocumentedConstant& constant : constants)
    if (!named.contains(constant.Name)) findings.push_back("`" + std::string(constant.Name) + "` is named by no row");
  return findings;
}

std::string Joined(const std::vector<std::string>& findings) {
  std::string text;
  for (const std::string& finding : findings) text += finding + "\n";
  return text;
}

TEST(FileFormatsDoc, EveryRowAgreesWithTheCodeAndEveryConstantHasARow) {
  const std::string path = std::string(SKLAD_SOURCE_DIR) + "/docs/FILE_FORMATS.md";
  std::ifstream file(path);
  ASSERT_TRUE(file) << "cannot read " << path;
  std::stringstream text;
  text << file.rdbuf();
  const std::vector<std::string> findings = CheckDocument(text.str(), TableFileConstants());
  EXPECT_TRUE(findings.empty()) << Joined(findings);
}

TEST(FileFormatsDoc, CheckReportsWrongNumbersUnknownNamesAndConstantsWithoutRow) {
  using enum TColumn;
  const std::vector<TDocumentedConstant> constants = {
      {"kHeaderAt", 8, Offset, 4},
      {"kAreaSize", 2048, Size},
      {"kSeed", 0xA53C, Value},
      {"kLimit", 65535, Value},
      {"kForgotten", 1, Value},
  };
  const std::string document =
      "Intro text naming `kUnchecked` outside any table.\n"
      "\n"
      "| Offset | Size | Constant | Meaning |\n"
      "|---|---|---|---|\n"
      "| 8 | 4 | `kHeaderAt` | right |\n"
      "| 9 | 4 | `kHeaderAt` | wrong offset |\n"
      "| 8 | 2 | `kHeaderAt` | wrong size from the stored type |\n"
      "| 0 | 2,048 | `kAreaSize` | right, with a thousands comma |\n"
      "| 0 | 1 | `kMissing` | unknown name |\n"
      "\n"
      "  | Value | Constant | Meaning |\n"
      "  |---|---|---|\n"
      "  | 0xA53C | `kSeed` | right, hexadecimal, indented |\n"
      "  | 65,535 | `kLimit`, `kAreaSize` | the size has no column here |\n";
  EXPECT_THAT(CheckDocument(document, constants),
              testing::ElementsAre(testing::StartsWith("line 6: `kHeaderAt` needs 8 in the Offset column"),
                                   testing::StartsWith("line 7: `kHeaderAt` needs 4 in the Size column"),
                                   testing::StartsWith("line 9: `kMissing` is no constant"),
                                   testing::StartsWith("line 14: `kAreaSize` needs 2048 in the Size column"),
                                   testing::StartsWith("`kForgotten` is named by no row")));
}

}  // namespace
}  // namespace sklad
