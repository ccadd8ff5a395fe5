/*
 * Turns a FieldType into its English name or into the word a user reads in a message, sorts the
 * types into text, numeric and blob groups, and finds a field in a list of definitions by name.
 * The functions do not depend on each other and keep no state.
 */
#include "platform/types/field.h"

#include "platform/text/ascii.h"

namespace veltra {

// The switch names every enumerator, so the return after it is reached only for a value cast from
// an integer outside the enum.
std::string_view FieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::String: return "String";
    case FieldType::Float: return "Float";
    case FieldType::SmallInt: return "SmallInt";
    case FieldType::Integer: return "Integer";
    case FieldType::AutoInc: return "AutoInc";
    case FieldType::Money: return "Money";
    case FieldType::Bcd: return "Bcd";
    case FieldType::Date: return "Date";
    case FieldType::Time: return "Time";
    case FieldType::DateTime: return "DateTime";
    case FieldType::Boolean: return "Boolean";
    case FieldType::Memo: return "Memo";
    case FieldType::FmtMemo: return "FmtMemo";
    case FieldType::Blob: return "Blob";
    case FieldType::Graphic: return "Graphic";
    case FieldType::Ole: return "Ole";
    case FieldType::Bytes: return "Bytes";
  }
  return "Unknown";
}

// The width is written in decimal inside the message, so a field 20 bytes wide gives a text that
// contains 20.
std::string TooWideForString(int size) {
  return "字段宽" + std::to_string(size) + "个字节，放不下这个值";
}

std::string_view FieldTypeWord(FieldType type) {
  switch (type) {
    case FieldType::String: return "字符";
    case FieldType::Float: return "数值";
    case FieldType::SmallInt: return "短整数";
    case FieldType::Integer: return "整数";
    case FieldType::AutoInc: return "自动编号";
    case FieldType::Money: return "货币";
    case FieldType::Bcd: return "压缩十进制";
    case FieldType::Date: return "日期";
    case FieldType::Time: return "时间";
    case FieldType::DateTime: return "日期时间";
    case FieldType::Boolean: return "逻辑";
    case FieldType::Memo: return "备注";
    case FieldType::FmtMemo: return "格式备注";
    case FieldType::Blob: return "二进制";
    case FieldType::Graphic: return "图形";
    case FieldType::Ole: return "嵌入对象";
    case FieldType::Bytes: return "字节";
  }
  return "未知类型";
}

// FmtMemo does not count as a text type here, while Memo counts as both text and blob.
bool IsTextType(FieldType type) { return type == FieldType::String || type == FieldType::Memo; }

bool IsNumericType(FieldType type) {
  switch (type) {
    case FieldType::Float:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Money:
    case FieldType::Bcd:
      return true;
    default:
      return false;
  }
}

bool IsBlobType(FieldType type) {
  switch (type) {
    case FieldType::Memo:
    case FieldType::FmtMemo:
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::Ole:
      return true;
    default:
      return false;
  }
}

// A linear scan that returns the first match, so when two fields have the same name the lower
// index wins. An empty list or a name with no match gives -1.
int FindField(const FieldDefs& fields, std::string_view name) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (text::EqualsIgnoreAsciiCase(fields[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace veltra
