// The statements that validation, queries, reports and renumbering build,
// run on small tables with known answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/sql/engine.h"
#include "tests/platform/sql/memory_catalog.h"
#include "tests/support/engine_error.h"

namespace veltra::sql {
namespace {

using namespace testing;

// Turns one column of every result row into display text. at() throws std::out_of_range for a
// column the row lacks. The tests expect a null to show as an empty string (see the grouped-rule
// expectations).
std::vector<std::string> Column(const Result& result, std::size_t column) {
  std::vector<std::string> values;
  for (const Row& row : result.rows) values.push_back(row.at(column).ToDisplayText());
  return values;
}

// Each test gets a new fixture, so SetUp rebuilds the catalog and nothing written by one test's
// inserts, updates or deletes reaches another.
class StatementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Row order matters to every test below. QC05 is 6000, -5, null, -1 and QC02 is 10, 20, null,
    // 5. The third record also has null QB07 and is_chge and a single-blank QB15.
    catalog.Add("kfq_1.db",
                {Text("Id", 9), Text("QA01", 6), Text("QA02", 1), Text("QA03", 10), Text("QA04", 100),
                 Text("QB03", 4), Text("QB07", 1), Text("QB15", 2), Number("QC05"), Number("QC02"),
                 {"qa_one", FieldType::SmallInt, 0}, Text("is_chge", 1)},
                {
                    {T("K110001"), T("110001"), T("1"), T("A1"), T("甲公司"), T("0610"), T("1"), T("1"), F(6000), F(10), I(1), T("1")},
                    {T("K110002"), T("110002"), T("2"), T("A2"), T("乙公司"), T("6310"), T("2"), N, F(-5), F(20), I(1), T("2")},
                    {T("K110003"), T("110003"), T("1"), T("A3"), T("丙公司"), T("4710"), N, T(" "), N, N, I(1), N},
                    {T("K110004"), T("110004"), T("1"), T("A4"), T("丁公司"), T("9999"), T("1"), T("2"), F(-1), F(5), I(1), T("1")},
                });
    // Two products for 110001 (100 + 50 = 150) and one for 110002 with a null QE14. 110003 and
    // 110004 have none, so left joins null-extend them.
    catalog.Add("kfq_2.db", {Text("QA01", 6), Number("QE14"), {"qe_one", FieldType::SmallInt, 0}},
                {{T("110001"), F(100), I(1)}, {T("110001"), F(50), I(1)}, {T("110002"), N, I(1)}});
    // Created without rows; the result-table test fills it with insert, update and delete.
    catalog.Add("kfq_r.db", {Text("编号", 10), Text("字段值", 10), Text("字段名", 10), Text("错误信息", 80),
                             Text("状态", 4), Text("序号", 10)});
    // The id 2 name really begins with a double quote, which is why the delete at the
    // send-register test needs the doubled-quote literal to match it.
    catalog.Add("sendname.db", {Number("id"), Text("name", 40), Text("text", 60)},
                {{F(2), T("\"kfq_1.db"), T("old")}, {F(1), T("kfq_r.db"), T("result")}});
  }

  // Any EngineError propagates to the test, which either expects it or fails on it.
  Result Run(const std::string& sql) { return RunStatement(sql, catalog); }

  MemoryCatalog catalog;
};

// For 110003 the null QC05 makes the range test unknown, and not(unknown) stays unknown, so it is
// not reported. 6000 passes the range, so not(...) is false. Only -5 and -1 remain.
TEST_F(StatementsTest, PlainRuleReportsOnlyRecordsWhoseConditionIsFalse) {
  const Result result =
      Run("select QA01 编号,QC05 字段值 from \"kfq_1.db\" where not (QC05>=0 and QC05<=1e9)");
  ASSERT_TRUE(result.has_result_set);
  EXPECT_EQ(Column(result, 0), (std::vector<std::string>{"110002", "110004"}));  // null QC05 is unknown
  ASSERT_EQ(result.columns.size(), 2u);
  // An aliased plain column keeps its source's type and size, here QA01's String of 6.
  EXPECT_EQ(result.columns[0], (FieldDef{"编号", FieldType::String, 6}));
  EXPECT_EQ(result.columns[1].name, "字段值");
  EXPECT_EQ(result.columns[1].type, FieldType::Float);
}

// 110002 has is_chge "2" and 110004 has "1", so both pass the extra filter in table order. 110003
// (null is_chge) was already out through its null QC05.
TEST_F(StatementsTest, PlainRuleWithKindFourFilterAndExtraColumn) {
  const Result result = Run(
      "select QA01 编号,QC05 字段值,is_chge from \"kfq_1.db\" where not (QC05>=0)"
      " and (is_chge=\"1\" or is_chge=\"2\")");
  EXPECT_EQ(Column(result, 0), (std::vector<std::string>{"110002", "110004"}));
  EXPECT_EQ(Column(result, 2), (std::vector<std::string>{"2", "1"}));
}

