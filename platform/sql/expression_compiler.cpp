/*
 * Compiles bound expressions into closures over a RowSet: TruthProgram for conditions in
 * three-valued logic, ValueProgram for values. ValueOperand holds plain columns and constants
 * directly and compiles anything else, so CompileTruth and CompileValue recurse into each other. A
 * value in condition position must turn out Boolean or null. A condition in value position becomes
 * a Boolean Value, or null when unknown. Comparisons, IN and BETWEEN treat null and non-finite
 * numbers as unknown, and a long constant IN list is looked up in a hash set.
 */
#include "platform/sql/expression_compiler.h"

#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <unordered_set>

#include "platform/sql/value_ops.h"
#include "platform/text/gbk.h"
#include "platform/types/error.h"

namespace veltra::sql {
namespace {

Truth Not(Truth t) {
  return t == Truth::Unknown ? t : (t == Truth::True ? Truth::False : Truth::True);
}

Truth FromBool(bool b) { return b ? Truth::True : Truth::False; }

// A non-finite number is unknown, as null is: NaN would otherwise equal anything.
Truth CompareNumbers(CompareOp op, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return Truth::Unknown;
  // CompareResult turns the three-way sign into the truth of op; for example x = 2, y = 5 gives
  // -1, which is true for LessEqual.
  return FromBool(CompareResult(op, x < y ? -1 : (y < x ? 1 : 0)));
}

Truth Compare(CompareOp op, const Value& a, const Value& b) {
  // Two numbers always pass the finiteness check; for other pairs, when CompareValues yields no
  // ordering the result is unknown rather than false.
  if (a.is_number() && b.is_number()) return CompareNumbers(op, a.AsDouble(), b.AsDouble());
  const std::optional<int> comparison = CompareValues(a, b);
  return comparison ? FromBool(CompareResult(op, *comparison)) : Truth::Unknown;
}

Truth ValueToTruth(const Value& value) {
  // Null is unknown; any other non-Boolean value is a type mismatch, reported with its display
  // text.
  if (value.is_null()) return Truth::Unknown;
  if (value.kind() != Value::Kind::Boolean) {
    ErrorSubject subject;
    subject.value = value.ToDisplayText();
    subject.reason = "条件的结果须为真或假，不能是“" + subject.value + "”";
    throw EngineError(EngineError::Kind::TypeMismatch, subject.reason, subject);
  }
  return FromBool(value.boolean());
}

TruthProgram CompileCompare(const BoundExpr& expr) {
  const CompareOp op = expr.compare;
  const BoundExpr& left = expr.children[0];
  const BoundExpr& right = expr.children[1];
  // Fast path for a column against a numeric constant: the constant's double is taken once, and a
  // numeric cell is compared without going through ValueOperand. A non-numeric cell falls back to
  // the general Compare with the original constant.
  if (left.kind == BoundExpr::Kind::Column && right.kind == BoundExpr::Kind::Constant &&
      right.constant.is_number()) {
    const int table = left.table;
    const std::size_t column = static_cast<std::size_t>(left.column);
    const Value constant = right.constant;
    const double number = constant.AsDouble();
    return [=](RowSet rows) {
      const Value& value = (*rows[table])[column];
      if (value.is_number()) return CompareNumbers(op, value.AsDouble(), number);
      return Compare(op, value, constant);
    };
  }
  // sa and sb are scratch storage handed to Get; they live until Compare has read both sides.
  return [op, a = ValueOperand(left), b = ValueOperand(right)](RowSet rows) {
    Value sa, sb;
    return Compare(op, a.Get(rows, sa), b.Get(rows, sb));
  };
}

TruthProgram CompileLike(const BoundExpr& expr) {
  const bool negated = expr.negated;
  ValueOperand subject(expr.children[0]);
  const BoundExpr& pattern = expr.children[1];
  // The subject is matched by its display text, so a number is matched as written out; NOT LIKE
  // flips the outcome.
  auto match = [negated](const Value& value, const LikePattern& like) {
    return FromBool(like.Matches(value.ToDisplayText()) != negated);
  };
  if (pattern.kind == BoundExpr::Kind::Constant) {
    // A null constant pattern makes every row unknown, so no pattern is built.
    if (pattern.constant.is_null()) return TruthProgram([](RowSet) { return Truth::Unknown; });
    // A constant pattern is parsed once and shared by every copy of the closure.
    auto like = std::make_shared<LikePattern>(pattern.constant.ToDisplayText());
    return TruthProgram([=](RowSet rows) {
      Value scratch;
      const Value& value = subject.Get(rows, scratch);
      return value.is_null() ? Truth::Unknown : match(value, *like);
    });
  }
  // A pattern taken from a column or expression is parsed again for each row.
  return [=, pattern_operand = ValueOperand(pattern)](RowSet rows) {
    Value sa, sb;
    const Value& value = subject.Get(rows, sa);
    const Value& text = pattern_operand.Get(rows, sb);
    if (value.is_null() || text.is_null()) return Truth::Unknown;
    return match(value, LikePattern(text.ToDisplayText()));
  };
}

// A long list of constants of one kind, looked up in a hash set. It
// answers only where the set finds what comparing item by item would:
// a number among numbers, a text among texts by the bytes the GBK
// collation compares; any other subject is compared item by item.
class ConstantList {
 public:
  // Lists shorter than this use the item-by-item loop instead.
  static constexpr std::size_t kHashedItems = 8;

