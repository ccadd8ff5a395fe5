// Statement texts: the rule kind a catalogue row's table expression picks,
// and values pasted into statements as quoted literals.
#include "validation/check_sql.h"

#include <gtest/gtest.h>

namespace veltra::validation {
namespace {

// `statement` holds `literal` as written.
::testing::AssertionResult Holds(const std::string& statement, const std::string& literal) {
  if (statement.find(literal) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << statement << "\n  does not hold " << literal;
}

TEST(CheckSqlTest, TableExpressionChoosesTheRuleKind) {
  EXPECT_EQ(BuildTableExpression("kfq_1.db\" a", "").kind, RuleKind::Plain);
  EXPECT_EQ(BuildTableExpression("kfq_1.db\" a,kfq_2.db\" b", "d\\").kind, RuleKind::Grouped);
  // ";" wins over a comma.
  EXPECT_EQ(BuildTableExpression("kfq_1.db\",x;", "").kind, RuleKind::CodeList);
  EXPECT_EQ(BuildTableExpression("kfq_1.db\" a left join \"kfq_5.db\" c", "").kind, RuleKind::Grouped);
}

TEST(CheckSqlTest, PastedValuesAreQuotedLiterals) {
  const SelectExtras extras{",is_chge", ",code2", " and (is_chge=\"1\")"};
  EXPECT_TRUE(Holds(CodeListFirstBatchLine("qa01", "qa03", extras, "\"kfq_1.db\"", "O'K"), "qa03='O''K'"));
  EXPECT_TRUE(Holds(CodeListLaterBatchLine(extras, "B'"), "字段值='B'''"));
  EXPECT_TRUE(Holds(CodeListAlternative("字段值", "C'"), "字段值='C'''"));
  EXPECT_TRUE(Holds(StampFaults("kfq_r.db", "qc05", "它's", "错误"), "错误信息='它''s'"));
  EXPECT_TRUE(Holds(RegisterTable(kRegisterDataTable, "kfq_1.db", "企业'数据"), "'企业''数据'"));
  EXPECT_TRUE(Holds(UnregisterTable(kRegisterResultTable, "k'r.db"), "name='k''r.db'"));
}

}  // namespace
}  // namespace veltra::validation