// Inserting without 字段名 leaves it null, and the update then stamps exactly those two rows.
TEST_F(StatementsTest, ResultRowsAreAppendedThenStampedByTheirNullField) {
  Result insert = Run(
      "insert into kfq_r.db (编号,字段值) select QA01 编号,QC05 字段值 from \"kfq_1.db\" where not (QC05>=0)");
  EXPECT_FALSE(insert.has_result_set);
  EXPECT_EQ(insert.rows_affected, 2u);
  Result update = Run(
      "update kfq_r.db set 字段名='QC05',错误信息='总收入不能为负',状态='错误' where 字段名 IS NULL");
  EXPECT_EQ(update.rows_affected, 2u);
  // These rows already carry a 字段名, and the first two were stamped above, so the next update finds
  // no null 字段名 and affects 0.
  Run("insert into kfq_r.db (编号,字段值,字段名,状态) values ('110009','x','qb03','警告'), (null,'','qj25','错误')");
  EXPECT_EQ(Run("update kfq_r.db set 错误信息='m' where 字段名 IS NULL").rows_affected, 0u);

  // The float -5 went into a text column as its shortest text.
  EXPECT_EQ(catalog.Get("kfq_r.db").rows()[0][1], T("-5"));

  // Only the qj25 row has a null 编号; the 110009 row has qb03, so exactly one row goes.
  EXPECT_EQ(Run("delete from kfq_r.db where 编号 is null and (字段名='qj25' or 字段名='qj26' or "
                "字段名='qj27' or 字段名='qj01')")
                .rows_affected,
            1u);
  // 110009 (警告) comes first. The two 错误 rows tie on 状态 and fall back to 编号 ascending.
  const Result sorted = Run("select * from kfq_r.db order by 状态 desc,编号");
  // "警告" sorts after "错误" in GBK, so it comes first descending.
  EXPECT_EQ(Column(sorted, 0), (std::vector<std::string>{"110009", "110002", "110004"}));
  EXPECT_EQ(sorted.columns.size(), 6u);
}

// The newlines inside the OR list are plain whitespace. Excluding 0610 and 6310 leaves 4710 and
// 9999.
TEST_F(StatementsTest, CodeListBatchesKeepRecordsOutsideEveryCode) {
  const Result first = Run(
      "select QA01 编号,QB03 字段值 from \"kfq_1.db\" where not (QB03='0610'\n or QB03='6310'\n)");
  EXPECT_EQ(Column(first, 1), (std::vector<std::string>{"4710", "9999"}));
  catalog.Add("tmp_r.DB", {Text("编号", 10), Text("字段值", 10)});
  Run("insert into tmp_r.DB select QA01 编号,QB03 字段值 from \"kfq_1.db\" where not (QB03='0610')");
  // The table was added as tmp_r.DB and is read here as tmp_r.db. tmp_r holds 110002/6310,
  // 110003/4710 and 110004/9999, and excluding 4710 and 9999 leaves 110002.
  const Result next = Run("select 编号,字段值 from tmp_r.db where not (字段值='4710'\n or 字段值='9999')");
  EXPECT_EQ(Column(next, 0), (std::vector<std::string>{"110002"}));
}

// 110001 joins two rows (sum 150, count 2). 110002 joins one row with a null QE14: the sum is
// null, but count(b.QA01) counts the non-null key as 1. 110003 and 110004 join nothing, giving a
// null sum and a count of 0.
TEST_F(StatementsTest, GroupedRuleLeftJoinsAndGroups) {
  const Result result = Run(
      "select a.QA01 编号,sum(b.QE14) 产品收入,count(b.QA01) 产品数 from \"kfq_1.db\" a left join "
      "\"kfq_2.db\" b on a.QA01=b.QA01 group by a.QA01");
  EXPECT_EQ(Column(result, 0), (std::vector<std::string>{"110001", "110002", "110003", "110004"}));
  EXPECT_EQ(Column(result, 1), (std::vector<std::string>{"150", "", "", ""}));
  EXPECT_EQ(Column(result, 2), (std::vector<std::string>{"2", "1", "0", "0"}));
  EXPECT_EQ(result.columns[1].type, FieldType::Float);
  EXPECT_EQ(result.columns[2].type, FieldType::Integer);

  // The second step reads the saved result by its column names.
  catalog.Add("tmp.db", result.columns, result.rows);
  // 产品数=0 picks 110003 and 110004. 110002 has a count of 1 and a null sum, so 产品收入<100 is unknown
  // and it is left out. 110001 has 150.
  const Result faults = Run("select 编号,产品数 from tmp.db where (产品数=0 or 产品收入<100)");
  EXPECT_EQ(Column(faults, 0), (std::vector<std::string>{"110003", "110004"}));
}