  // Null when the items are too few, not all constants, or of mixed kinds.
  static std::shared_ptr<const ConstantList> Of(std::span<const BoundExpr> items) {
    if (items.size() < kHashedItems) return nullptr;
    auto list = std::make_shared<ConstantList>();
    for (const BoundExpr& item : items) {
      if (item.kind != BoundExpr::Kind::Constant) return nullptr;
      const Value& value = item.constant;
      // Null items only set a flag. NaN numbers and kinds other than number or text make Of return
      // null, so such lists are compared item by item.
      if (value.is_null()) {
        list->has_null_ = true;
      } else if (value.is_number() && !std::isnan(value.AsDouble())) {
        list->numbers_.insert(value.AsDouble());
      } else if (value.kind() == Value::Kind::Text) {
        // Texts are keyed by their GBK collation key, so set membership agrees with equality under
        // that collation.
        list->texts_.insert(text::GbkCollationKey(value.text()));
      } else {
        return nullptr;
      }
    }
    if (!list->numbers_.empty() && !list->texts_.empty()) return nullptr;
    return list;
  }

  // nullopt when the items must be compared one by one.
  std::optional<Truth> Find(const Value& subject) const {
    // A null subject is unknown whatever the items are.
    if (subject.is_null()) return Truth::Unknown;
    bool found = false;
    // A number is looked up only in a numbers-only list and a text only in a texts-only list; a
    // NaN subject or any other kind falls back to the loop.
    if (subject.is_number() && texts_.empty() && !std::isnan(subject.AsDouble())) {
      found = numbers_.contains(subject.AsDouble());
    } else if (subject.kind() == Value::Kind::Text && numbers_.empty()) {
      found = texts_.contains(text::GbkCollationKey(subject.text()));
    } else {
      return std::nullopt;
    }
    // Not found, but the list holds a null: unknown, as x = NULL would be. For example, 3 IN (1,
    // 2, ..., 8, NULL) is unknown.
    return found ? Truth::True : (has_null_ ? Truth::Unknown : Truth::False);
  }

