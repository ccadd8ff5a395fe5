/*
 * Adapts a RecordStore to statement writes. Each incoming row is first converted, field by field,
 * to the store's field definitions. The whole batch then goes to the store's all-or-nothing
 * InsertMany, UpdateMany or RemoveMany. after_write_ runs only when that call returns without
 * throwing.
 */
#include "platform/db/store_table_source.h"

#include "platform/db/field_value.h"

namespace veltra::db {

StoreTableSource::StoreTableSource(std::shared_ptr<RecordStore> store, std::function<void()> after_write)
    : store_(std::move(store)), after_write_(std::move(after_write)) {}

void StoreTableSource::Convert(sql::Row& row) const {
  const FieldDefs& defs = store_->fields();
  // Resizes the row to the store's field count before conversion, so a row with too few values
  // gets extra default-constructed ones and extra values are dropped.
  row.resize(defs.size());
  const formats::CodePage code_page = store_->code_page();
  for (std::size_t i = 0; i < defs.size(); ++i) row[i] = ConvertToField(row[i], defs[i], store_->name(), code_page);
}

void StoreTableSource::InsertRows(std::vector<sql::Row> rows) {
  for (sql::Row& row : rows) Convert(row);
  store_->InsertMany(std::move(rows));
  after_write_();
}

void StoreTableSource::UpdateRows(std::vector<std::pair<std::size_t, sql::Row>> changes) {
  for (auto& [position, row] : changes) Convert(row);
  store_->UpdateMany(std::move(changes));
  after_write_();
}

void StoreTableSource::DeleteRows(const std::vector<std::size_t>& positions) {
  store_->RemoveMany(positions);
  after_write_();
}

}  // namespace veltra::db