TEST_F(StatementsTest, SendRegisterTakesDoubleQuotedNamesAsLiterals) {
  // Inside a double-quoted literal a doubled quote stands for one quote. """kfq_1.db" therefore
  // reads as a value starting with a quote and matches the seeded row.
  EXPECT_EQ(Run("delete from sendname.db where id=2 and name=\"\"\"kfq_1.db\"").rows_affected, 1u);
  // In the values list a double-quoted token is a text value, not a column name.
  Run("insert into sendname.db (id,name,text) values (2,\"kfq_1.db\",'企业数据')");
  Run("delete from sendname.db where id=1 and name='kfq_r.db'");
  Run("insert into sendname.db (id,name,text) values (1,'kfq_r.db','校验结果')");
  // After both deletes and inserts the rows stand in insertion order: id 2, then id 1.
  const auto& rows = catalog.Get("sendname.db").rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (Row{F(2), T("kfq_1.db"), T("企业数据")}));
  EXPECT_EQ(rows[1][1], T("kfq_r.db"));
}

// qa_one is 1 in all four rows, giving 4. QC02 skips its null: 10 + 20 + 5 = 35.
TEST_F(StatementsTest, SummariesOverEmptyTablesGiveOneRowOfNullSumsAndZeroCounts) {
  const std::string sums = "select sum(a.qa_one) 企业数\n,sum(a.QC02) 工业总产值\n from \"kfq_1.db\" a";
  const Result full = Run(sums);
  ASSERT_EQ(full.rows.size(), 1u);
  EXPECT_EQ(full.rows[0], (Row{F(4), F(35)}));
  // Adding under an existing name with fields only leaves an empty kfq_1.db for the rest of this
  // test.
  catalog.Add("kfq_1.db", catalog.Get("kfq_1.db").fields());
  const Result empty = Run(sums);
  ASSERT_EQ(empty.rows.size(), 1u);
  EXPECT_EQ(empty.rows[0], (Row{N, N}));
  // A count over no rows still yields one row: an Integer 0, not a null.
  const Result count = Run("select count(qa02) 政策区企业数 from \"kfq_1.db\" where qa02='1'");
  EXPECT_EQ(count.rows, (std::vector<Row>{{I(0)}}));
  EXPECT_EQ(count.columns[0].type, FieldType::Integer);
}

// Grouped sums of amounts near 1e15 among ordinary ones: every order of the
// records gives the exact sum (all values are multiples of 1/64, so the
// exact sum is counted in 64ths), AVG its quotient.
TEST_F(StatementsTest, SumsAndAveragesAreExactWhateverTheOrderOfTheRecords) {
  // next_permutation visits every order only when it starts from the sorted order: 6 values give
  // 720 runs.
  std::vector<double> amounts{1e15 + 0.375, 3.015625, -1e15, 0.046875, 123.25, -7.5};
  std::sort(amounts.begin(), amounts.end());
  std::int64_t sixty_fourths = 0;
  // Multiplying by 64 is exact for doubles, and each amount is a whole number of 64ths, so the
  // cast loses nothing. 24 + 193 + 3 + 7888 - 480 = 7628, and the ±1e15 parts cancel.
  for (double amount : amounts) sixty_fourths += static_cast<std::int64_t>(amount * 64);
  // exact = 7628 / 64 = 119.1875. Summing left to right in doubles can miss it: near 1e15 the
  // spacing is 0.125, so 1e15 + 0.375 + 0.046875 cannot keep the 0.046875.
  const double exact = static_cast<double>(sixty_fourths) / 64;
  do {
    std::vector<Row> rows;
    for (double amount : amounts) rows.push_back({T("1"), F(amount)});
    catalog.Add("t.db", {Text("g", 1), Number("v")}, rows);
    const Result result = Run("select g,sum(v) s,avg(v) a from t.db group by g");
    ASSERT_EQ(result.rows.size(), 1u);
    ASSERT_EQ(result.rows[0][1], F(exact));
    // ASSERT stops at the first failing order rather than reporting up to 720 failures.
    ASSERT_EQ(result.rows[0][2], F(exact / 6));
  } while (std::next_permutation(amounts.begin(), amounts.end()));
}

