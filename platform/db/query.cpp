#include "platform/db/query.h"

#include "platform/db/database.h"
#include "platform/db/record_store.h"
#include "platform/sql/engine.h"
#include "platform/sql/statement_limits.h"

namespace veltra::db {

Query::Query(Database& database) : database_(database) {
  SQL.on_change = [this] { Close(); };
}

Query::~Query() {
  DetachSources();
  Close();
}

namespace {

// A statement without a result set is carried out and then refused here.
template <typename Result>
Result ResultSet(Result result, std::size_t& rows_affected) {
  rows_affected = result.rows_affected;
  if (!result.has_result_set) {
    throw EngineError(EngineError::Kind::State, "the statement was carried out but returns no result set");
  }
  return result;
}

// Results of more values than this give their pages back to the system
// when they are let go.
constexpr std::size_t kLargeResultValues = 1'000'000;

void DeleteResult(RecordStore* store) {
  const bool large = store->size() * store->fields().size() >= kLargeResultValues;
  delete store;
  if (large) sql::ReturnFreedMemory();
}

}  // namespace

std::shared_ptr<RecordStore> Query::OpenStore() {
  sql::PackedResult result = ResultSet(sql::RunStatementPacked(SQL.Text(), database_), rows_affected_);
  return std::shared_ptr<RecordStore>(new RecordStore("query", std::move(result.columns), std::move(result.rows)),
                                      DeleteResult);
}

std::vector<Row> Query::TakeRows() {
  Close();
  return ResultSet(sql::RunStatement(SQL.Text(), database_), rows_affected_).rows;
}

void Query::ExecSQL() {
  Close();
  rows_affected_ = sql::RunStatement(SQL.Text(), database_).rows_affected;
}

}  // namespace veltra::db
