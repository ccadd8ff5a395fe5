// The validation-shaped workload over a kfq_1.db of 20,000 records and its
// 60,000-record detail, and the renumbering's clash check of a submission
// of 20,000 enterprises against a folder of 80,000, run by our SQL engine
// over in-memory tables and by SQLite (in memory, prepared statements) in
// the same process; and a list of the 20,000 enterprise numbers written
// out after IN, against the join on the same key.
#include <cstdio>

#include "bench/common/kfq1_workload.h"
#include "bench/common/sqlite_mirror.h"
#include "platform/sql/engine.h"
#include "platform/types/error.h"
#include "schema/schema.h"
#include "tests/platform/sql/memory_catalog.h"
#include "tests/support/sqlite_oracle.h"

using namespace veltra;
using namespace veltra::bench;

namespace {

constexpr int kFolderRecords = 80000;
constexpr int kSubmittedRecords = 20000;
constexpr const char* kSubmittedTable = "tmp\\kfq_1.db";

// Both engines get the same generated rows from seed 2011. They agree when the total number of
// rows over all statements matches; the rows themselves are not compared.
bool RunValidation() {
  const Kfq1Data data = MakeKfq1Data(kMasterRecords, 2011);
  sql::testing::MemoryCatalog catalog;
  catalog.Add(kMasterTable, data.master_fields, data.master);
  catalog.Add(kDetailTable, data.detail_fields, data.detail);
  sqlite3* db = OpenSqliteWorkload(data);
  const std::vector<std::string> statements = ValidationWorkload(data.master_fields);

  auto start = std::chrono::steady_clock::now();
  std::size_t ours_rows = 0;
  for (const std::string& statement : statements) ours_rows += sql::RunStatement(statement, catalog).rows.size();
  const double ours = SecondsSince(start);

  start = std::chrono::steady_clock::now();
  const std::size_t sqlite_rows = RunSqlite(db, statements);
  const double theirs = SecondsSince(start);
  sqlite3_close(db);

  std::printf("statements: %zu (200 plain rules, 1 grouped rule, 1 sum of 77 columns)\n", statements.size());
  std::printf("rows: ours %zu, sqlite %zu\n", ours_rows, sqlite_rows);
  ReportRatio("validation statements in memory", ours, theirs);
  return ours_rows == sqlite_rows;
}

// The submission holds enterprises the folder lacks, except that one in a
// hundred brings a folder enterprise's legal code under a new number and
// one in a hundred a folder enterprise's number under a new legal code.
bool RunClashCheck() {
  // One generation with seed 2011 gives 100,000 records: the first 80,000 become the folder and
  // the last 20,000 the submission.
  std::vector<Row> rows = MakeRecords(kMasterTable, kFolderRecords + kSubmittedRecords, 2011);
  std::vector<Row> submitted(rows.begin() + kFolderRecords, rows.end());
  rows.resize(kFolderRecords);
  const FieldDefs& fields = schema::FindTable(kMasterTable)->fields;
  // This is a linear search that assumes the field exists.
  const auto position = [&fields](const char* name) {
    std::size_t at = 0;
    while (fields[at].name != name) ++at;
    return at;
  };
  const std::size_t number = position("QA01");
  const std::size_t legal_code = position("QA03");
  // Each pass plants two clashes. For i = 0, submission record 0 takes folder record 0's legal
  // code, and record 50 takes folder record 1's number. The last pass, i = 19,900, reaches folder
  // records 59,700 and 59,701, still within the 80,000, so 200 clashes are planted in all.
  for (std::size_t i = 0; i < submitted.size(); i += 100) {
    submitted[i][legal_code] = rows[i * 3][legal_code];
    submitted[i + 50][number] = rows[i * 3 + 1][number];
  }

  sql::testing::MemoryCatalog catalog;
  catalog.Add(kMasterTable, fields, rows);
  catalog.Add(kSubmittedTable, fields, submitted);
  sqlite3* db = OpenSqlite(":memory:");
  LoadSqlite(db, kMasterTable, fields, rows);
  LoadSqlite(db, kSubmittedTable, fields, submitted);
  // Both tables get the master's indexes, so SQLite's join can use them just as ours uses the
  // schema's.
  CreateSqliteIndexes(db, kMasterTable, SchemaIndexes(kMasterTable));
  CreateSqliteIndexes(db, kSubmittedTable, SchemaIndexes(kMasterTable));

  const std::string columns = "select b.qa01 原报表编号,b.qa01 修改后编号,b.qa03 法人代码,b.qa04 企业名称 from ";
  // A row is a clash when the same legal code appears under a different number, or the same number
  // under a different legal code.
  const std::string condition =
      " where ((a.qa03=b.qa03) and (a.qa01!=b.qa01)) or ((a.qa03!=b.qa03) and (a.qa01=b.qa01))";
  auto start = std::chrono::steady_clock::now();
  std::vector<std::string> ours_rows;
  try {
    // Our engine reaches the submitted table unquoted; SQLite below needs it quoted because of the
    // backslash.
    for (const auto& row : sql::RunStatement(columns + "\"kfq_1.db\" a,tmp\\kfq_1.db b" + condition, catalog).rows) {
      ours_rows.push_back(testing::CanonicalRow(row));
    }
  } catch (const EngineError& error) {
    std::printf("clash check refused after %.3f s: %s\n", SecondsSince(start), error.what());
    return false;
  }
  // The sort is part of our timed span.
  std::sort(ours_rows.begin(), ours_rows.end());
  const double ours = SecondsSince(start);

  start = std::chrono::steady_clock::now();
  const std::vector<std::string> sqlite_rows = SqliteRows(db, columns + "\"kfq_1.db\" a,\"tmp\\kfq_1.db\" b" + condition);
  const double theirs = SecondsSince(start);
  sqlite3_close(db);

  const bool same = SameContents("clashes", ours_rows, sqlite_rows);
  ReportRatio("clash check 20,000 against 80,000", ours, theirs);
  // An empty result fails the check even if both sides agree, since the planted clashes must be
  // found.
  return same && !ours_rows.empty();
}

bool RunInList() {
  const Kfq1Data data = MakeKfq1Data(kMasterRecords, 2011);
  sql::testing::MemoryCatalog catalog;
  catalog.Add(kMasterTable, data.master_fields, data.master);
  catalog.Add(kDetailTable, data.detail_fields, data.detail);
  std::size_t number = 0;
  while (data.master_fields[number].name != "QA01") ++number;
  std::string codes;
  // This builds the IN list of quoted numbers, with a comma before every one but the first. For
  // numbers 100001 and 100002 it gives '100001','100002'.
  for (const Row& row : data.master) codes += (codes.empty() ? "'" : ",'") + row[number].ToDisplayText() + "'";
  const auto count = [&](const std::string& statement, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    // at() throws if the count query returns no row.
    const Value counted = sql::RunStatement(statement, catalog).rows.at(0).at(0);
    seconds = SecondsSince(start);
    return counted.AsDouble();
  };
  double listed = 0, joined = 0;
  const double in_list = count("select count(*) from kfq_2.db where qa01 in (" + codes + ")", listed);
  const double by_key = count("select count(*) from kfq_2.db b, kfq_1.db a where b.qa01 = a.qa01", joined);
  // A ratio above 1 means the written-out list is slower than the join.
  std::printf("%-40s in list %8.3f s   join %8.3f s   ratio %6.2f\n", "20,000 codes over 60,000 rows", listed, joined,
              listed / joined);
  return in_list == by_key && in_list > 0;
}

}  // namespace

int main() {
  // All three checks run before the results are combined, so a failure in one never skips the
  // others.
  const bool validation_agrees = RunValidation();
  const bool clashes_agree = RunClashCheck();
  const bool lists_agree = RunInList();
  return validation_agrees && clashes_agree && lists_agree ? 0 : 1;
}
