#pragma once
// What one statement may cost before it is refused: the combinations its
// joins look at and the memory its result and groups hold. A statement
// typed without a join key grows as the product of its tables; it must
// end with an error the user can act on, not take the machine's memory.
#include <cstddef>
#include <cstdint>

#include "platform/sql/catalog.h"
#include "platform/types/packed_row.h"

namespace veltra::sql {

class StatementLimits {
 public:
  static constexpr std::uint64_t kMaxCombinations = 200'000'000;
  static constexpr std::size_t kMaxHeldBytes = std::size_t{1} << 30;

  // One more row pair looked at.
  void CountCombination() {
    if (++combinations_ > kMaxCombinations) RefuseCombinations();
  }
  // Refuses now when `ahead` more combinations are sure to come.
  void ExpectCombinations(std::uint64_t ahead) const {
    if (ahead > kMaxCombinations - combinations_) RefuseCombinations();
  }
  // Memory the result or the grouping now holds besides.
  void Hold(std::size_t bytes) {
    held_ += bytes;
    if (held_ > kMaxHeldBytes) RefuseHeldBytes();
  }

  // About what a produced row takes in memory, packed also with what a
  // data set holding it adds.
  static std::size_t RowBytes(const Row& row);
  static std::size_t RowBytes(const PackedRow& row);
  // a * b and a + b, stopping above the combination limit.
  static std::uint64_t CappedProduct(std::uint64_t a, std::uint64_t b);
  static std::uint64_t CappedSum(std::uint64_t a, std::uint64_t b);

 private:
  [[noreturn]] static void RefuseCombinations();
  [[noreturn]] static void RefuseHeldBytes();

  std::uint64_t combinations_ = 0;
  std::size_t held_ = 0;
};

// Gives the heap's free pages back to the system, so that a large result
// or a refused statement leaves the program as small as before it.
void ReturnFreedMemory();

}  // namespace veltra::sql
