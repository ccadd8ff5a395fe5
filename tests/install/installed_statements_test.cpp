// Every statement that the default installation's catalogues lead the
// system to run, as validation runs them and the query window builds them,
// must parse and run on the SQL engine, over an empty and a demo folder;
// every rule must also compile as a record constraint of its table.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "install_test_support.h"
#include "platform/db/database.h"
#include "platform/sql/condition.h"
#include "platform/sql/engine.h"
#include "platform/types/error.h"
#include "schema/schema.h"
#include "validation/check_catalog.h"
#include "validation/check_run.h"

namespace veltra::install {
namespace {

std::string Text(const Value& value) { return value.is_null() ? std::string() : value.ToDisplayText(); }

class Statements {
 public:
  explicit Statements(const InstalledFolder& installed) : installed_(installed), database_(installed.folder()) {}

  sql::Result Run(const std::string& statement) {
    ++count_;
    try {
      return sql::RunStatement(statement, database_);
    } catch (const EngineError& error) {
      ADD_FAILURE() << error.what() << "\n  in: " << statement;
      return {};
    }
  }

  // Rows of a table as name -> value maps, by column name.
  std::vector<std::map<std::string, std::string>> Table(const std::string& name) const {
    const FieldDefs fields = installed_.Fields(name);
    std::vector<std::map<std::string, std::string>> rows;
    for (const formats::Record& record : installed_.Rows(name)) {
      std::map<std::string, std::string> row;
      for (std::size_t i = 0; i < fields.size(); ++i) row[fields[i].name] = Text(record[i]);
      rows.push_back(std::move(row));
    }
    return rows;
  }

  db::Database& database() { return database_; }
  void Count() { ++count_; }
  int count() const { return count_; }

