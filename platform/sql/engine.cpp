/*
 * Parses one statement text and runs it against the catalog according to its kind. A SELECT is
 * planned and then executed, with its rows built as Row or PackedRow depending on the template
 * argument. INSERT, UPDATE and DELETE report only how many rows they touched. The two public entry
 * points differ only in that row form.
 */
#include "platform/sql/engine.h"

#include <type_traits>

#include "platform/sql/modify_executor.h"
#include "platform/sql/parser.h"
#include "platform/sql/select_plan.h"

namespace veltra::sql {

namespace {

template <typename RowForm>
StatementResult<RowForm> Run(std::string_view statement, Catalog& catalog) {
  const Statement parsed = ParseStatement(statement);
  StatementResult<RowForm> result;
  switch (parsed.kind) {
    case Statement::Kind::Select: {
      const SelectPlan plan = PlanSelect(*parsed.select, catalog);
      result.has_result_set = true;
      result.columns = plan.columns;
      // Chosen at compile time, so each instantiation calls only the executor that matches its row
      // form.
      if constexpr (std::is_same_v<RowForm, PackedRow>) {
        result.rows = ExecuteSelectPacked(plan);
      } else {
        result.rows = ExecuteSelect(plan);
      }
      break;
    }
    case Statement::Kind::Insert: result.rows_affected = ExecuteInsert(*parsed.insert, catalog); break;
    case Statement::Kind::Update: result.rows_affected = ExecuteUpdate(*parsed.update, catalog); break;
    case Statement::Kind::Delete: result.rows_affected = ExecuteDelete(*parsed.remove, catalog); break;
  }
  return result;
}

}  // namespace

Result RunStatement(std::string_view statement, Catalog& catalog) { return Run<Row>(statement, catalog); }

PackedResult RunStatementPacked(std::string_view statement, Catalog& catalog) {
  return Run<PackedRow>(statement, catalog);
}

}  // namespace veltra::sql
