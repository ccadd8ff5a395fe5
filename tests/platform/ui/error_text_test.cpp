// What the user reads when an engine error escapes a handler.
#include "platform/ui/error_text.h"

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <regex>
#include <stdexcept>

#include "platform/db/query.h"
#include "platform/formats/file_io.h"
#include "platform/formats/table_file.h"
#include "platform/db/table.h"
#include "platform/types/error.h"
#include "tests/platform/ui/data_fixture.h"

namespace veltra::ui::testing {
namespace {

// Each test starts with kfq_1.db, holding a six-character text field QA01 and a float QC05, and
// with keyed.db, holding one six-character text field Id.
class ErrorTextTest : public DataUiTest {
 protected:
  void SetUp() override {
    Create("kfq_1.db", {{"QA01", FieldType::String, 6}, {"QC05", FieldType::Float, 0}});
    db().CreateTable("keyed.db", db::TableType::Default, {{"Id", FieldType::String, 6}});
  }
  // A caption lookup set by one test is cleared here, so it cannot rename fields in the tests that
  // follow.
  void TearDown() override { SetFieldCaptionLookup(nullptr); }
  // The text shown for what `act` throws.
  std::string Shown(const std::function<void()>& act) {
    // Only std::exception and its subclasses are caught. If `act` returns normally, the case fails
    // here, and the empty text returned also fails the caller's comparison under the case's name.
    try {
      act();
    } catch (const std::exception& e) {
      return UserText(e);
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
  }
};

TEST_F(ErrorTextTest, EngineErrorsAreToldInChineseNamingTableAndCaption) {
  // Only QC05 of kfq_1.db gets a caption; every other field gets an empty string, and the code
  // page case shows that the message then uses the field's own name, QA01.
  SetFieldCaptionLookup([](const std::string& table, const std::string& field) {
    return table == "kfq_1.db" && field == "QC05" ? std::string("总收入") : std::string();
  });
  // The one table and the one query are shared by the cases in array order, so later cases depend
  // on earlier ones. The SQL cases close and clear the query before adding their statement, and
  // the code page case cancels the append that the conversion case left pending.
  db::Table table(db());
  table.SetTableName("kfq_1.db");
  table.Open();
  db::Query query(db());
  struct Case {
    const char* name;
    std::function<void()> act;
    const char* shown;
  };
  const Case cases[] = {
      {"conversion", [&] { table.Append(); table.FieldByName("QC05").SetAsString("12甲"); },
       "表kfq_1.db的字段“总收入”不能取值“12甲”：须是数值"},
      {"unknown column", [&] { query.SQL.Add("select nofield from kfq_1"); query.Open(); },
       "表kfq_1中没有字段“nofield”"},
      {"syntax", [&] { query.Close(); query.SQL.Clear(); query.SQL.Add("select qa01 form kfq_1"); query.Open(); },
       "SQL语句第1行第18列“kfq_1”附近有语法错误"},
      {"unsupported", [&] { query.Close(); query.SQL.Clear(); query.SQL.Add("select qa01 from kfq_1 union select qa01 from kfq_1"); query.Open(); },
       "SQL语句第1行第24列的“union”不受支持"},
      {"missing table", [&] { Opened("nothere"); },
       "表nothere.db不存在"},
      {"duplicate key", [&] {
         db::Table keyed(db());
         keyed.SetTableName("keyed.db");
         // The index is added before Open, so the second of the two identical records added by the
         // loop is the one refused.
         keyed.GetIndexDefs().push_back({"", "Id", true, true});
         keyed.Open();
         for (int i = 0; i < 2; ++i) AddRecord(keyed, {"1"});
       },
       "表keyed.db中已有关键字相同的记录"},
      {"character the code page lacks", [&] {
         // Cancel drops the record left in append by the conversion case, so this Append starts a
         // fresh one.
         table.Cancel();
         table.Append();
         table.FieldByName("QA01").SetAsString("a\xF0\x9F\x98\x80");
         table.Post();
       },
       "表kfq_1.db的字段“QA01”不能取值“a\xF0\x9F\x98\x80”：字符“\xF0\x9F\x98\x80”（U+1F600，第2个字符）无法用代码页936存储"},
      {"Paradox field name", [&] {
         // The expected text counts the limit in bytes, so these fourteen characters, at two or
         // more bytes each, pass 25.
         db().CreateTable("long.db", db::TableType::Default, {{"一个非常非常长的中文字段名称", FieldType::String, 6}});
       },
       "名称“一个非常非常长的中文字段名称”不能用作表名或字段名：Paradox字段名最长25个字节"},
      {"damaged field's raw bytes", [&] {
         db().CreateTable("num.dbf", db::TableType::DBase, {{"N", FieldType::Float, 0}});
         const auto numbers = Opened("num.dbf");
         AddRecord(*numbers, {"73"});
         numbers->Close();
         std::fstream file(folder() / "num.dbf", std::ios::in | std::ios::out | std::ios::binary);
         // The whole file is read so that the stored digits can be found by position.
         std::string bytes((std::istreambuf_iterator<char>(file)), {});
         // rfind takes the last "73", which is in the record just added. As the expected text
         // shows, three bytes before it lies the blank padding ahead of the number, so the field
         // reads as spaces, the written byte, spaces and 73.000000.
         file.seekp(static_cast<std::streamoff>(bytes.rfind("73") - 3));
         file.put('\xA1');
         file.close();
         // The throw comes from reopening, which reads the damaged record again.
         numbers->Open();
       },
       "表num.dbf的文件已损坏或不是可读的表：第1条记录的字段“N”中的数值“        \\xA1  73.000000”无法识别"},
      {"own words", [] { throw EngineError(EngineError::Kind::KeyViolation, EngineError::Words{"企业数据错误:企业报表编号重复"}); },
       "企业数据错误:企业报表编号重复"},
  };
  // The case's name goes into any failure, so a mismatch says which refusal went wrong.
  for (const Case& c : cases) EXPECT_EQ(Shown(c.act), c.shown) << c.name;
  // This leaves no record pending in append when the table goes out of scope.
  table.Cancel();
}

// Latin words a user may read: names of the formats and of the statement
// language, and code points or bytes written as such.
bool AllowedLatin(const std::string& word) {
  static const std::regex allowed("Paradox|dBase|SQL|U\\+[0-9A-F]+|0x[0-9A-F]+");
  // regex_match must cover the whole word, so a word that merely contains an allowed name, such as
  // SQLite, still counts as stray.
  return std::regex_match(word, allowed);
}

// The Latin words of `text` that are not among `names` (files, fields, values).
std::vector<std::string> StrayLatin(const std::string& text, const std::vector<std::string>& names) {
  // Names are blanked first, so that the Latin inside files, fields and values is not counted.
  // Each is replaced by a space rather than removed, so the words on either side stay apart.
  std::string rest = text;
  for (const std::string& name : names) {
    // Empty names are skipped, because find of an empty string always succeeds and the loop would
    // never end. Order matters: a.QA01 must be blanked before QA01, or the "a" left behind would
    // be stray.
    for (std::size_t at; !name.empty() && (at = rest.find(name)) != std::string::npos;) rest.replace(at, name.size(), " ");
  }
  std::vector<std::string> stray;
  // A word runs over letters and digits only, so an unblanked kfq_1.db would give the stray words
  // kfq and db.
  static const std::regex word("(U\\+|0x)?[A-Za-z][A-Za-z0-9]*");
  for (auto it = std::sregex_iterator(rest.begin(), rest.end(), word); it != std::sregex_iterator(); ++it) {
    if (!AllowedLatin(it->str())) stray.push_back(it->str());
  }
  return stray;
}

TEST_F(ErrorTextTest, EveryKindAndEveryEngineRefusalIsToldInChineseOnly) {
  using Kind = EngineError::Kind;
  // Each kind, with nothing known of its subject and with all of it.
  const ErrorSubject full{"/data/企业/kfq_1.db", "QC05", "abc", 0, 0, "", ENOSPC};
  // The kinds are walked as integers from KeyViolation through State, and each is cast back to
  // Kind.
  for (int k = static_cast<int>(Kind::KeyViolation); k <= static_cast<int>(Kind::State); ++k) {
    for (const ErrorSubject& subject : {ErrorSubject{}, full}) {
      const std::string shown = UserText(EngineError(static_cast<Kind>(k), "engine words", subject));
      // Only a constraint's message is shown: it is the rule's own text.
      const char* rule = static_cast<Kind>(k) == Kind::ConstraintFailed ? "engine words" : "";
      EXPECT_EQ(StrayLatin(shown, {"kfq_1.db", "QC05", "abc", rule}), std::vector<std::string>{}) << k << ": " << shown;
    }
  }
  // t.db's SmallInt N serves the range case, the record added to kfq_1.db gives the comparison
  // case a text to name, and bad.db gets only two bytes.
  Create("t.db", {{"ID", FieldType::String, 4}, {"N", FieldType::SmallInt, 0}});
  AddRecord(*Opened("kfq_1.db"), {"示例光"});
  std::ofstream(folder() / "bad.db") << "PK";
  const auto run = [&](const std::string& statement) {
    // Each call builds its own query, so a case runs its statement alone. The statement is
    // captured by value because the closure outlives the call to run.
    return [this, statement] {
      db::Query query(db());
      query.SQL.Add(statement);
      query.ExecSQL();
    };
  };
  FieldDefs wide;
  // 261 fields are more than the 255 that the expected message allows for a Paradox table.
  for (int i = 0; i < 261; ++i) wide.push_back({"F" + std::to_string(i), FieldType::Integer, 0});
  struct Case {
    const char* name;
    std::function<void()> act;
    const char* shown;  // what the user reads starts so
  };
  // Only the start of each text is fixed; what follows, such as the folder's path, is blanked by
  // the check below.
  const Case cases[] = {
      {"text against number", run("select * from kfq_1 a where a.QA01 >= 100"),
       "数据类型不符：文字“示例光”不能与数值100比较"},
      {"quote in a value", run("select * from kfq_1 a\nwhere a.QA01 = 'O'Brien'"),
       "SQL语句第2行第24列：从这里开始的引号没有配对的结束引号"},
      {"ungrouped column", run("select a.QA01, count(*) from kfq_1 a group by a.QC05"),
       "SQL语句第1行第8列：字段“a.QA01”须列入分组依据，或放在合计函数中"},
      {"aggregate in a condition", run("select QA01 from kfq_1 where sum(QC05) > 0"),
       "SQL语句第1行第30列：条件中不能使用合计函数"},
      {"order by position", run("select QA01 from kfq_1 order by 5"), "SQL语句第1行第33列：排序依据中的第5列不存在"},
      {"star with grouping", run("select * from kfq_1 group by QA01"), "SQL语句第1行第8列：分组或使用合计函数时不能用*"},
      {"number out of range", run("insert into t.db (ID,N) values ('X',99999)"),
       "表t.db的字段“N”不能取值“99999”：短整数的范围是-32768至32767"},
      {"too many fields", [&] { db().CreateTable("wide.db", db::TableType::Default, wide); },
       "表wide.db：Paradox表须有1至255个字段，这里有261个"},
      {"read only type", [&] { db().CreateTable("g.db", db::TableType::Default, {{"Photo", FieldType::Graphic, 0}}); },
       "表g.db的字段“Photo”是图形字段"},
      {"damaged file", [&] { Opened("bad.db"); },
       "表bad.db的文件已损坏或不是可读的表：文件比表头还短"},
      {"missing folder", [&] { formats::WriteFileAtomically(folder() / "无此目录" / "x.db", "x"); },
       "表x.db读写失败：文件夹“"},
      {"a file that is no table", [&] { formats::WriteFileAtomically(folder() / "无此目录" / "x.pdf", "x"); },
       "文件x.pdf读写失败：文件夹“"},
      {"a folder in the place of an intent", [&] {
         // A non-empty folder stands at .y.db.replace, the path named in the expected text, so
         // creating y.db fails on it.
         std::filesystem::create_directories(folder() / ".y.db.replace" / "in");
         formats::CreateTableFile(folder() / "y.db", formats::TableKind::Paradox, {{"N", FieldType::Float, 0}});
       },
       "文件.y.db.replace读写失败：同名的文件夹“"},
      {"a folder in the way of a rename", [&] {
         // z.db is made a non-empty folder, so the atomic write cannot put its file at that place.
         std::filesystem::create_directories(folder() / "z.db" / "in");
         formats::WriteFileAtomically(folder() / "z.db", "x");
       },
       "表z.db读写失败：同名的文件夹“"},
      {"file size limit", [&] {
         rlimit old{};
         getrlimit(RLIMIT_FSIZE, &old);
         rlimit small = old;
         small.rlim_cur = 4;
         // SIGXFSZ would end the process once a write passes the limit; with it ignored, the write
         // fails with an error that the engine reports instead.
         const auto previous = std::signal(SIGXFSZ, SIG_IGN);
         setrlimit(RLIMIT_FSIZE, &small);
         try {
           formats::WriteFileAtomically(folder() / "big.db", "more than four bytes");
         } catch (...) {
           // The old limit and handler are restored before the rethrow, so later cases write with
           // the full limit.
           setrlimit(RLIMIT_FSIZE, &old);
           std::signal(SIGXFSZ, previous);
           throw;
         }
       },
       "表big.db读写失败：文件超出了系统允许的大小"},
  };
  for (const Case& c : cases) {
    const std::string shown = Shown(c.act);
    // rfind with position 0 looks only at the start, so it returns 0 just when `shown` begins with
    // the expected text.
    EXPECT_EQ(shown.rfind(c.shown, 0), 0u) << c.name << ": " << shown;
    // The folder's path and every name that the cases use are blanked, longer names before their
    // parts.
    EXPECT_EQ(StrayLatin(shown, {folder().string(), "kfq_1", "a.QA01", "QA01", "QC05", "wide.db", "big.db", "bad.db", "t.db",
                                 "g.db", "x.db", "x.pdf", "Photo", "O'Brien", "N", ".y.db.replace", "z.db"}),
              std::vector<std::string>{})
        << c.name << ": " << shown;
  }
}

}  // namespace
}  // namespace veltra::ui::testing