 private:
  const InstalledFolder& installed_;
  db::Database database_;
  int count_ = 0;
};

// Validation of every report kind the catalogue holds, run as the
// validation window runs it.
void RunValidation(Statements& statements) {
  std::set<int> kinds;
  for (const auto& entry : statements.Table(validation::kCatalogueTable)) kinds.insert(std::stoi(entry.at("id")));
  ASSERT_FALSE(kinds.empty());
  for (const int kind : kinds) {
    SCOPED_TRACE("report kind " + std::to_string(kind));
    db::Database& database = statements.database();
    db::Table catalogue(database);
    catalogue.SetTableName(validation::kCatalogueTable);
    catalogue.Open();
    const validation::KindHeader header = validation::FindKindHeader(catalogue, kind);
    db::Table result(database);
    result.SetTableName(header.result_table);
    validation::CheckRun run(database, result, catalogue);
    run.OnStatement = [&](const std::string&) { statements.Count(); };
    try {
      run.Run({kind, validation::CheckReportTypeFilter(kind), validation::CheckSelectSuffix(kind), "",
               header.result_register_text});
    } catch (const EngineError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

// The listing and the totals of every dictionary with all fields ticked.
void RunDictionaries(Statements& statements) {
  for (const auto& entry : statements.Table("query_db.db")) {
    SCOPED_TRACE(entry.at("db_name"));
    const auto fields = statements.Table(entry.at("db_name"));
    ASSERT_FALSE(fields.empty());
    std::vector<std::string> tables;
    std::string listing, sums, group, group_caption;
    for (const auto& field : fields) {
      const std::string& name = field.at("db_name");
      const std::string reference = name.size() > 2 && name[name.size() - 2] == ' '
                                        ? "\"" + name.substr(0, name.size() - 2) + "\" " + name.back()
                                        : "\"" + name + "\"";
      if (std::find(tables.begin(), tables.end(), reference) == tables.end()) tables.push_back(reference);
      const std::string item = field.at("field_name") + " " + field.at("field_text");
      if (field.at("field_type") != "0") listing += (listing.empty() ? "select " : ",") + item;
      if (field.at("field_type") == "N" || field.at("field_type") == "0") {
        sums += ",sum(" + field.at("field_name") + ") " + field.at("field_text") + "合计";
      } else if (group.empty()) {
        group = field.at("field_name");
        group_caption = field.at("field_text");
      }
    }
    std::string from = " from " + tables[0], join;
    const std::string key = fields[0].at("field_name");
    for (std::size_t k = 1; k < tables.size(); ++k) {
      from += "," + tables[k];
      join += std::string(join.empty() ? "(" : " and (") + key + "=" + tables[k].back() + key.substr(1) + ")";
    }
    std::string where = join.empty() ? "" : " where" + join;
    if (std::stoi(entry.at("id")) == 4) where += (where.empty() ? " where " : " and (") + std::string(" (is_chge=\"1\" or is_chge=\"2\")") + (where.empty() ? "" : ")");
    statements.Run(listing + from + where);
    if (!sums.empty()) statements.Run("select " + group + " " + group_caption + sums + from + where + " group by " + group);
  }
}

// The summaries name fields that the enterprise tables carry for them.
void RunSummarySamples(Statements& statements) {
  statements.Run("select sum(a.Qj14) Qj14,sum(a.QJ15) Qj15,sum(a.Qj24) Qj24,sum(a.Qj76) Qj76,"
                 "sum(a.Qj83_2) Qj83_2,sum(a.Qi51) Qi51,sum(a.Qi52) Qi52 from \"kfq_1.db\" a");
  statements.Run("select sum(c.Qh08) Qh08,sum(c.Qh08_1) Qh08_1,sum(c.Qh08_2) Qh08_2,sum(c.Qh08_3) Qh08_3,"
                 "sum(c.Qh50) Qh50 from \"kfq_5.db\" c");
  statements.Run("select count(qa02) 政策区企业数 from \"kfq_1.db\" where qa02='1'");
  statements.Run("select sum(DF_ONE) 地方级项目数,sum(JC100) 计划总投资 from \"dfxm2.db\"");
}

void RunEverything(bool demo) {
  InstalledFolder installed(demo);
  Statements statements(installed);
  RunValidation(statements);
  RunDictionaries(statements);
  RunSummarySamples(statements);
  EXPECT_GT(statements.count(), 200);
}

TEST(InstalledStatements, RunOnAnEmptyFolder) { RunEverything(false); }
TEST(InstalledStatements, RunOnTheDemoFolder) { RunEverything(true); }

// Every rule is a valid record condition of the table it guards, so that
// the entry windows can install it as a constraint; masks name real fields.
// Rule table -> the survey table it guards.
std::map<std::string, std::string> GuardedTables(Statements& statements) {
  std::map<std::string, std::string> guarded = {{"kzh_chk.db", "kfqzh.db"}};  // no validation for kind 2
  for (const auto& entry : statements.Table("check_db.DB")) {
    const std::string& db_name = entry.at("db_name");
    if (db_name.find_first_of(",;") == std::string::npos) guarded[entry.at("check_name")] = db_name.substr(0, db_name.find('"'));
  }
  return guarded;
}

TEST(InstalledRules, CompileAsConstraintsOfTheirTables) {
  InstalledFolder installed(false);
  Statements statements(installed);
  const auto guarded = GuardedTables(statements);
  EXPECT_EQ(guarded.size(), 16u);  // every survey table but gj_wsb.db, whose window loads no rules
  for (const auto& [rules, table] : guarded) {
    SCOPED_TRACE(rules);
    const FieldDefs layout = installed.Fields(table);
    for (const auto& rule : statements.Table(rules)) {
      EXPECT_GE(FindField(layout, rule.at("field_name")), 0) << rule.at("field_name");
      EXPECT_TRUE(rule.at("status") == "错误" || rule.at("status") == "警告") << rule.at("status");
      try {
        sql::CompileCondition(rule.at("field_value"), layout);
      } catch (const EngineError& error) {
        ADD_FAILURE() << error.what() << " in " << rule.at("field_value");
      }
    }
  }
}

// The demo records satisfy every hard rule: the entry windows must be able
// to save them again without a refusal.
TEST(InstalledRules, DemoRecordsKeepTheHardRules) {
  InstalledFolder installed(true);
  Statements statements(installed);
  for (const auto& [rules, table] : GuardedTables(statements)) {
    for (const auto& rule : statements.Table(rules)) {
      if (rule.at("status") != "错误") continue;
      const sql::Result broken =
          statements.Run("select * from \"" + table + "\" where not (" + rule.at("field_value") + ")");
      EXPECT_TRUE(broken.rows.empty()) << table << ": " << rule.at("field_text");
    }
  }
}

}  // namespace
}  // namespace veltra::install
