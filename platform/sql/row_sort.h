#pragma once
// ORDER BY over produced rows: stable, in the total order of SortCompare.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sql/select_plan.h"
#include "platform/types/packed_row.h"

namespace veltra::sql {

void SortRows(std::vector<Row>& rows, const std::vector<SortKey>& keys);
void SortRows(std::vector<PackedRow>& rows, const std::vector<SortKey>& keys);

// The value of key `k` (an index into the keys) of row `r`, asked for a
// key at a time, the keys in order; it must stay where it is until the
// next key is asked for.
using KeyValue = std::function<const Value&(std::size_t k, std::size_t r)>;
// The positions of `rows` rows in the order of `keys`, ties in position order.
std::vector<std::uint32_t> SortedPositions(std::size_t rows, const std::vector<SortKey>& keys,
                                           const KeyValue& key_value);

// The same over values read by copy (packed rows): one key's values are
// gathered side by side at a time, where the sort can point at them.
using FieldValue = std::function<Value(std::size_t r, std::size_t column)>;
std::vector<std::uint32_t> SortedPositionsOfFields(std::size_t rows, const std::vector<SortKey>& keys,
                                                   const FieldValue& field_value);

}  // namespace veltra::sql
