/*
 * Field is a thin handle that holds its data set and column index and reads its definition from
 * the data set's layout on every call. Each read and write goes through the data set's private
 * accessors, so the value a field shows follows the data set's state. The typed getters turn null
 * into zero first. They then convert the stored value with ConvertToField against a temporary
 * definition of the target type. The setters wrap their input in a Value and leave conversion and
 * state checks to the data set. Edit masks are stored by the data set, keyed there, not in the
 * field.
 */
#include "platform/db/field.h"

#include "platform/db/dataset.h"
#include "platform/db/field_value.h"

namespace veltra::db {

Field::Field(DataSet& owner, int index) : owner_(owner), index_(index) {}

const FieldDef& Field::Def() const { return owner_.FieldLayout()[index_]; }

// String, Bytes, BCD and the blob types report the definition's size; every other type reports 0.
int Field::Size() const {
  const FieldDef& def = Def();
  switch (def.type) {
    case FieldType::String:
    case FieldType::Bytes:
    case FieldType::Bcd:
      return def.size;
    default:
      return IsBlobType(def.type) ? def.size : 0;
  }
}

int Field::DataSize() const {
  const FieldDef& def = Def();
  switch (def.type) {
    // Room for a terminator: a string field of size 20 takes 21 bytes.
    case FieldType::String: return def.size + 1;
    case FieldType::SmallInt:
    case FieldType::Boolean: return 2;
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Date:
    case FieldType::Time: return 4;
    case FieldType::Float:
    case FieldType::Money:
    case FieldType::DateTime: return 8;
    case FieldType::Bcd: return 34;
    case FieldType::Bytes: return def.size;
    default: return 0;
  }
}

const veltra::Value& Field::Value() const { return owner_.FieldValue(index_); }

std::string Field::AsString() const { return Value().ToDisplayText(); }

std::int64_t Field::AsInteger() const {
  const veltra::Value& value = Value();
  if (value.is_null()) return 0;
  // The temporary Integer definition limits the result to the 32-bit range, so a larger stored
  // number raises InvalidValue. A float 2.5 rounds to 3, text "3.0" gives 3 and text "2.5" is
  // refused.
  FieldDef as_integer{FieldName(), FieldType::Integer};
  return ConvertToField(value, as_integer, owner_.DisplayName()).integer();
}

double Field::AsFloat() const {
  const veltra::Value& value = Value();
  if (value.is_null()) return 0;
  // Conversion to Float refuses text that is not a finite number, and turns booleans into 1.0 or
  // 0.0.
  FieldDef as_float{FieldName(), FieldType::Float};
  return ConvertToField(value, as_float, owner_.DisplayName()).float_value();
}

void Field::SetValue(const veltra::Value& value) { owner_.SetFieldValue(index_, value); }
void Field::SetAsString(std::string_view text) { SetValue(veltra::Value::Text(std::string(text))); }
void Field::SetAsInteger(std::int64_t value) { SetValue(veltra::Value::Integer(value)); }
void Field::SetAsFloat(double value) { SetValue(veltra::Value::Float(value)); }
void Field::Clear() { SetValue(veltra::Value()); }

const std::string& Field::EditMask() const { return owner_.EditMaskOf(index_); }
void Field::SetEditMask(std::string mask) { owner_.SetEditMaskOf(index_, std::move(mask)); }

}  // namespace veltra::db