 private:
  std::unordered_set<double> numbers_;
  std::unordered_set<std::string> texts_;
  bool has_null_ = false;
};

// x IN (a, b, ...): true when one equals, unknown when none does but a
// null took part, else false.
TruthProgram CompileInList(const BoundExpr& expr) {
  std::vector<ValueOperand> operands;
  for (const BoundExpr& child : expr.children) operands.emplace_back(child);
  // The items are the children after the subject, which is operands[0].
  std::shared_ptr<const ConstantList> constants = ConstantList::Of(std::span(expr.children).subspan(1));
  const bool negated = expr.negated;
  return [operands = std::move(operands), constants = std::move(constants), negated](RowSet rows) {
    Value scratch;
    const Value& subject = operands[0].Get(rows, scratch);
    std::optional<Truth> result = constants ? constants->Find(subject) : std::nullopt;
    if (!result) {
      result = Truth::False;
      // The loop stops at the first True. An Unknown is kept, but a later item can still make the
      // result True: 2 IN (NULL, 2) first gives Unknown, then True.
      for (std::size_t i = 1; i < operands.size() && *result != Truth::True; ++i) {
        Value item_scratch;
        const Truth equal = Compare(CompareOp::Equal, subject, operands[i].Get(rows, item_scratch));
        if (equal != Truth::False) result = equal;
      }
    }
    // NOT IN negates the final outcome, so unknown stays unknown.
    return negated ? Not(*result) : *result;
  };
}

TruthProgram CompileBetween(const BoundExpr& expr) {
  return [a = ValueOperand(expr.children[0]), low = ValueOperand(expr.children[1]),
          high = ValueOperand(expr.children[2]), negated = expr.negated](RowSet rows) {
    Value sa, sl, sh;
    const Value& subject = a.Get(rows, sa);
    // BETWEEN is evaluated as subject >= low AND subject <= high: a false side wins, then unknown.
    // For example, 5 BETWEEN NULL AND 3 is false, because 5 <= 3 is false.
    const Truth above = Compare(CompareOp::GreaterEqual, subject, low.Get(rows, sl));
    const Truth below = Compare(CompareOp::LessEqual, subject, high.Get(rows, sh));
    Truth result = Truth::True;
    if (above == Truth::False || below == Truth::False) {
      result = Truth::False;
    } else if (above == Truth::Unknown || below == Truth::Unknown) {
      result = Truth::Unknown;
    }
    return negated ? Not(result) : result;
  };
}

ValueProgram CompileFunction(const BoundExpr& expr) {
  ValueOperand argument(expr.children[0]);
  switch (expr.function) {
    case ScalarFunction::Substring: {
      ValueOperand start(expr.children[1]);
      // With only two children no length is passed, and Substring gets nullopt.
      if (expr.children.size() < 3) {
        return [=](RowSet rows) {
          Value sa, sb;
          return Substring(argument.Get(rows, sa), start.Get(rows, sb), std::nullopt);
        };
      }
      ValueOperand length(expr.children[2]);
      return [=](RowSet rows) {
        Value sa, sb, sc;
        return Substring(argument.Get(rows, sa), start.Get(rows, sb), length.Get(rows, sc));
      };
    }
    case ScalarFunction::Upper:
    case ScalarFunction::Lower:
    case ScalarFunction::Trim: {
      // The function pointer is chosen once, at compile time, not per row.
      Value (*apply)(const Value&) = expr.function == ScalarFunction::Upper   ? UpperAscii
                                     : expr.function == ScalarFunction::Lower ? LowerAscii
                                                                              : TrimBlanks;
      return [=](RowSet rows) {
        Value scratch;
        return apply(argument.Get(rows, scratch));
      };
    }
  }
  return nullptr;
}

// AND (dominant false) and OR (dominant true): the dominant value of
// either side decides; otherwise unknown wins over the other value.
TruthProgram CompileConnective(const BoundExpr& expr, Truth dominant) {
  // The right side is evaluated only when the left side is not dominant. For AND: unknown and
  // false give false; unknown and true give unknown.
  return [a = CompileTruth(expr.children[0]), b = CompileTruth(expr.children[1]), dominant](RowSet rows) {
    const Truth left = a(rows);
    if (left == dominant) return left;
    const Truth right = b(rows);
    if (right == dominant) return right;
    return left == Truth::Unknown || right == Truth::Unknown ? Truth::Unknown : Not(dominant);
  };
}

}  // namespace

ValueOperand::ValueOperand(const BoundExpr& expr) {
  // Columns and constants are stored as they are; every other kind is compiled into a program.
  if (expr.kind == BoundExpr::Kind::Column) {
    table_ = expr.table;
    column_ = static_cast<std::size_t>(expr.column);
  } else if (expr.kind == BoundExpr::Kind::Constant) {
    constant_ = expr.constant;
  } else {
    program_ = CompileValue(expr);
  }
}

TruthProgram CompileTruth(const BoundExpr& expr) {
  switch (expr.kind) {
    case BoundExpr::Kind::Compare: return CompileCompare(expr);
    case BoundExpr::Kind::And: return CompileConnective(expr, Truth::False);
    case BoundExpr::Kind::Or: return CompileConnective(expr, Truth::True);
    case BoundExpr::Kind::Not:
      return [a = CompileTruth(expr.children[0])](RowSet rows) { return Not(a(rows)); };
    case BoundExpr::Kind::IsNull:
      return [a = ValueOperand(expr.children[0]), negated = expr.negated](RowSet rows) {
        Value scratch;
        return FromBool(a.Get(rows, scratch).is_null() != negated);
      };
    case BoundExpr::Kind::Like: return CompileLike(expr);
    case BoundExpr::Kind::InList: return CompileInList(expr);
    case BoundExpr::Kind::Between: return CompileBetween(expr);
    // Any other kind is evaluated as a value, which must then be Boolean or null.
    default:
      return [a = ValueOperand(expr)](RowSet rows) {
        Value scratch;
        return ValueToTruth(a.Get(rows, scratch));
      };
  }
}

ValueProgram CompileValue(const BoundExpr& expr) {
  switch (expr.kind) {
    case BoundExpr::Kind::Constant:
      return [value = expr.constant](RowSet) { return value; };
    case BoundExpr::Kind::Column:
      return [table = expr.table, column = static_cast<std::size_t>(expr.column)](RowSet rows) {
        return (*rows[table])[column];
      };
    case BoundExpr::Kind::Negate:
      return [a = ValueOperand(expr.children[0])](RowSet rows) {
        Value scratch;
        const Value& value = a.Get(rows, scratch);
        // Negation yields a Float whatever the operand kind; null stays null.
        return value.is_null() ? Value() : Value::Float(-ToNumber(value));
      };
    case BoundExpr::Kind::Arithmetic:
      return [op = expr.arithmetic, a = ValueOperand(expr.children[0]),
              b = ValueOperand(expr.children[1])](RowSet rows) {
        Value sa, sb;
        return Arithmetic(op, a.Get(rows, sa), b.Get(rows, sb));
      };
    case BoundExpr::Kind::Concat:
      return [a = ValueOperand(expr.children[0]), b = ValueOperand(expr.children[1])](RowSet rows) {
        Value sa, sb;
        return Concat(a.Get(rows, sa), b.Get(rows, sb));
      };
    case BoundExpr::Kind::Function: return CompileFunction(expr);
    case BoundExpr::Kind::Cast:
      return [a = ValueOperand(expr.children[0]), type = expr.type](RowSet rows) {
        Value scratch;
        // Converts to the type and size the binder gave the cast node.
        return ConvertValue(a.Get(rows, scratch), type.type, type.size, {});
      };
    default:
      // A condition used as a value: unknown becomes null.
      return [condition = CompileTruth(expr)](RowSet rows) {
        const Truth truth = condition(rows);
        return truth == Truth::Unknown ? Value() : Value::Boolean(truth == Truth::True);
      };
  }
}

}  // namespace veltra::sql
