// Statements a user can type without a join key end in an error that
// says why, within the memory the program may take, and fast; long IN
// lists answer as the same comparisons written out would.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "platform/sql/engine.h"
#include "tests/platform/sql/memory_catalog.h"

namespace veltra::sql {
namespace {

using namespace testing;

constexpr int kWideColumns = 200;

std::vector<Row> Numbered(int count, int width) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) rows.push_back(Row(static_cast<std::size_t>(width), F(i)));
  return rows;
}

FieldDefs NumberFields(int width) {
  FieldDefs fields;
  for (int c = 0; c < width; ++c) fields.push_back(Number("c" + std::to_string(c)));
  return fields;
}

// Bytes of address space the process holds now.
rlim_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// In a child limited to 2 GiB more address space and 60 s of processor
// time: exits 0 when the statement's outcome holds `expected`, which is
// the refusal's words or the rows' count as "rows N".
void RunLimited(const std::string& statement, const std::string& expected) {
  MemoryCatalog catalog;
  catalog.Add("wide.db", NumberFields(kWideColumns), Numbered(2000, kWideColumns));
  catalog.Add("mid.db", NumberFields(2), Numbered(6000, 2));
  catalog.Add("narrow.db", NumberFields(2), Numbered(20000, 2));
  const rlimit memory{AddressSpaceInUse() + (rlim_t{2} << 30), AddressSpaceInUse() + (rlim_t{2} << 30)};
  const rlimit cpu{60, 60};
  setrlimit(RLIMIT_AS, &memory);
  setrlimit(RLIMIT_CPU, &cpu);
  std::string outcome;
  try {
    outcome = "rows " + std::to_string(RunStatement(statement, catalog).rows.size());
  } catch (const EngineError& error) {
    outcome = error.what();
  }
  std::fprintf(stderr, "%s\n", outcome.c_str());
  std::exit(outcome.find(expected) == std::string::npos ? 1 : 0);
}

TEST(StatementLimitsTest, KeylessJoinsAreRefusedWithinBoundedMemory) {
  const std::string combinations = "连接的表组合出了超过200000000条记录，请按关键字段连接各表";
  const std::string too_large = "查询结果太大";
  std::string many_keys = "a.c0";
  for (int c = 1; c < 100; ++c) many_keys += ",a.c" + std::to_string(c);
  const struct {
    std::string statement;
    std::string expected;
  } cases[] = {
      // 12 million wide rows: under the combination limit, over the memory.
      {"select * from wide.db a, mid.db b", too_large},
      {"select a.c0, b.c1 from narrow.db a, narrow.db b where a.c0 > b.c1", combinations},
      {"select a.c0, b.c1 from narrow.db a, narrow.db b where a.c1 >= 0 and a.c0 > b.c1", combinations},
      {"select count(*) from narrow.db a, narrow.db b, mid.db c where a.c0 = b.c0 and c.c0 = b.c0", "rows 1"},
      // Twelve million groups.
      {"select " + many_keys + ", b.c0, count(*) from wide.db a, mid.db b group by " + many_keys + ", b.c0",
       too_large},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(RunLimited(c.statement, c.expected), ::testing::ExitedWithCode(0), "") << c.statement;
  }
}

TEST(StatementLimitsTest, LongInListsAnswerAsTheComparisonsWrittenOut) {
  MemoryCatalog catalog;
  catalog.Add("t.db", {Number("k"), Text("s", 20), Number("n")},
              {{F(1), T("ab"), F(0)}, {F(2), T("AB"), F(-0.0)}, {F(3), T("甲乙"), I(7)}, {F(4), T("a\xF0\x9F\x98\x80"), N},
               {F(5), T("a\xF0\x9F\x98\x81"), F(7.5)}, {F(6), N, F(1e300)}, {F(7), T("7"), F(7)}});
  const std::vector<std::string> lists[] = {
      {"'ab'", "'甲乙'", "'x1'", "'x2'", "'x3'", "'x4'", "'x5'", "'a\xF0\x9F\x98\x82'"},
      {"'ab'", "null", "'x1'", "'x2'", "'x3'", "'x4'", "'x5'", "'x6'"},
      {"0", "7", "1e300", "3", "4", "5", "6", "8"},
      {"-0", "null", "7.5", "3", "4", "5", "6", "8"},
  };
  const auto keys = [&](const std::string& where) {
    std::string keys;
    for (const Row& row : RunStatement("select k from t.db where " + where, catalog).rows) {
      keys += row[0].ToDisplayText() + " ";
    }
    return keys;
  };
  for (const auto& items : lists) {
    const std::string column = items[0].front() == '\'' ? "s" : "n";
    std::string in_list, written_out;
    for (const std::string& item : items) {
      in_list += (in_list.empty() ? "" : ",") + item;
      written_out += (written_out.empty() ? "" : " or ") + column + "=" + item;
    }
    EXPECT_EQ(keys(column + " in (" + in_list + ")"), keys(written_out)) << in_list;
    EXPECT_EQ(keys(column + " not in (" + in_list + ")"), keys("not (" + written_out + ")")) << in_list;
  }
}

}  // namespace
}  // namespace veltra::sql