// qa02='1' matches 110001, 110003 and 110004. qb07='2' or null matches 110002 and 110003. qb07='1'
// matches 110001 and 110004.
TEST_F(StatementsTest, CountsWithConditionsOnNullFields) {
  EXPECT_EQ(Run("select count(qa02) 政策区企业数 from \"kfq_1.db\" where qa02='1'").rows[0][0], I(3));
  EXPECT_EQ(Run("select count(*) 区外企业数 from \"kfq_1.db\" where qb07='2' or qb07 is null").rows[0][0],
            I(2));
  EXPECT_EQ(Run("select count(qb07) 进区数 from \"kfq_1.db\" where qb07='1'").rows[0][0], I(2));
}

// Three one-row tables with no condition give one row. Columns follow the from list, and kfq4hz
// keeps its Integer type.
TEST_F(StatementsTest, UnconditionedCommaJoinConcatenatesColumnsInTableOrder) {
  catalog.Add("kfq1hz.db", {Number("企业数"), Number("工业总产值")}, {{F(4), F(35)}});
  catalog.Add("kfq2hz.db", {Number("产品数")}, {{F(3)}});
  catalog.Add("kfq4hz.db", {{"政策区企业数", FieldType::Integer, 0}}, {{I(3)}});
  const Result result = Run("select * from kfq1hz.db,kfq2hz.db,kfq4hz.db");
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(result.rows[0], (Row{F(4), F(35), F(3), I(3)}));
  std::vector<std::string> names;
  for (const FieldDef& column : result.columns) names.push_back(column.name);
  EXPECT_EQ(names, (std::vector<std::string>{"企业数", "工业总产值", "产品数", "政策区企业数"}));
}

// Only 110001 has qc05 >= 5000, and its prefix "06" lies within "06".."46". The double-quoted
// bounds compare as text.
TEST_F(StatementsTest, ListBuildersFilterBySubstringAndSortByIncome) {
  const Result industrial = Run(
      "select qa01 报表编号\n,qa04 企业名称\n,qc05 总收入\n from \"kfq_1.db\" where qc05>=5000 and "
      "SUBSTRING(qb03 FROM 1 FOR 2)>=\"06\" and SUBSTRING(qb03 FROM 1 FOR 2)<=\"46\" order by qc05 desc");
  EXPECT_EQ(Column(industrial, 0), (std::vector<std::string>{"110001"}));
  const Result service = Run(
      "select qa01 报表编号,qb03 行业代码 from \"kfq_1.db\" where SUBSTRING(qb03 FROM 1 FOR 2)=\"63\"    or "
      "SUBSTRING(qb03 FROM 1 FOR 2)=\"64\" or  SUBSTRING(qb03 FROM 1 FOR 2)=\"75\" order by qc05 desc");
  EXPECT_EQ(Column(service, 0), (std::vector<std::string>{"110002"}));
  // A single blank is a value; an empty field is null and does not qualify.
  const Result listed = Run("select qa01 报表编号 from \"kfq_1.db\" where qb15<>' ' order by qc05 desc");
  // QB15 is '1', null, ' ', '2'. The blank fails <>, and the null is unknown. qc05 descending puts
  // 6000 before -1.
  EXPECT_EQ(Column(listed, 0), (std::vector<std::string>{"110001", "110004"}));
}

// Descending qc05 gives 6000, -1, -5, then the null. The qa02 sort keeps the three '1' rows in
// table order, so equal keys keep their input order. order by 2 sorts on qa01.
TEST_F(StatementsTest, OrderByDescendingPutsNullsLastAndKeepsTies) {
  const Result result = Run("select qa01, qa02 from \"kfq_1.db\" order by qc05 desc");
  EXPECT_EQ(Column(result, 0), (std::vector<std::string>{"110001", "110004", "110002", "110003"}));
  const Result ties = Run("select qa01 from \"kfq_1.db\" order by qa02");
  EXPECT_EQ(Column(ties, 0), (std::vector<std::string>{"110001", "110003", "110004", "110002"}));
  const Result by_position = Run("select qa04, qa01 from \"kfq_1.db\" order by 2 desc");
  EXPECT_EQ(Column(by_position, 1).front(), "110004");
}

