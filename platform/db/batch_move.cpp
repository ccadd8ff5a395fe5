/*
 * Turns the records of a data set, or rows handed in, into rows of a destination table and appends
 * them with one store call. Execute opens whatever it finds closed through OpenForMove, and the
 * returned CloseAfter guards close it again on every exit, normal or thrown. Each row's width is
 * checked first, then its values are converted column by column, and ConvertRecord adds the
 * 1-based source record number to any refusal. Insert then fills the numbering field, settles a
 * pending edit of the destination and passes all rows to the store at once.
 */
#include "platform/db/batch_move.h"

#include "platform/db/field_value.h"
#include "platform/db/record_store.h"

namespace veltra::db {
namespace {

// Only more source columns than target fields is refused. Fewer are allowed, because each row is
// sized to the target afterwards and the missing columns stay null.
void CheckWidth(std::size_t columns, const FieldDefs& target, std::string_view owner) {
  if (columns <= target.size()) return;
  ErrorSubject subject;
  subject.table = std::string(owner);
  subject.reason = "源数据有" + std::to_string(columns) + "列，表只有" + std::to_string(target.size()) + "个字段";
  throw EngineError(EngineError::Kind::TypeMismatch, std::string(owner) + ": " + subject.reason, subject);
}

// Converts the first `columns` values of a record with `convert`, naming
// the source record in a refusal.
template <typename Convert>
void ConvertRecord(std::size_t record, std::size_t columns, const FieldDefs& target, Convert convert) {
  for (std::size_t c = 0; c < columns; ++c) {
    try {
      convert(c, target[c]);
    } catch (const EngineError& error) {
      // The refused value's subject is kept and only extended, so a post handler still sees the
      // same table and field, with the record number r + 1 added (3 for r = 2).
      ErrorSubject subject = error.subject();
      subject.reason += "（源数据第" + std::to_string(record + 1) + "条记录）";
      throw EngineError(error.kind(), std::string(error.what()) + " (batch move, source record " +
                                          std::to_string(record + 1) + ")",
                        subject);
    }
  }
}

// What the move opens it closes again, so that the caller can empty or
// rewrite the tables right after it.
struct CloseAfter {
  // Null when the data set was already open, so the destructor leaves a caller's open data set
  // open.
  DataSet* data_set;
  ~CloseAfter() {
    if (data_set) data_set->Close();
  }
};

CloseAfter OpenForMove(DataSet& data_set) {
  if (data_set.Active()) return {nullptr};
  data_set.Open();
  return {&data_set};
}

}  // namespace

std::vector<Row> ConvertRows(DataSet& source, const FieldDefs& target, std::string_view owner,
                             const formats::CodePage& code_page) {
  const std::size_t columns = source.FieldLayout().size();
  CheckWidth(columns, target, owner);
  // The count is taken once, and every row is converted before anything is inserted, so a refusal
  // in the last record writes none.
  const std::size_t count = static_cast<std::size_t>(source.RecordCount());
  std::vector<Row> rows;
  rows.reserve(count);
  for (std::size_t r = 0; r < count; ++r) {
    const Row& from = source.RecordAt(r);
    // Sized to the target rather than the source: columns past the source's width keep a default,
    // null Value.
    Row row(target.size());
    ConvertRecord(r, columns, target,
                  [&](std::size_t c, const FieldDef& field) { row[c] = ConvertToField(from[c], field, owner, code_page); });
    rows.push_back(std::move(row));
  }
  return rows;
}

std::size_t BatchMove::Execute() {
  if (!Source || !Destination) {
    throw EngineError(EngineError::Kind::State, "batch move needs a source and a destination");
  }
  // The guards are destroyed in reverse order, so the destination is closed before the source,
  // after Insert returns or throws.
  const CloseAfter close_source = OpenForMove(*Source);
  const CloseAfter close_destination = OpenForMove(*Destination);
  return Insert(ConvertRows(*Source, Destination->FieldLayout(), Destination->DisplayName(),
                            Destination->TextCodePage()));
}

std::size_t BatchMove::Execute(std::vector<Row> rows) {
  if (!Destination) throw EngineError(EngineError::Kind::State, "batch move needs a destination");
  const CloseAfter close_destination = OpenForMove(*Destination);
  const FieldDefs& layout = Destination->FieldLayout();
  const std::string owner = Destination->DisplayName();
  const formats::CodePage code_page = Destination->TextCodePage();
  // Rows may differ in width, so each one is checked on its own. Conversion happens in place, and
  // a refusal throws before Insert runs.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    Row& row = rows[r];
    const std::size_t columns = row.size();
    CheckWidth(columns, layout, owner);
    ConvertRecord(r, columns, layout,
                  [&](std::size_t c, const FieldDef& field) { ConvertInField(row[c], field, owner, code_page); });
    // Pads a short row with nulls up to the table's field count. Wider rows were already refused
    // above.
    row.resize(layout.size());
  }
  return Insert(std::move(rows));
}

std::size_t BatchMove::Insert(std::vector<Row> rows) {
  const FieldDefs& layout = Destination->FieldLayout();
  const std::size_t count = rows.size();
  // The number is the row's place in this move and does not continue from values already in the
  // table. With 3 rows the field gets "1", "2" and "3", each converted from text to the field's
  // type.
  if (!NumberField.empty()) {
    const std::string owner = Destination->DisplayName();
    const int numbered = FindField(layout, NumberField);
    if (numbered < 0) {
      throw EngineError(EngineError::Kind::NoSuchField, owner + " has no field " + NumberField + " to number the moved rows");
    }
    const FieldDef& field = layout[static_cast<std::size_t>(numbered)];
    for (std::size_t r = 0; r < count; ++r) {
      rows[r][static_cast<std::size_t>(numbered)] = ConvertToField(Value::Text(std::to_string(r + 1)), field, owner);
    }
  }
  // Posts or cancels a record being edited in the destination first, so that edit is settled
  // before the store changes under it.
  Destination->CheckBrowseMode();
  // Nothing to write: no group of writes, and none of its syncs.
  if (count == 0) return 0;
  Destination->store().InsertMany(std::move(rows));
  // Brings the destination's view up to the store's new version and tells its data sources about
  // the change.
  Destination->Refresh();
  return count;
}

}  // namespace veltra::db
