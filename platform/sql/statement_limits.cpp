#include "platform/sql/statement_limits.h"

#include <malloc.h>

#include <algorithm>
#include <string>

#include "platform/types/error.h"

namespace veltra::sql {
namespace {

// What the allocator adds to every block it hands out.
constexpr std::size_t kBlockOverhead = 16;
// A data set's record around a packed row, and its reference to it.
constexpr std::size_t kHeldRecordBytes = 64;
constexpr std::uint64_t kCap = StatementLimits::kMaxCombinations + 1;

[[noreturn]] void Refuse(const std::string& reason) {
  ErrorSubject subject;
  subject.reason = reason;
  throw EngineError(EngineError::Kind::Unsupported, subject.reason, subject);
}

}  // namespace

std::size_t StatementLimits::RowBytes(const Row& row) {
  std::size_t bytes = sizeof(Row) + kBlockOverhead + row.capacity() * sizeof(Value);
  for (const Value& value : row) {
    if (value.kind() == Value::Kind::Text && value.text().size() > Value::kSlotMax) {
      bytes += value.text().size() + kBlockOverhead;
    }
  }
  return bytes;
}

std::size_t StatementLimits::RowBytes(const PackedRow& row) {
  // The result's vector may hold twice the slots it fills while it grows.
  return row.Bytes() + kBlockOverhead + 2 * sizeof(PackedRow) + kHeldRecordBytes;
}

std::uint64_t StatementLimits::CappedProduct(std::uint64_t a, std::uint64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > kCap / b ? kCap : std::min(a * b, kCap);
}

std::uint64_t StatementLimits::CappedSum(std::uint64_t a, std::uint64_t b) { return std::min(a + b, kCap); }

void StatementLimits::RefuseCombinations() {
  Refuse("连接的表组合出了超过" + std::to_string(kMaxCombinations) + "条记录，请按关键字段连接各表");
}

void StatementLimits::RefuseHeldBytes() {
  Refuse("查询结果太大，超过了" + std::to_string(kMaxHeldBytes >> 20) +
         "MB内存，请按关键字段连接各表，或减少选取的字段、加上条件");
}

void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace veltra::sql
