// A value reaches the file as it was given or is refused, naming the field
// and the value: never a non-finite number, never a number cut to a width.
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "platform/db/batch_move.h"
#include "platform/db/query.h"
#include "platform/sql/condition.h"
#include "tests/platform/db/db_test_support.h"

namespace veltra::db::testing {
namespace {

class StoredValuesTest : public DbTest {
 protected:
  void SetUp() override {
    Create("t.db", {{"QC02", FieldType::Float, 0}, {"S", FieldType::String, 10}});
    AddRecord(*Opened("t.db"), {"5", "a"});
  }

  // The user types `text` into the field and saves.
  void Type(const std::string& field, const std::string& text) {
    const auto table = Opened("t.db");
    table->Edit();
    table->FieldByName(field).SetAsString(text);
    table->Post();
  }

  void MoveInto(DataSet& source) {
    Table target(db());
    target.SetTableName("t.db");
    BatchMove move;
    move.Source = &source;
    move.Destination = &target;
    move.Execute();
  }

  // An import appends a dBase row whose number column holds `text`.
  void Import(const std::string& text) {
    db().CreateTable("src.dbf", TableType::DBase, {{"QC02", FieldType::String, 10}, {"S", FieldType::String, 10}});
    AddRecord(*Opened("src.dbf"), {text, "b"});
    Table source(db());
    source.SetTableName("src.dbf");
    MoveInto(source);
  }

  void MoveSelection(const std::string& statement) {
    Query source(db());
    source.SQL.Add(statement);
    MoveInto(source);
  }

  void Run(const std::string& statement) {
    Query query(db());
    query.SQL.Add(statement);
    query.ExecSQL();
  }

  // The stored 5.0 overwritten in the file by NaN's bytes, as another program might leave them.
  void StoreNaNInFile() {
    const auto path = db().ResolveTableName("t.db");
    std::string bytes;
    {
      std::ifstream in(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto stored = [](double v) {
      const std::uint64_t bits = std::bit_cast<std::uint64_t>(v) | (std::uint64_t{1} << 63);
      std::string big_endian(8, '\0');
      for (int i = 0; i < 8; ++i) big_endian[i] = static_cast<char>(bits >> (56 - 8 * i));
      return big_endian;
    };
    const std::size_t at = bytes.find(stored(5.0));
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 8, stored(std::numeric_limits<double>::quiet_NaN()));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    FileRows("t.db");
  }
};

TEST_F(StoredValuesTest, NonFiniteAndTooWideValuesAreRefusedByNameOrStoredAsNull) {
  using Kind = EngineError::Kind;
  const struct {
    std::string what;
    std::function<void()> act;
    std::optional<Kind> refused;  // none: done
    std::string field, value;      // the refusal names them
    std::vector<std::string> row;  // the file afterwards
  } cases[] = {
      {"typed nan", [&] { Type("QC02", "nan"); }, Kind::InvalidValue, "QC02", "nan", {"5", "a"}},
      {"typed Infinity", [&] { Type("QC02", " Infinity"); }, Kind::InvalidValue, "QC02", " Infinity", {"5", "a"}},
      {"imported -inf", [&] { Import("-inf"); }, Kind::InvalidValue, "QC02", "-inf", {"5", "a"}},
      {"overflow", [&] { Run("update t.db set QC02 = 1e300*1e300"); }, std::nullopt, "", "", {"", "a"}},
      {"overflow minus overflow", [&] { Run("update t.db set S = 'x' where 1e300*1e300-1e300*1e300 = 5 or 1e300*1e300 >= 0"); },
       std::nullopt, "", "", {"5", "a"}},
      {"number too wide for its text field", [&] { Run("update t.db set S = QC02 * 123456789012"); },
       Kind::InvalidValue, "S", "617283945060", {"5", "a"}},
      {"cast too narrow", [&] { Run("update t.db set S = cast(QC02 * 1000 as char(3))"); }, Kind::InvalidValue, "",
       "5000", {"5", "a"}},
      {"number moved into a narrow text field", [&] { MoveSelection("select QC02, QC02*123456789012 from t.db"); },
       Kind::InvalidValue, "S", "617283945060", {"5", "a"}},
      {"NaN bytes in the file", [&] { StoreNaNInFile(); }, Kind::FileFormat, "QC02", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    try {
      c.act();
      EXPECT_FALSE(c.refused) << "done";
    } catch (const EngineError& error) {
      EXPECT_EQ(error.kind(), c.refused.value_or(Kind::State)) << error.what();
      EXPECT_EQ(error.subject().field, c.field);
      EXPECT_EQ(error.subject().value, c.value);
    }
    if (!c.row.empty()) EXPECT_EQ(FileRows("t.db"), (std::vector<std::vector<std::string>>{c.row}));
  }
}

TEST(NonFiniteComparison, IsUnknownAsWithNull) {
  const FieldDefs layout{{"QC02", FieldType::Float, 0}};
  for (const char* rule : {"QC02>=0", "QC02=5", "not (QC02<>5)", "QC02+1>0"}) {
    for (const double v : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
      EXPECT_EQ(sql::CompileCondition(rule, layout)->Evaluate({Value::Float(v)}), sql::Truth::Unknown) << rule << v;
    }
  }
}

}  // namespace
}  // namespace veltra::db::testing
