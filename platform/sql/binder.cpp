/*
 * Resolves parsed expressions against the tables of one statement, turning column names into table
 * and column indexes and giving each node a result type. BindSource binds plain expressions and
 * refuses aggregates. After StartGrouping sets the group keys, BindGrouped binds against the
 * grouped row: column i below the key count is key i, and the columns after it are the distinct
 * aggregates collected in aggregates_. Each bound node's tables field has one bit per table index
 * it reads, which is why a statement is limited to 64 tables.
 */
#include "platform/sql/binder.h"

#include <algorithm>

#include "platform/text/ascii.h"
#include "platform/text/gbk.h"
#include "platform/types/error.h"

namespace veltra::sql {
namespace {

using text::EqualsIgnoreAsciiCase;

// Widest text a value of this type shows as, for the size of string results.
int DisplayWidth(const ColumnType& type) {
  // Numbers take the length of their longest text: 11 for an Integer such as -2147483648, 6 for a
  // SmallInt such as -32768.
  switch (type.type) {
    case FieldType::String: return type.size;
    case FieldType::Memo: return 255;
    case FieldType::SmallInt: return 6;
    case FieldType::Integer:
    case FieldType::AutoInc: return 11;
    case FieldType::Date: return 10;
    case FieldType::Time: return 12;
    case FieldType::DateTime: return 23;
    case FieldType::Boolean: return 5;
    default: return 24;
  }
}

// Sizes below 1 become 1, so a string result never has width 0.
ColumnType StringOf(int size) { return {FieldType::String, std::max(size, 1), 0}; }

std::optional<double> ConstantNumber(const BoundExpr& expr) {
  if (expr.kind != BoundExpr::Kind::Constant || !expr.constant.is_number()) return std::nullopt;
  return expr.constant.AsDouble();
}

ColumnType ResultType(const Expr& expr, const std::vector<BoundExpr>& children) {
  switch (expr.kind) {
    case Expr::Kind::Negate:
    case Expr::Kind::Arithmetic:
      return {FieldType::Float, 0, 0};
    case Expr::Kind::Concat:
      // Concat is as wide as both sides together: String(10) with an Integer gives String(21).
      return StringOf(DisplayWidth(children[0].type) + DisplayWidth(children[1].type));
    case Expr::Kind::Function:
      if (expr.function == ScalarFunction::Substring) {
        // A character may take two GBK bytes, so m characters may need 2m.
        const int source = DisplayWidth(children[0].type);
        if (children.size() < 3) return StringOf(source);
        const std::optional<double> length = ConstantNumber(children[2]);
        if (!length) return StringOf(source);
        // Example: a source of width 20 with a constant length 4 gives String(8), and length 15
        // gives 30, clamped to 20. A length that is not a constant keeps the source width.
        return StringOf(std::clamp(static_cast<int>(*length) * 2, 0, source));
      }
      // Other functions keep a string argument's type and turn any other argument into a string of
      // its display width.
      return children[0].type.type == FieldType::String ? children[0].type
                                                         : StringOf(DisplayWidth(children[0].type));
    case Expr::Kind::Cast:
      return {expr.cast.type, expr.cast.type == FieldType::String ? expr.cast.size : 0, 0};
    default:
      // Every other kind, such as comparisons and logic, yields Boolean.
      return {FieldType::Boolean, 0, 0};
  }
}

BoundExpr::Kind BoundKind(Expr::Kind kind) {
  switch (kind) {
    case Expr::Kind::Negate: return BoundExpr::Kind::Negate;
    case Expr::Kind::Arithmetic: return BoundExpr::Kind::Arithmetic;
    case Expr::Kind::Concat: return BoundExpr::Kind::Concat;
    case Expr::Kind::Compare: return BoundExpr::Kind::Compare;
    case Expr::Kind::And: return BoundExpr::Kind::And;
    case Expr::Kind::Or: return BoundExpr::Kind::Or;
    case Expr::Kind::Not: return BoundExpr::Kind::Not;
    case Expr::Kind::IsNull: return BoundExpr::Kind::IsNull;
    case Expr::Kind::Like: return BoundExpr::Kind::Like;
    case Expr::Kind::InList: return BoundExpr::Kind::InList;
    case Expr::Kind::Between: return BoundExpr::Kind::Between;
    case Expr::Kind::Function: return BoundExpr::Kind::Function;
    case Expr::Kind::Cast: return BoundExpr::Kind::Cast;
    default: return BoundExpr::Kind::Constant;
  }
}

// An operator node over children that are already bound.
BoundExpr BuildNode(const Expr& expr, std::vector<BoundExpr> children) {
  BoundExpr node;
  node.kind = BoundKind(expr.kind);
  node.compare = expr.compare;
  node.arithmetic = expr.arithmetic;
  node.function = expr.function;
  node.negated = expr.negated;
  // The type is worked out before the children are moved into the node.
  node.type = ResultType(expr, children);
  // A node reads every table that any of its children reads.
  for (const BoundExpr& child : children) node.tables |= child.tables;
  node.children = std::move(children);
  return node;
}

BoundExpr BuildConstant(const Value& value) {
  BoundExpr node;
  node.kind = BoundExpr::Kind::Constant;
  node.constant = value;
  if (value.kind() == Value::Kind::Text) {
    // Text constants are sized by their GBK byte length, and NULL as String(1); other constants
    // keep BoundExpr's default type.
    node.type = StringOf(static_cast<int>(text::GbkLength(value.text())));
  } else if (value.is_null()) {
    node.type = StringOf(1);
  }
  return node;
}

BoundExpr BuildColumnRef(int table, int column, ColumnType type) {
  BoundExpr node;
  node.kind = BoundExpr::Kind::Column;
  node.table = table;
  node.column = column;
  node.type = type;
  // One bit per table; the constructor's limit of 64 tables keeps the shift inside the 64-bit
  // mask.
  node.tables = std::uint64_t{1} << table;
  return node;
}

// Whether two expressions compute the same value: the same operators over
// the same fields and exactly the same constants.
bool SameExpression(const BoundExpr& a, const BoundExpr& b) {
  // Types must match too, size included, so the same column cast to String(5) and to String(8)
  // differs.
  if (a.kind != b.kind || a.type.type != b.type.type || a.type.size != b.type.size ||
      a.children.size() != b.children.size()) {
    return false;
  }
  bool same = true;
  switch (a.kind) {
    case BoundExpr::Kind::Constant: same = a.constant == b.constant; break;
    case BoundExpr::Kind::Column: same = a.table == b.table && a.column == b.column; break;
    case BoundExpr::Kind::Arithmetic: same = a.arithmetic == b.arithmetic; break;
    case BoundExpr::Kind::Compare: same = a.compare == b.compare; break;
    case BoundExpr::Kind::Function: same = a.function == b.function; break;
    default: break;
  }
  // negated is compared for every kind, and children pairwise in order, so a + b and b + a differ.
  same = same && a.negated == b.negated;
  for (std::size_t i = 0; same && i < a.children.size(); ++i) same = SameExpression(a.children[i], b.children[i]);
  return same;
}

bool SameAggregate(const BoundAggregate& a, const BoundAggregate& b) {
  if (a.kind != b.kind || a.argument.has_value() != b.argument.has_value()) return false;
  // Two aggregates without an argument, such as COUNT(*), are the same; otherwise the arguments
  // must be the same expression.
  return !a.argument || SameExpression(*a.argument, *b.argument);
}

std::string_view FileStem(std::string_view name) {
  // Example: C:\data\orders.dbf gives orders, and a/b.c.d gives b.c, since only the last dot is
  // cut.
  const std::size_t slash = name.find_last_of("\\/:");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return name;
}

// The names a table answers to as a qualifier: its alias, else its name
// as written or as a bare file name.
std::vector<std::string_view> QualifierNames(const ScopeTable& table) {
  if (!table.alias.empty()) return {table.alias};
  return {table.name, FileStem(table.name)};
}

std::string ColumnText(const Expr& expr) {
  return expr.qualifier.empty() ? expr.name : expr.qualifier + "." + expr.name;
}

}  // namespace

bool ContainsAggregate(const Expr& expr) {
  if (expr.kind == Expr::Kind::Aggregate) return true;
  // Recurses through the arguments, so an aggregate nested anywhere counts.
  return std::any_of(expr.args.begin(), expr.args.end(),
                     [](const ExprPtr& arg) { return ContainsAggregate(*arg); });
}

Binder::Binder(std::vector<ScopeTable> tables) : tables_(std::move(tables)) {
  if (tables_.size() > 64) {
    ErrorSubject subject;
    subject.reason = "一条语句最多只能用64个表";
    throw EngineError(EngineError::Kind::Unsupported, subject.reason, subject);
  }
  // A qualifier naming two tables would silently mean the first.
  for (std::size_t t = 1; t < tables_.size(); ++t) {
    for (std::string_view name : QualifierNames(tables_[t])) {
      // FindTable finds table t itself at the latest, so a smaller index means an earlier table
      // answers to the same name.
      if (FindTable(name) < static_cast<int>(t)) {
        RefuseAt(EngineError::Kind::Syntax, tables_[t].where,
                 "语句中有两个表都叫“" + std::string(name) + "”，须给它们不同的别名");
      }
    }
  }
}

int Binder::FindTable(std::string_view qualifier) const {
  for (std::size_t t = 0; t < tables_.size(); ++t) {
    const ScopeTable& table = tables_[t];
    const bool match = table.alias.empty()
                           ? EqualsIgnoreAsciiCase(qualifier, table.name) ||
                                 EqualsIgnoreAsciiCase(qualifier, FileStem(table.name))
                           : EqualsIgnoreAsciiCase(qualifier, table.alias);
    if (match) return static_cast<int>(t);
  }
  return -1;
}

std::string Binder::TableList() const {
  std::string list;
  for (const ScopeTable& table : tables_) {
    if (!list.empty()) list += ", ";
    list += table.name;
  }
  return list;
}

BoundExpr Binder::BindField(int table, int column) const {
  const FieldDef& field = (*tables_[table].fields)[column];
  return BuildColumnRef(table, column, ColumnType{field.type, field.size, field.decimals});
}

BoundExpr Binder::BindColumn(const Expr& expr) const {
  // A qualified name looks only in the named table.
  if (!expr.qualifier.empty()) {
    const int table = FindTable(expr.qualifier);
    if (table < 0) {
      RefuseAt(EngineError::Kind::NoSuchField, expr.where, "语句中没有表或别名“" + expr.qualifier + "”");
    }
    const int column = FindField(*tables_[table].fields, expr.name);
    if (column < 0) {
      throw EngineError(EngineError::Kind::NoSuchField,
                        "unknown column " + ColumnText(expr) + " in " + tables_[table].name,
                        {tables_[table].name, expr.name});
    }
    return BindField(table, column);
  }
  int found_table = -1;
  int found_column = -1;
  for (std::size_t t = 0; t < tables_.size(); ++t) {
    const int column = FindField(*tables_[t].fields, expr.name);
    if (column < 0) continue;
    // An unqualified name found in two tables is ambiguous and refused; one found in exactly one
    // table is bound there.
    if (found_table >= 0) {
      RefuseAt(EngineError::Kind::NoSuchField, expr.where,
               "字段“" + expr.name + "”在表" + tables_[found_table].name + "和表" + tables_[t].name +
                   "中都有，须写明是哪个表的");
    }
    found_table = static_cast<int>(t);
    found_column = column;
  }
  if (found_table < 0) {
    // Not found anywhere: the error lists every table searched.
    throw EngineError(EngineError::Kind::NoSuchField,
                      "unknown column " + expr.name + " in " + TableList(), {TableList(), expr.name});
  }
  return BindField(found_table, found_column);
}

BoundExpr Binder::BindSource(const Expr& expr, std::string_view clause) const {
  switch (expr.kind) {
    case Expr::Kind::Literal: return BuildConstant(expr.literal);
    case Expr::Kind::Column: return BindColumn(expr);
    case Expr::Kind::Aggregate:
      // Aggregates are refused here, naming the clause in the message.
      RefuseAt(EngineError::Kind::Syntax, expr.where, std::string(clause) + "中不能使用合计函数");
    default: break;
  }
  std::vector<BoundExpr> children;
  children.reserve(expr.args.size());
  // Children are bound depth first in argument order, then the operator node is built over them.
  for (const ExprPtr& arg : expr.args) children.push_back(BindSource(*arg, clause));
  return BuildNode(expr, std::move(children));
}

void Binder::StartGrouping(std::vector<BoundExpr> keys) {
  // Key order fixes the grouped row: key k becomes column k of table 0.
  keys_ = std::move(keys);
}

std::optional<BoundExpr> Binder::MatchKey(const BoundExpr& bound) const {
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    if (SameExpression(keys_[k], bound)) {
      // Table 0 here is the grouped row, not the statement's first table.
      return BuildColumnRef(0, static_cast<int>(k), keys_[k].type);
    }
  }
  return std::nullopt;
}

