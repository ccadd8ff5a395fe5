// A value reaches the file as given or is refused naming field and value.
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/db/batch_move.h"
#include "platform/db/query.h"
#include "platform/sql/condition.h"
#include "tests/platform/db/db_test_support.h"

namespace veltra::db::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class StoredValuesTest : public DbTest {
 protected:
  void SetUp() override {
    Create("t.db", {{"QC02", FieldType::Float, 0}, {"S", FieldType::String, 10}});
    AddRecord(*Opened("t.db"), {"5", "a"});
  }
  void Type(const std::string& text) {
    const auto table = Opened("t.db");
    table->Edit();
    table->Fields(0).SetAsString(text);
    table->Post();
  }
  // An update is run; what a select gives is imported into t.db by position.
  void Run(const std::string& statement) {
    Query query(db());
    query.SQL.Add(statement);
    if (statement.starts_with("update")) return query.ExecSQL();
    Table target(db());
    target.SetTableName("t.db");
    BatchMove move;
    move.Source = &query;
    move.Destination = &target;
    move.Execute();
  }
  // The stored 5 becomes NaN, as another program may leave it (doubles
  // are stored big-endian with the sign bit flipped), and the file is read.
  void StoreNaNOverFive() {
    std::fstream file(db().ResolveTableName("t.db"), std::ios::in | std::ios::out | std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    file.seekp(static_cast<std::streamoff>(bytes.find(std::string("\xC0\x14\0\0\0\0\0\0", 8))));
    file.write("\xFF\xF8\0\0\0\0\0\0", 8);
    file.close();
    FileRows("t.db");
  }
};

TEST_F(StoredValuesTest, NonFiniteAndTooWideNumbersAreRefusedByNameOrStoredAsNull) {
  using Kind = EngineError::Kind;
  const struct {
    std::function<void()> act;
    std::optional<Kind> refused;   // none: done
    std::string field, value, qc02;  // the refusal names field and value; the file's QC02 after
  } cases[] = {
      {[&] { Type("nan"); }, Kind::InvalidValue, "QC02", "nan", "5"},
      {[&] { Type(" Infinity"); }, Kind::InvalidValue, "QC02", " Infinity", "5"},
      {[&] { Run("select '-inf', S from t.db"); }, Kind::InvalidValue, "QC02", "-inf", "5"},
      {[&] { Run("select QC02, QC02*123456789012 from t.db"); }, Kind::InvalidValue, "S", "617283945060", "5"},
      {[&] { Run("update t.db set QC02 = 1e300*1e300"); }, std::nullopt, "", "", ""},
      {[&] { Run("update t.db set QC02 = 6 where 1e300*1e300-1e300*1e300 = 5 or 1e300*1e300 >= 0"); }, {}, "", "", "5"},
      {[&] { Run("update t.db set S = QC02 * 123456789012"); }, Kind::InvalidValue, "S", "617283945060", "5"},
      {[&] { Run("update t.db set S = cast(QC02 * 1000 as char(3))"); }, Kind::InvalidValue, "", "5000", "5"},
      {[&] { StoreNaNOverFive(); }, Kind::FileFormat, "QC02", "", ""},
  };
  for (const auto& c : cases) {
    SetUp();
    try {
      c.act();
      EXPECT_FALSE(c.refused) << "done " << &c - cases;
    } catch (const EngineError& error) {
      EXPECT_EQ(error.kind(), c.refused.value_or(Kind::State)) << error.what();
      EXPECT_EQ(error.subject().field + " " + error.subject().value, c.field + " " + c.value);
    }
    if (c.refused != Kind::FileFormat) EXPECT_EQ(FileRows("t.db"), (Rows{{c.qc02, "a"}})) << &c - cases;
  }
  // A rule meeting such a value from elsewhere is unknown, as with null.
  for (const double v : {std::nan(""), HUGE_VAL}) {
    const auto rule = sql::CompileCondition("QC02>=0 or QC02=5", {{"QC02", FieldType::Float, 0}});
    EXPECT_EQ(rule->Evaluate({Value::Float(v)}), sql::Truth::Unknown) << v;
  }
}

}  // namespace
}  // namespace veltra::db::testing