// The backslash is part of the table's name. The unquoted tmp\kfq_1 without .db is expected to
// find this table.
TEST_F(StatementsTest, RenumberingReadsTheSubmittedCopyAndUpdatesIt) {
  catalog.Add("tmp\\kfq_1.db", {Text("qa01", 6), Text("qa03", 10), Text("qa04", 100)},
              {{T("110001"), T("A1"), T("甲公司")}, {T("120001"), T("A2"), T("乙公司")},
               {T("110003"), T("B3"), T("戊公司")}, {T("130000"), T("C9"), T("新公司")}});
  const Result list = Run("select qa01 原报表编号,qa01 修改后编号,qa03 法人代码,qa04 企业名称 from tmp\\kfq_1");
  ASSERT_EQ(list.columns.size(), 4u);
  EXPECT_EQ(list.columns[0].name, "原报表编号");
  EXPECT_EQ(list.columns[1].name, "修改后编号");
  // Both output columns read qa01, so before renumbering they are equal.
  EXPECT_EQ(list.rows[1][0], list.rows[1][1]);

  // 120001 shares A2 with 110002 under another number. 110003 keeps its number but has B3 instead
  // of A3. 110001/A1 matches fully, and 130000/C9 matches nothing.
  const Result conflicts = Run(
      "select b.qa01 原报表编号,b.qa01 修改后编号,b.qa03 法人代码,b.qa04 企业名称 from \"kfq_1.db\" "
      "a,tmp\\kfq_1.db b where ((a.qa03=b.qa03) and (a.qa01!=b.qa01)) or ((a.qa03!=b.qa03) and "
      "(a.qa01=b.qa01))");
  EXPECT_EQ(Column(conflicts, 0), (std::vector<std::string>{"120001", "110003"}));

  // The double-quoted table name and both double-quoted values work here. The changed record is
  // updated in place, still at index 1.
  EXPECT_EQ(Run("update \"tmp\\kfq_1.db\" set qa01=\"110009\" where qa01=\"120001\"").rows_affected, 1u);
  EXPECT_EQ(catalog.Get("tmp\\kfq_1.db").rows()[1][0], T("110009"));
}

// Only 110001's two products survive: 110002's product has a null QE14, which fails QE14>0. They
// are ordered by the alias 产品收入.
TEST_F(StatementsTest, QueryWindowStatementsWithJoinFilterAndCaptionOrder) {
  const Result query = Run(
      "select a.qa01 报表编号\n,a.qa04 企业名称\n,b.QE14 产品收入\n from \"kfq_1.db\" a,\"kfq_2.db\" b\n"
      " where(a.qa01=b.qa01)\n and ( (is_chge=\"1\" or is_chge=\"2\"))\n and (b.QE14>0)\n"
      " order by 产品收入\n desc");
  EXPECT_EQ(Column(query, 2), (std::vector<std::string>{"100", "50"}));
  // The null qb07 (110003) is one group, listed first, and its qc05 sum is null. Group '1' is 6000
  // + -1 = 5999, and group '2' is -5.
  const Result statistics = Run(
      "select a.qb07 进区\n,sum(\na.qc05) 总收入合计\n,sum(a.qc02) 工业总产值合计\n from \"kfq_1.db\" a\n"
      " group by a.qb07");
  EXPECT_EQ(Column(statistics, 0), (std::vector<std::string>{"", "1", "2"}));  // nulls form one group
  EXPECT_EQ(Column(statistics, 1), (std::vector<std::string>{"", "5999", "-5"}));
  EXPECT_EQ(statistics.columns[1].name, "总收入合计");
}

// The is null filter keeps P2, and jb01 keeps its String 40 definition.
TEST_F(StatementsTest, StarFormsAndUnreportedProjects) {
  catalog.Add("gjxm.db", {Text("jb00", 10), Text("jb01", 40), Text("jb02", 10), Text("is_chge", 1)},
              {{T("P1"), T("项目一"), T("x"), T("1")}, {T("P2"), T("项目二"), T("y"), N}});
  const Result unreported = Run("select jb00,jb01,jb02 from \"gjxm.db\" where is_chge is null");
  EXPECT_EQ(Column(unreported, 0), (std::vector<std::string>{"P2"}));
  EXPECT_EQ(unreported.columns[1], (FieldDef{"jb01", FieldType::String, 40}));

  // b.* expands to kfq_2's three columns. Left-join rows: 110001 twice, 110002 once, then 110003
  // and 110004 unmatched, five in all.
  const Result table_star = Run("Select b.*, a.QA04 from \"kfq_1.db\" a left join kfq_2.db b on a.qa01=b.qa01");
  ASSERT_EQ(table_star.columns.size(), 4u);
  EXPECT_EQ(table_star.rows.size(), 5u);
  EXPECT_EQ(table_star.rows[3], (Row{N, N, N, T("丙公司")}));  // null-extended
}