BoundExpr Binder::BindGrouped(const Expr& expr) {
  if (expr.kind == Expr::Kind::Aggregate) {
    BoundAggregate aggregate;
    aggregate.kind = expr.aggregate;
    // The argument is bound as a plain source expression, so an aggregate inside another is
    // refused.
    if (!expr.args.empty()) aggregate.argument = BindSource(*expr.args[0], "合计函数的参数");
    switch (aggregate.kind) {
      case AggregateKind::Count:
      case AggregateKind::CountStar: aggregate.type = {FieldType::Integer, 0, 0}; break;
      case AggregateKind::Sum:
      case AggregateKind::Avg: aggregate.type = {FieldType::Float, 0, 0}; break;
      case AggregateKind::Min:
      case AggregateKind::Max: aggregate.type = aggregate.argument->type; break;
    }
    std::size_t slot = 0;
    while (slot < aggregates_.size() && !SameAggregate(aggregates_[slot], aggregate)) ++slot;
    const ColumnType type = aggregate.type;
    if (slot == aggregates_.size()) aggregates_.push_back(std::move(aggregate));
    return BuildColumnRef(0, static_cast<int>(keys_.size() + slot), type);
  }
  if (expr.kind == Expr::Kind::Literal) return BuildConstant(expr.literal);
  if (!ContainsAggregate(expr)) {
    BoundExpr bound = BindSource(expr, "分组依据");
    // The whole expression is matched to a key first, so with GROUP BY a + b the select item a + b
    // binds to that key.
    if (std::optional<BoundExpr> key = MatchKey(bound)) return *key;
    // An expression that reads no table, such as 1 + 2, is the same in every group and stays as it
    // is.
    if (bound.tables == 0) return bound;
    // A bare column that is not a key cannot be split further and is refused.
    if (expr.kind == Expr::Kind::Column) {
      RefuseAt(EngineError::Kind::Syntax, expr.where,
               "字段“" + ColumnText(expr) + "”须列入分组依据，或放在合计函数中");
    }
  }
  std::vector<BoundExpr> children;
  children.reserve(expr.args.size());
  // Otherwise each part is bound on its own: with key a, a + 1 becomes the key column plus 1, and
  // SUM(x) * 2 becomes its aggregate column times 2.
  for (const ExprPtr& arg : expr.args) children.push_back(BindGrouped(*arg));
  return BuildNode(expr, std::move(children));
}

void MarkColumns(const BoundExpr& expr, int table, std::vector<bool>& columns) {
  // columns must have an entry for every column of `table`; columns of other tables are left
  // alone.
  if (expr.kind == BoundExpr::Kind::Column && expr.table == table) columns[expr.column] = true;
  for (const BoundExpr& child : expr.children) MarkColumns(child, table, columns);
}

}  // namespace veltra::sql
