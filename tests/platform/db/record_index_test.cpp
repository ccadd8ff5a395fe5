// An index orders its records as the values compare, whatever the order
// they were added in.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "platform/db/record_store.h"
#include "platform/db/value_order.h"

namespace veltra::db {
namespace {

// Values that sort close to one another: case, prefixes, GBK's order
// against Unicode's, a character GBK lacks, a zero byte, -0 and 0, day
// numbers around zero.
Row RandomRow(std::mt19937& random) {
  static const std::vector<Value> kTexts = {
      Value(), Value::Text("a"), Value::Text("A"), Value::Text("ab"), Value::Text("aB"), Value::Text("b"),
      Value::Text("_"), Value::Text("中"), Value::Text("中a"), Value::Text("啊"), Value::Text("€"),
      Value::Text("😀"), Value::Text(std::string("a\0b", 3)), Value::Text(std::string("a\0", 2)), Value::Text("a "), Value::Text("000123企业")};
  static const std::vector<Value> kNumbers = {
      Value(), Value::Integer(-3), Value::Integer(0), Value::Integer(7), Value::Float(-0.0), Value::Float(0.5),
      Value::Float(-2.5), Value::Float(7), Value::Integer(1'000'000'000'000), Value::Float(-1e300)};
  static const std::vector<Value> kDates = {Value(), Value::FromDate(Date{-5}), Value::FromDate(Date{0}),
                                            Value::FromDate(Date{734138})};
  const auto pick = [&](const std::vector<Value>& values) { return values[random() % values.size()]; };
  return {pick(kTexts), pick(kNumbers), pick(kDates), pick(kTexts)};
}

TEST(RecordIndex, OrdersRecordsAsTheirValuesCompareWithTiesInFileOrder) {
  const FieldDefs fields = {{"T", FieldType::String, 20}, {"N", FieldType::Float}, {"D", FieldType::Date},
                            {"U", FieldType::String, 20}};
  struct Case {
    const char* fields;
    bool case_insensitive;
    bool descending;
    Value odd;  // put in the first key field of one record
  };
  const Case cases[] = {
      {"T", false, false, {}},
      {"T", true, false, {}},
      {"T;N;D", false, true, {}},
      {"N;T", true, false, {}},
      {"D;U;N", true, true, {}},
      {"T;N", false, false, Value::Integer(5)},                  // text and a number in one column
      {"N;T", false, true, Value::Integer((1LL << 53) + 1)},  // past a double's exact integers
  };
  std::mt19937 random(46);
  for (const Case& c : cases) {
    std::vector<Row> rows(400);
    for (Row& row : rows) row = RandomRow(random);
    if (!c.odd.is_null()) rows[17][FindField(fields, SplitFieldList(c.fields).front())] = c.odd;
    std::vector<PackedRow> packed;
    for (const Row& row : rows) packed.emplace_back(row);
    const std::vector<Row>& values = rows;
    RecordStore store("t", fields, std::move(packed));
    RecordIndex index({"i", c.fields, false, false, c.case_insensitive, c.descending}, store);

    std::vector<std::size_t> expected(values.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
      for (const int f : index.key_fields()) {
        const int order = CompareValues(values[a][f], values[b][f], c.case_insensitive);
        if (order != 0) return c.descending ? order > 0 : order < 0;
      }
      return false;
    });
    std::vector<std::size_t> ordered;
    for (const StoredRecord* record : index.ordered()) ordered.push_back(store.PositionOf(*record));
    EXPECT_EQ(ordered, expected) << c.fields << (c.case_insensitive ? " ci" : "") << (c.descending ? " desc" : "");
  }
}

}  // namespace
}  // namespace veltra::db
