// Whole-table operations through the files, name resolution, several
// cursors and statements on one table.
#include <fstream>

#include "platform/db/query.h"
#include "platform/formats/dbase_table.h"
#include "platform/formats/file_io.h"
#include "platform/formats/paradox_table.h"
#include "tests/platform/db/db_test_support.h"

namespace veltra::db::testing {
namespace {

using FilesTest = MasterTableTest;

TEST_F(FilesTest, NamesResolveIgnoringCaseWithBackslashFolders) {
  std::filesystem::create_directory(folder() / "tmp");
  Create("tmp\\Check_DB.dbf", MasterFields());
  // A name with mixed case and backslash folders resolves to the file already on disk, with that
  // file's own spelling.
  EXPECT_EQ(db().ResolveTableName("TMP\\check_db.DBF"), folder() / "tmp" / "Check_DB.dbf");
  EXPECT_EQ(db().ResolveTableName("kfq_9").extension(), ".db");
  EXPECT_EQ(db().ResolveTableName("kfq_9", TableType::DBase).extension(), ".dbf");
  // Surrounding double quotes are stripped, and the name resolves to the lower-case kfq_1.db file
  // that the fixture made.
  EXPECT_EQ(db().ResolveTableName("\"KFQ_1.db\""), folder() / "kfq_1.db");
  Table other(db());
  other.SetTableName("KFQ_1.DB");
  EXPECT_TRUE(other.Exists());
  other.SetTableName("missing.dbf");
  EXPECT_FALSE(other.Exists());
  // Opening a table whose file does not exist throws instead of creating the file.
  EXPECT_THROW(other.Open(), EngineError);
}

TEST_F(FilesTest, CreateEmptyAndPackRoundTripThroughTheFile) {
  table.Open();
  AddRecord(table, {"P1", "1"});
  AddRecord(table, {"P2", "2"});
  table.First();
  table.Delete();
  // EmptyTable refuses while this cursor holds the table open; PackTable below does the same and
  // returns a TableBusy error whose text names the file.
  EXPECT_THROW(table.EmptyTable(), EngineError);  // open
  try {
    db().PackTable("kfq_1.db");
    FAIL() << "packed an open table";
  } catch (const EngineError& error) {
    EXPECT_EQ(error.kind(), EngineError::Kind::TableBusy);
    EXPECT_NE(std::string(error.what()).find("kfq_1.db"), std::string::npos);
  }
  table.Close();
  // Once the table is closed, the pack drops the deleted P1 row, so only P2 stays, with empty text
  // for its two unset fields.
  db().PackTable("kfq_1.db");
  EXPECT_EQ(FileRows("kfq_1.db"), (std::vector<std::vector<std::string>>{{"P2", "2", "", ""}}));
  // EmptyTable clears the rows but keeps the table's structure, which the reopen below confirms by
  // field count.
  table.EmptyTable();
  EXPECT_TRUE(FileRows("kfq_1.db").empty());
  table.Open();
  EXPECT_EQ(table.FieldLayout().size(), MasterFields().size());
  EXPECT_TRUE(table.IsEmpty());
  table.Close();

  Table created(db());
  created.SetTableName("new.dbf");
  created.GetFieldDefs() = {{"NAME", FieldType::String, 8}};
  created.CreateTable();
  created.Open();
  AddRecord(created, {"x"});
  created.Close();
  // Calling CreateTable on an existing file rewrites it from the field definitions, so the record
  // posted above is gone.
  created.CreateTable();  // replaces the file
  EXPECT_TRUE(FileRows("new.dbf").empty());
}

// Packing rewrites a table in its own code page, and refuses one whose
// memo file is missing rather than lose the memos.
TEST_F(FilesTest, PackKeepsTheCodePageAndEveryMemo) {
  const Row western{Value::Text("søn")};
  formats::CreateParadoxTable(folder() / "cp.db", {{"name", FieldType::String, 6}}, {western, western}, 850);
  formats::CreateDBaseTable(folder() / "cp.dbf", {{"NAME", FieldType::String, 6}}, {western},
                            formats::CodePage::ForNumber(1252));
  for (const char* name : {"cp.db", "cp.dbf"}) {
    db().PackTable(name);
    const auto file = formats::OpenTableFile(folder() / name);
    EXPECT_NE(file->code_page().number(), formats::kCodePageGbk) << name;
    EXPECT_EQ(file->ReadAll().front(), western) << name;
  }

  formats::CreateParadoxTable(folder() / "memo.db", {{"note", FieldType::Memo, 1}}, {{Value::Text(std::string(50, 'm'))}});
  std::filesystem::remove(folder() / "memo.mb");
  EXPECT_THROW(db().PackTable("memo.db"), EngineError);
  EXPECT_FALSE(std::filesystem::exists(folder() / "memo.mb"));
}

// A field's size counts bytes of its table's code page: "ñ" is one in 850.
TEST_F(FilesTest, TypedTextIsCutAtTheSizeCountedInTheTablesCodePage) {
  std::string typed;
  for (int i = 0; i < 15; ++i) typed += "ñ";
  // Each "ñ" is two bytes in the UTF-8 string but one byte in code page 850. A 14-byte field
  // therefore keeps 14 characters, which is 28 bytes here, and drops the fifteenth.
  const std::string kept = typed.substr(0, 14 * 2);
  formats::CreateParadoxTable(folder() / "cp.db", {{"name", FieldType::String, 14}}, {}, 850);
  formats::CreateDBaseTable(folder() / "cp.dbf", {{"NAME", FieldType::String, 14}}, {},
                            formats::CodePage::ForNumber(850));
  for (const char* name : {"cp.db", "cp.dbf"}) {
    Table western(db());
    western.SetTableName(name);
    western.Open();
    AddRecord(western, {typed});
    EXPECT_EQ(western.Fields(0).AsString(), kept) << name;
    western.Close();
    // The file holds the same cut text as the cursor, so the cut happens before writing and not
    // only in memory.
    EXPECT_EQ(FileRows(name), (std::vector<std::vector<std::string>>{{kept}})) << name;
  }
}

// A counter number once handed out is never handed out again: not after
// its record is deleted and the table packed or emptied, and not when the
// file says a higher one went out before (a table from elsewhere).
TEST_F(FilesTest, CounterNumbersAreNeverHandedOutTwice) {
  const FieldDefs fields{{"no", FieldType::AutoInc, 0}, {"name", FieldType::String, 6}};
  const auto counter_in_file = [&] {
    return static_cast<unsigned char>(formats::OpenTableFile(folder() / "c.db")->last_counter_value());
  };
  const auto append = [&](const std::string& name) {
    Table t(db());
    t.SetTableName("c.db");
    t.Open();
    AddRecord(t, {"", name});
    const std::string number = t.FieldByName("no").AsString();
    t.Close();
    return number;
  };
  // Twenty records numbered 1-20 by a program that had handed out 44.
  std::vector<Row> foreign;
  for (int i = 1; i <= 20; ++i) foreign.push_back({Value::Integer(i), Value::Text("old")});
  formats::CreateParadoxTable(folder() / "c.db", fields, foreign);
  std::string bytes = formats::ReadWholeFile(folder() / "c.db");
  // The header's counter is set to 44, above the records' highest number, 20. The append below
  // must therefore continue from 44 and give 45, not 21.
  bytes[0x49] = 44;
  formats::WriteFileAtomically(folder() / "c.db", bytes);
  EXPECT_EQ(append("a"), "45");
  db().PackTable("c.db");
  // Packing keeps the counter at 45 in the rewritten file instead of recomputing it from the
  // surviving records.
  EXPECT_EQ(counter_in_file(), 45);

  // Emptying removes every record but not the counter, so the next append gets 46.
  db().EmptyTable("c.db");
  EXPECT_EQ(append("b"), "46");
  EXPECT_EQ(append("c"), "47");
  Query remove(db());
  remove.SQL.Add("delete from c.db where name = 'c'");
  remove.ExecSQL();
  db().PackTable("c.db");
  // Record 47 was deleted by a statement and the table packed, yet its number is still not reused.
  EXPECT_EQ(append("d"), "48");
  EXPECT_EQ(counter_in_file(), 48);
}

// A bytes field is fixed-width: a shorter value comes back padded, as
// stored; a longer one is refused by name, never cut.
TEST_F(FilesTest, BytesFieldsKeepTheirWidth) {
  Create("raw.db", {{"raw", FieldType::Bytes, 4}});
  Table raw(db());
  raw.SetTableName("raw.db");
  raw.Open();
  raw.Append();
  raw.FieldByName("raw").SetValue(Value::FromBytes("ab"));
  raw.Post();
  raw.Append();
  raw.FieldByName("raw").SetValue(Value::FromBytes("abcdef"));
  // Six bytes do not fit in four, so the post throws instead of cutting the value. Cancel then
  // drops the pending append, so the file keeps only the first row.
  EXPECT_THROW(raw.Post(), EngineError);
  raw.Cancel();
  raw.Close();
  EXPECT_EQ(formats::OpenTableFile(folder() / "raw.db")->ReadAll(),
            std::vector<Row>{{Value::FromBytes(std::string("ab\0\0", 4))}});
}

TEST_F(FilesTest, CreateChoosesTheFormatByExtensionUnlessTheTypeIsGiven) {
  const FieldDefs fields = {{"CODE", FieldType::String, 6}, {"N", FieldType::Float}};
  for (const char* name : {"report.db", "REPORT2.DBF", "report3.txt", "report4"}) {
    Table created(db());
    created.SetTableName(name);
    created.GetFieldDefs() = fields;
    created.CreateTable();
    created.Open();
    AddRecord(created, {"甲乙", "2"});
    created.Close();
  }
  Table typed(db());
  typed.SetTableType(TableType::DBase);
  typed.SetTableName("report5");
  typed.GetFieldDefs() = fields;
  typed.CreateTable();

  EXPECT_EQ(formats::OpenTableFile(folder() / "report.db")->kind(), formats::TableKind::Paradox);
  EXPECT_EQ(formats::OpenTableFile(folder() / "REPORT2.DBF")->kind(), formats::TableKind::DBase);
  EXPECT_EQ(formats::OpenTableFile(folder() / "report3.txt")->kind(), formats::TableKind::Text);
  // With no extension and no type, the table is created as "report4.db" in Paradox format.
  EXPECT_EQ(formats::OpenTableFile(folder() / "report4.db")->kind(), formats::TableKind::Paradox);
  EXPECT_EQ(formats::OpenTableFile(folder() / "report5.dbf")->kind(), formats::TableKind::DBase);
  EXPECT_EQ(FileRows("report3.txt"), (std::vector<std::vector<std::string>>{{"甲乙", "2"}}));
}

TEST_F(FilesTest, TwoCursorsOnOneFileSeeEachOthersPosts) {
  Table second(db());
  second.SetTableName("KFQ_1.db");
  table.Open();
  second.Open();
  AddRecord(table, {"P1", "1"});
  // The second cursor, opened before the post, counts the record without being reopened.
  EXPECT_EQ(second.RecordCount(), 1);
  second.First();
  second.Edit();
  second.FieldByName("QA02").SetAsString("改");
  second.Post();
  // The first cursor's current record shows the second cursor's edit with no Refresh.
  EXPECT_EQ(table.FieldByName("QA02").AsString(), "改");
  AddRecord(second, {"P0", "0"});
  table.First();
  // P0 comes before P1, so the first cursor walks the row the second one added in key order, not
  // in the order the rows were added.
  EXPECT_EQ(table.FieldByName("ID").AsString(), "P0");
  // The second cursor shares the first one's indexes.
  EXPECT_THROW(AddRecord(second, {"P1", "9"}), EngineError);
  second.Cancel();
  // After Cancel, the second cursor is back on P0, so this Delete removes P0 and leaves only P1.
  second.Delete();  // P0, the record it posted last
  EXPECT_EQ(table.RecordCount(), 1);
  table.First();
  EXPECT_EQ(table.FieldByName("ID").AsString(), "P1");
}

TEST_F(FilesTest, StatementsSeeAndChangeWhatCursorsHold) {
  table.Open();
  AddRecord(table, {"P1", "1", "", "5"});
  AddRecord(table, {"P2", "2", "", "50"});
  Query query(db());
  query.SQL.Add("select ID, QC05 from kfq_1.db");
  query.SQL.Add("where QC05 > 10");
  query.Open();
  ASSERT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(query.FieldByName("id").AsString(), "P2");
  // A select's result set is read-only, so Edit throws.
  EXPECT_THROW(query.Edit(), EngineError);

  query.SQL.Clear();
  // Clearing the SQL text also closes the open result set.
  EXPECT_FALSE(query.Active());
  query.SQL.Add("update kfq_1.db set QA02='x' where QC05 < 10");
  query.ExecSQL();
  EXPECT_EQ(query.RowsAffected(), 1u);
  table.First();
  EXPECT_EQ(table.FieldByName("QA02").AsString(), "x");
  EXPECT_EQ(FileRows("kfq_1.db")[0][2], "x");
  // Text the code page cannot store is refused naming the field, the character and where it is.
  query.SQL.Clear();
  query.SQL.Add("update kfq_1.db set QA02='ab\xF0\x9F\x98\x80'");
  try {
    query.ExecSQL();
    ADD_FAILURE() << "stored a character GBK lacks";
  } catch (const EngineError& error) {
    EXPECT_EQ(error.kind(), EngineError::Kind::InvalidValue);
    const std::string message = error.what();
    EXPECT_NE(message.find("QA02"), std::string::npos) << message;
    EXPECT_NE(message.find("字符“\xF0\x9F\x98\x80”（U+1F600，第3个字符）"), std::string::npos) << message;
  }
  EXPECT_EQ(FileRows("kfq_1.db")[0][2], "x");

  query.SQL.Clear();
  query.SQL.Add("delete from kfq_1.db where ID='P2'");
  // Open on a delete statement throws because no rows come back, yet the delete has already run,
  // so the count drops from 2 to 1.
  EXPECT_THROW(query.Open(), EngineError);  // carried out, but no result set
  EXPECT_EQ(table.RecordCount(), 1);
}

TEST_F(FilesTest, StatementsNameTablesAsTheWindowsWriteThem) {
  std::filesystem::create_directory(folder() / "tmp");
  Create("tmp\\kfq_1.db", MasterFields());
  Table copy(db());
  // A folder written with a backslash, different case and no extension still finds tmp/kfq_1.db.
  copy.SetTableName("TMP\\KFQ_1");
  copy.Open();
  AddRecord(copy, {"P1", "1"});
  Query query(db());
  // Inside SQL, a quoted path with a backslash folder is taken as the table name, and the alias b
  // qualifies its fields.
  query.SQL.Add("select b.ID from \"tmp\\kfq_1.db\" b where b.QA01='1'");
  query.Open();
  ASSERT_EQ(query.RecordCount(), 1);
  EXPECT_EQ(query.Fields(0).AsString(), "P1");
  query.SQL.Clear();
  query.SQL.Add("select * from nowhere.db");
  try {
    query.Open();
    FAIL() << "a missing table was opened";
  } catch (const EngineError& error) {
    // The error text names the table that could not be found.
    EXPECT_NE(std::string(error.what()).find("nowhere.db"), std::string::npos);
  }
}

TEST_F(FilesTest, AFileReplacedBehindTheEnginesBackIsReadAgain) {
  table.Open();
  AddRecord(table, {"P1", "1"});
  table.Close();
  // The file is rewritten while the cursor is closed. The reopen reads the new file's two rows,
  // not the one row the engine saw before.
  formats::CreateTableFile(folder() / "kfq_1.db", formats::TableKind::Paradox, MasterFields(),
                           {{Value::Text("Q1"), Value::Text("7"), Value(), Value()},
                            {Value::Text("Q2"), Value::Text("8"), Value(), Value()}});
  table.Open();
  EXPECT_EQ(table.RecordCount(), 2);
}

// Held aside, a table reads empty and takes posts and statements in
// memory only, its file keeping the old records until PutInPlace replaces
// them or DropAside forgets the copy. A search for nulls skips the rows it
// knows to be filled, yet finds a null put back among them.
TEST_F(FilesTest, ATableHeldAsideReachesItsFileWholeOrNotAtAll) {
  table.Open();
  AddRecord(table, {"P0", "0"});
  table.Close();
  // The table must be closed before HoldAside. From here on, cursors and statements work on a copy
  // that starts empty.
  db().HoldAside("kfq_1.db");
  table.Open();
  EXPECT_EQ(table.RecordCount(), 0);
  for (const char* id : {"P1", "P2", "P3"}) AddRecord(table, {id});
  Query query(db());
  const auto updated = [&](const std::string& sql) {
    query.SQL.Clear();
    query.SQL.Add(sql);
    query.ExecSQL();
    return query.RowsAffected();
  };
  EXPECT_EQ(updated("update kfq_1.db set QA01='a' where QA01 is null"), 3u);
  AddRecord(table, {"P4"});
  EXPECT_EQ(updated("update kfq_1.db set QA01='b' where QA01 is null"), 1u);
  EXPECT_EQ(updated("update kfq_1.db set QA01=null where ID='P2'"), 1u);
  EXPECT_EQ(updated("delete from kfq_1.db where ID='P1'"), 1u);
  EXPECT_EQ(updated("update kfq_1.db set QA01='c' where ID<>'P9' and QA01 is null"), 1u);
  const std::vector<std::vector<std::string>> old_file = {{"P0", "0", "", ""}};
  // None of the work held aside has reached the file, which still holds only P0.
  EXPECT_EQ(FileRows("kfq_1.db"), old_file);

  table.Close();
  // PutInPlace replaces the whole file with the copy: P2, P3 and P4 with the values set above, and
  // P0 gone because the copy never held it.
  db().PutInPlace("kfq_1.db");
  const std::vector<std::vector<std::string>> put = {{"P2", "c", "", ""}, {"P3", "a", "", ""}, {"P4", "b", "", ""}};
  EXPECT_EQ(FileRows("kfq_1.db"), put);
  table.Open();
  // After PutInPlace the table is no longer held aside, so a post reaches the file at once: 3 rows
  // plus P5 makes 4.
  AddRecord(table, {"P5"});  // written through again
  EXPECT_EQ(FileRows("kfq_1.db").size(), 4u);

  table.Close();
  db().HoldAside("kfq_1.db");
  table.Open();
  AddRecord(table, {"P6"});
  table.Close();
  // DropAside throws away the held copy with P6 in it, so the table reopens with the file's 4
  // rows.
  db().DropAside("kfq_1.db");
  table.Open();
  EXPECT_EQ(table.RecordCount(), 4);
  // No copy is held aside now, so PutInPlace throws.
  EXPECT_THROW(db().PutInPlace("kfq_1.db"), EngineError);
}

}  // namespace
}  // namespace veltra::db::testing
