/*
 * Copies a record between two datasets field by field, pairing fields of the same name. Nulls of
 * Float, SmallInt and Integer fields arrive as 0. CheckFits can be called before Copy to refuse a
 * value that would be cut or rounded on the way. SetNullNumericFieldsToZero applies the same null
 * rule within one dataset, and PackTable reports a failed pack as false rather than throwing.
 */
#include "mainunit/dataset_helpers.h"

#include <filesystem>

#include "platform/db/field_value.h"
#include "platform/types/error.h"

namespace veltra::mainunit {

namespace {

// The types whose nulls the system stores as 0.
bool NullIsZero(FieldType type) {
  // AutoInc is not listed, so a null AutoInc value stays null.
  return type == FieldType::Float || type == FieldType::SmallInt || type == FieldType::Integer;
}

// Why `value` would not arrive in a field of `def` as it stands, given
// what the field would hold; empty when it would.
std::string WhyChanged(const Value& value, const Value& held, const FieldDef& def) {
  // Compares what the field would hold with the whole value as text. With size 4, "ABCDEF" held as
  // "ABCD" reports the width of 4 bytes.
  if (def.type == FieldType::String && def.size > 0) {
    const std::string whole = value.kind() == Value::Kind::Text ? std::string(value.text()) : value.ToDisplayText();
    if (held.text() != whole) return "超出字段宽度" + std::to_string(def.size) + "个字节";
  }
  const bool integer = def.type == FieldType::SmallInt || def.type == FieldType::Integer || def.type == FieldType::AutoInc;
  // For an integer field, a float of 2.5 held as 2 is refused, while 3.0 held as 3 passes.
  if (integer && value.kind() == Value::Kind::Float && static_cast<double>(held.integer()) != value.float_value()) {
    return "须是整数";
  }
  return {};
}

}  // namespace

void SetNullNumericFieldsToZero(db::DataSet& data_set) {
  for (int i = 0; i < data_set.FieldCount(); ++i) {
    db::Field& field = data_set.Fields(i);
    if (NullIsZero(field.DataType()) && field.IsNull()) field.SetAsInteger(0);
  }
}

FieldsByName::FieldsByName(db::DataSet& from, db::DataSet& to) {
  for (int i = 0; i < from.FieldCount(); ++i) {
    const db::Field& column = from.Fields(i);
    // A field that `to` lacks is skipped. The pairs hold pointers, so both datasets' fields must
    // outlive this object.
    if (db::Field* field = to.FindField(column.FieldName())) pairs_.emplace_back(&column, field);
  }
}

void FieldsByName::Copy() const {
  for (const auto& [column, field] : pairs_) {
    if (NullIsZero(column->DataType()) && column->IsNull()) {
      field->SetAsInteger(0);
    } else {
      field->SetValue(column->Value());
    }
  }
}

void FieldsByName::CheckFits(int record) const {
  for (const auto& [column, field] : pairs_) {
    const Value& value = column->Value();
    const FieldDef& def = field->Def();
    // Values the field holds unchanged pass without a conversion.
    if (db::HeldAsIs(value, def)) continue;
    const std::string table = field->Owner().DisplayName();
    ErrorSubject subject{table, def.name, value.ToDisplayText()};
    try {
      subject.reason = WhyChanged(value, db::ConvertToField(value, def, table), def);
      if (subject.reason.empty()) continue;
    } catch (const EngineError& refused) {
      // A conversion that refuses the value supplies its own subject and reason.
      subject = refused.subject();
    }
    const std::string source = std::filesystem::path(column->Owner().DisplayName()).filename().string();
    // Throws on the first field that does not fit. The reason names the source file and the
    // 1-based or 0-based `record` the caller passes.
    subject.reason += "（" + source + "第" + std::to_string(record) + "条记录）";
    throw EngineError(EngineError::Kind::InvalidValue,
                      table + ": value '" + subject.value + "' of " + source + " record " + std::to_string(record) +
                          " does not fit field " + def.name,
                      subject);
  }
}

// Any EngineError from the pack becomes false. Other exceptions pass through.
bool PackTable(db::Database& database, std::string_view table_name) {
  try {
    database.PackTable(table_name);
    return true;
  } catch (const EngineError&) {
    return false;
  }
}

}  // namespace veltra::mainunit