// count(*) is named COUNT, bare columns are upper-cased, the repeat takes _1, and the expression
// at position 4 becomes EXPR4.
TEST_F(StatementsTest, GeneratedAndRepeatedColumnNames) {
  const Result result = Run("select count(*), qa01, qa01, qc05*2 from kfq_1.db group by qa01, qc05");
  std::vector<std::string> names;
  for (const FieldDef& column : result.columns) names.push_back(column.name);
  EXPECT_EQ(names, (std::vector<std::string>{"COUNT", "QA01", "QA01_1", "EXPR4"}));
  EXPECT_EQ(result.columns[3].type, FieldType::Float);

  // A suffix skips names the select list already has, and a name's later
  // repeats go on from its last suffix (thousands of repeats stay cheap).
  std::string many = "select qa01, qa01, qa03 qa01_1, qa01";
  // 3004 columns. QA01 appears 3003 times, so its repeats take _2 through _3003, skipping _1,
  // which the alias qa01_1 already holds regardless of case.
  for (int i = 0; i < 3000; ++i) many += ", qa01";
  names.clear();
  for (const FieldDef& column : Run(many + " from kfq_1.db").columns) names.push_back(column.name);
  ASSERT_EQ(names.size(), 3004u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
            (std::vector<std::string>{"QA01", "QA01_2", "qa01_1", "QA01_3", "QA01_4"}));
  EXPECT_EQ(names.back(), "QA01_3003");
}

// A statement that succeeds yields Kind::State with "no error", so a missing error shows as a
// mismatch, not a crash.
TEST_F(StatementsTest, ErrorsNameTheProblemAndWhere) {
  auto error_of = [this](const std::string& sql) {
    try {
      Run(sql);
    } catch (const EngineError& error) {
      return std::pair{error.kind(), std::string(error.what())};
    }
    return std::pair{EngineError::Kind::State, std::string("no error")};
  };
  EXPECT_EQ(error_of("select qc99 from \"kfq_1.db\""),
            std::pair(EngineError::Kind::NoSuchField, std::string("unknown column qc99 in kfq_1.db")));
  EXPECT_EQ(error_of("select * from nosuch.db").first, EngineError::Kind::NoSuchTable);
  EXPECT_EQ(error_of("select qa01 from kfq_1.db\nwhere qc05 >> 1"),
            std::pair(EngineError::Kind::Syntax, std::string("SQL语句第2行第13列“>”附近有语法错误")));
  // The text is 31 characters long, so the unexpected end is reported at column 32, one past the
  // last character.
  EXPECT_EQ(error_of("select qa01 from kfq_1.db where").second, "SQL语句在第1行第32列处意外结束");
  // Binary input is quoted as text.
  EXPECT_EQ(error_of("select qa01 from kfq_1.db where qc05>1 \xFF\xFE").second, "SQL语句第1行第40列“\\xFF\\xFE”附近有语法错误");
  // The literal is split so the \x01 escape does not absorb the hex digit 'e' that follows it.
  EXPECT_EQ(error_of("sel\x01" "ect").second, "SQL语句第1行第4列“\\x01”附近有语法错误");
  EXPECT_EQ(error_of("select qa01 from kfq_1.db union select qa01 from kfq_2.db").first,
            EngineError::Kind::Unsupported);
  EXPECT_EQ(error_of("select qa01 from kfq_1.db where qa01 in (select qa01 from kfq_2.db)").first,
            EngineError::Kind::Unsupported);
  EXPECT_EQ(error_of("select case when qc05 > 0 then 'a' end from kfq_1.db").first,
            EngineError::Kind::Unsupported);
  EXPECT_EQ(error_of("select count(distinct qa02) from kfq_1.db").first, EngineError::Kind::Unsupported);
  EXPECT_EQ(error_of("create table x (a int)").first, EngineError::Kind::Unsupported);
  EXPECT_EQ(error_of("select a.qa01 from kfq_1.db a right join kfq_2.db b on a.qa01=b.qa01").first,
            EngineError::Kind::Unsupported);
  // qa01 exists in both tables, and an unqualified name that fits two tables is refused as
  // NoSuchField.
  EXPECT_EQ(error_of("select qa01 from kfq_1.db a, kfq_2.db b").first, EngineError::Kind::NoSuchField);
  // qa02 is neither grouped nor aggregated.
  EXPECT_EQ(error_of("select qa02, sum(qc05) from kfq_1.db group by qa01").first, EngineError::Kind::Syntax);
  EXPECT_EQ(error_of("select qa01 from kfq_1.db where qa04 > 3").first, EngineError::Kind::TypeMismatch);
  // Positions must name an existing column. 5 is past the single column, and 1e30 is no usable
  // position.
  EXPECT_EQ(error_of("select qa01 from kfq_1.db order by 5").first, EngineError::Kind::Syntax);
  EXPECT_EQ(error_of("select qa01 from kfq_1.db order by 1e30").first, EngineError::Kind::Syntax);
  // Inserts report unknown columns with the same wording as selects.
  EXPECT_EQ(error_of("insert into kfq_2.db (QA01, nope) values ('1', 2)").second,
            "unknown column nope in kfq_2.db");
  EXPECT_EQ(error_of("insert into kfq_2.db (QA01, QE14) values ('1', 'abc')").first,
            EngineError::Kind::TypeMismatch);
}

