#pragma once
// An index's keys laid out side by side as bytes whose plain comparison
// orders them as CompareValues does (nulls first, numbers by value, text
// in GBK byte order, ASCII case folded when asked, the whole key reversed
// when descending), so that sorting a large table compares one array
// rather than chasing a block per record. Internal to the table engine.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/types/packed_row.h"

namespace veltra::db {

struct KeyOrder {
  std::vector<int> fields;
  bool descending = false;
  bool case_insensitive = false;
};

// The positions 0..count-1 ordered by the key fields of `row(position)`,
// ties in the order of their positions; nullopt when a column mixes kinds
// that do not compare as bytes (text and numbers, integers beyond a
// double's exact range among other numbers), for the caller to compare
// the values instead.
std::optional<std::vector<std::uint32_t>> OrderByKeyBytes(std::size_t count,
                                                          const std::function<const PackedRow&(std::size_t)>& row,
                                                          const KeyOrder& order);

}  // namespace veltra::db