// Keywords, column and table names and the alias A/a match regardless of ASCII case. The insert
// without a column list fills all three kfq_2 columns in order.
TEST_F(StatementsTest, KeywordsAndNamesIgnoreAsciiCase) {
  const Result result = Run("SeLeCt Qa01 编号 FROM \"KFQ_1.DB\" A WhErE a.QC05 < 0 OrDeR By 编号 DESC");
  EXPECT_EQ(Column(result, 0), (std::vector<std::string>{"110004", "110002"}));
  const Result with_as = Run("select QA01 AS 编号, QA04 as \"企业名称\" from kfq_1.db where QA01 = '110001'");
  EXPECT_EQ(with_as.columns[0].name, "编号");
  EXPECT_EQ(with_as.columns[1].name, "企业名称");
  EXPECT_EQ(Run("insert into \"KFQ_2.db\" values ('110003', 1, 1)").rows_affected, 1u);
}

// ASCII text sorts before these Chinese texts. count and min/max skip the null, avg(n) is
// (1+2+3+4)/4 = 2.5, and an ascending sort puts the null first. sum refuses text.
TEST_F(StatementsTest, MinMaxAndOrderOfTextFollowGbk) {
  catalog.Add("msg.db", {Text("状态", 4), Number("n")},
              {{T("警告"), F(1)}, {T("错误"), F(2)}, {N, F(3)}, {T("OK"), F(4)}});
  const Result extremes = Run("select min(状态) lo, max(状态) hi, count(状态) c, avg(n) a from msg.db");
  EXPECT_EQ(extremes.rows[0], (Row{T("OK"), T("警告"), I(3), F(2.5)}));
  EXPECT_EQ(extremes.columns[0], (FieldDef{"lo", FieldType::String, 4}));
  const Result sorted = Run("select 状态 from msg.db order by 状态");
  EXPECT_EQ(Column(sorted, 0), (std::vector<std::string>{"", "OK", "错误", "警告"}));
  EXPECT_THROW(Run("select sum(状态) from msg.db"), EngineError);
}

// The SmallInt and Float codes match by value, and null codes never match. With the extra c.code >
// 1 in ON, code 1 stays unmatched yet keeps its row as a null label.
TEST_F(StatementsTest, JoinsMatchIntegerAndFloatKeysAndSkipNullKeys) {
  catalog.Add("codes.db", {{"code", FieldType::SmallInt, 0}, Text("label", 4)},
              {{I(1), T("一")}, {I(2), T("二")}, {N, T("空")}});
  catalog.Add("facts.db", {Number("code"), Number("v")}, {{F(2), F(20)}, {F(1), F(10)}, {N, F(0)}, {F(2), F(21)}});
  const Result inner = Run("select f.v, c.label from facts.db f, codes.db c where f.code = c.code");
  EXPECT_EQ(Column(inner, 1), (std::vector<std::string>{"二", "一", "二"}));
  const Result left = Run("select f.v, c.label from facts.db f left join codes.db c on c.code = f.code and c.code > 1");
  EXPECT_EQ(Column(left, 1), (std::vector<std::string>{"二", "", "", "二"}));
  // Only the facts row with a null code finds no match, so its v of 0 is the one kept.
  const Result filtered =
      Run("select f.v from facts.db f left join codes.db c on f.code = c.code where c.label is null");
  EXPECT_EQ(Column(filtered, 0), (std::vector<std::string>{"0"}));
}

// Sizes come out as: two substring characters at up to 2 GBK bytes each (4), 'abc' (3), '中文' (4),
// 6 + 1 for the concatenation (7), upper keeps 100, and the cast gives 8.
TEST_F(StatementsTest, ResultColumnSizesOfStringExpressions) {
  const Result result = Run(
      "select substring(QB03 from 1 for 2) a, 'abc' b, '中文' c, QA01 || QB07 d, upper(QA04) e, "
      "cast(QC05 as char(8)) f from kfq_1.db");
  std::vector<int> sizes;
  for (const FieldDef& column : result.columns) {
    EXPECT_EQ(column.type, FieldType::String) << column.name;
    sizes.push_back(column.size);
  }
  // Two characters may take four GBK bytes; the field holds four.
  EXPECT_EQ(sizes, (std::vector<int>{4, 3, 4, 7, 100, 8}));
  EXPECT_EQ(result.rows[0][5], T("6000"));
}

TEST_F(StatementsTest, InsertedValuesTakeTheFieldTypes) {
  catalog.Add("typed.db", {Text("s", 4), Number("f"), {"i", FieldType::SmallInt, 0}, {"d", FieldType::Date, 0}});
  // Values are converted to the field types: 12.5 becomes text "12.5", ' 7 ' becomes the number 7,
  // and 3.9 goes into the SmallInt as 3.
  Run("insert into typed.db values (12.5, ' 7 ', 3.9, '2011-02-28')");
  // Unlisted fields become null, and the empty text is stored as a null too.
  Run("insert into typed.db (d, s) values (null, '')");
  const auto& rows = catalog.Get("typed.db").rows();
  EXPECT_EQ(rows[0], (Row{T("12.5"), F(7), I(3), Value::FromDate(*MakeDate(2011, 2, 28))}));
  EXPECT_EQ(rows[1], (Row{N, N, N, N}));
  auto kind_of = [this](const std::string& sql) {
    try {
      Run(sql);
    } catch (const EngineError& error) {
      return error.kind();
    }
    return EngineError::Kind::State;
  };
  // 40000 is refused as InvalidValue for the SmallInt field. A date that does not exist, a value
  // count that differs from the column list, and a repeated column are each refused with the kind
  // shown.
  EXPECT_EQ(kind_of("insert into typed.db (i) values (40000)"), EngineError::Kind::InvalidValue);
  EXPECT_EQ(kind_of("insert into typed.db (d) values ('2011-02-30')"), EngineError::Kind::TypeMismatch);
  EXPECT_EQ(kind_of("insert into typed.db (s, f) values ('a')"), EngineError::Kind::Syntax);
  EXPECT_EQ(kind_of("insert into typed.db (s, s) values ('a', 'b')"), EngineError::Kind::Syntax);
  EXPECT_EQ(catalog.Get("typed.db").rows().size(), 2u);  // nothing half-written
}

// Three 600-row copies make 216 million combinations, and c.v < 0 links no keys, so the statement
// is refused as Unsupported.
TEST_F(StatementsTest, RunawayCrossJoinEndsWithAnError) {
  std::vector<Row> rows;
  for (int i = 0; i < 600; ++i) rows.push_back({F(i)});
  catalog.Add("many.db", {Number("v")}, rows);
  EXPECT_TRUE(veltra::testing::ThrowsEngineError(
      [&] { Run("select count(*) from many.db a, many.db b, many.db c where c.v < 0"); }, EngineError::Kind::Unsupported));
  // Joined on a key, the same tables are cheap.
  EXPECT_EQ(Run("select count(*) from many.db a, many.db b, many.db c where a.v = b.v and c.v = b.v")
                .rows[0][0],
            I(600));
}

// DISTINCT gives '1' and '2'. Only 110001 has more than one kfq_2 row.
TEST_F(StatementsTest, DistinctAndHaving) {
  const Result distinct = Run("select distinct qa02 from kfq_1.db");
  EXPECT_EQ(Column(distinct, 0), (std::vector<std::string>{"1", "2"}));
  const Result having = Run("select qa01, count(*) n from kfq_2.db group by qa01 having count(*) > 1");
  EXPECT_EQ(Column(having, 0), (std::vector<std::string>{"110001"}));
}

// Comments are no arithmetic; a name, an aggregate or a position means one thing or is refused.
TEST_F(StatementsTest, CommentsNamesAggregatesAndPositionsMeanOneThing) {
  const std::pair<std::string, std::string> cases[] = {  // the first row's QA01, or "refused"
      {"select QA01 from kfq_1.db where QC02 = 10 --10 \n order by 1 -- QC02", "110001"},
      {"select QA01 from kfq_1.db where QC02 = /* 2 * */ 10", "110001"},
      {"select QA01 from kfq_1.db where QC02 = 10 /* unclosed", "refused"},
      {"select a.QA01 from kfq_1.db a, kfq_2.db a", "refused"},
      {"select kfq_1.QA01 from kfq_1.db, kfq_1.db", "refused"},
      {"select QC02*1000000000000001 from kfq_1.db group by QC02*1000000000000000", "refused"},
      {"select QA01 from kfq_1.db order by -1", "refused"},
  };
  for (const auto& [sql, first] : cases) {
    try {
      EXPECT_EQ(Column(Run(sql), 0).at(0), first) << sql;
    } catch (const EngineError& error) {
      // Errors of other kinds are compared by their message, so an unexpected kind shows its text
      // in the failure.
      EXPECT_EQ(error.kind() == EngineError::Kind::Syntax ? "refused" : error.what(), first) << sql;
    }
  }
  // QC02 sums to 35, so the sums are 35 × 1000000000000001 and 35 × 1000000000000000. These still
  // differ as doubles (spacing 4 near 3.5e16), which shows the two constants stay distinct.
  const Result sums = Run("select sum(QC02*1000000000000001), sum(QC02*1000000000000000) from kfq_1.db");
  EXPECT_NE(sums.rows.at(0).at(0).AsDouble(), sums.rows.at(0).at(1).AsDouble());
}

}  // namespace
}  // namespace veltra::sql
