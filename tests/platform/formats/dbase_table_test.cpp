// dBase tables through the TableFile contract: round trips, record-level
// writes, and files that are damaged or come from other writers.
#include <gtest/gtest.h>

#include "platform/formats/dbase_table.h"
#include "platform/formats/file_io.h"
#include "tests/platform/formats/dbase_test_support.h"

namespace veltra::formats {
namespace {

using K = EngineError::Kind;

// One field of each type the writer accepts; not every width, decimal count and type given here
// survives, and EveryTypeAndNullRoundTrips lists what the file reports back, e.g. SmallInt STAFF
// as Float 6,0 and the memo's 240 dropped.
const FieldDefs kAllTypes = {
    {"NAME", FieldType::String, 12}, {"AMOUNT", FieldType::Float, 12, 2}, {"RATIO", FieldType::Float},
    {"STAFF", FieldType::SmallInt},  {"TOTAL", FieldType::Integer},        {"PAID", FieldType::Money},
    {"FOUNDED", FieldType::Date},    {"ACTIVE", FieldType::Boolean},       {"NOTE", FieldType::Memo, 240},
};

// Limits for each field: six characters that fill NAME's 12 bytes at two bytes each in GBK, the
// smallest SmallInt, the largest Integer, and a memo with a CR LF inside.
Record FullRecord() {
  return {Value::Text("高新技术企业"), Value::Float(-1234.56), Value::Float(0.125), Value::Integer(-32768),
          Value::Integer(2147483647), Value::Float(99.99), DateValue(2011, 12, 6), Value::Boolean(false),
          Value::Text("备注\r\n第二行")};
}

// What reading back gives for a record written from kAllTypes.
Record AsRead(const Record& r) {
  // Integer fields come back as numeric Float fields, so Value::Integer(-32768) is expected as
  // Value::Float(-32768.0); every other value is expected unchanged.
  Record out = r;
  for (Value& v : out) {
    if (v.kind() == Value::Kind::Integer) v = Value::Float(static_cast<double>(v.integer()));
  }
  return out;
}

class DBaseTableTest : public TempFolderTest {
 protected:
  // CreateDBaseTable may throw, in which case no path is returned and callers test what is left on
  // disk.
  std::filesystem::path Write(const std::string& name, const FieldDefs& fields, const std::vector<Record>& records) {
    const auto path = dir_ / name;
    CreateDBaseTable(path, fields, records);
    return path;
  }
};

TEST_F(DBaseTableTest, EveryTypeAndNullRoundTrips) {
  // A record of default Values, one per field, which the table must store and give back as nulls.
  const Record nulls(kAllTypes.size());
  const auto path = Write("all.dbf", kAllTypes, {FullRecord(), nulls});
  const auto table = OpenDBaseTable(path);
  EXPECT_EQ(table->kind(), TableKind::DBase);
  const FieldDefs expected = {
      {"NAME", FieldType::String, 12},      {"AMOUNT", FieldType::Float, 12, 2}, {"RATIO", FieldType::Float, 20, 6},
      {"STAFF", FieldType::Float, 6, 0},    {"TOTAL", FieldType::Float, 11, 0},  {"PAID", FieldType::Float, 20, 2},
      {"FOUNDED", FieldType::Date},         {"ACTIVE", FieldType::Boolean},      {"NOTE", FieldType::Memo},
  };
  EXPECT_EQ(table->fields(), expected);
  ASSERT_EQ(table->record_count(), 2u);
  const auto records = table->ReadAll();
  EXPECT_EQ(records[0], AsRead(FullRecord()));
  EXPECT_EQ(records[1], nulls);

  // Written again from what was read, the file reads back the same.
  CreateDBaseTable(dir_ / "again.dbf", table->fields(), records);
  EXPECT_EQ(OpenDBaseTable(dir_ / "again.dbf")->ReadAll(), records);
  EXPECT_EQ(OpenDBaseTable(dir_ / "again.dbf")->fields(), expected);
}

TEST_F(DBaseTableTest, ChineseTextAtFullWidthAndCutOnCharacterBoundary) {
  // FULL holds three two-byte characters exactly; ODD has 5 bytes, so the third character, bytes 5
  // and 6, cannot fit and is dropped whole instead of split.
  const FieldDefs fields = {{"FULL", FieldType::String, 6}, {"ODD", FieldType::String, 5}};
  const auto path = Write("cn.dbf", fields, {{Value::Text("开发区"), Value::Text("开发区")}});
  EXPECT_EQ(OpenDBaseTable(path)->ReadAll()[0], (Record{Value::Text("开发区"), Value::Text("开发")}));
  // The emoji has no encoding in the table's code page, so the write is refused naming the field
  // and the file, and no partial file remains.
  ExpectEngineError([&] { Write("bad.dbf", fields, {{Value::Text("😀"), Value()}}); }, K::InvalidValue,
                    {"FULL", "bad.dbf"});
  EXPECT_FALSE(std::filesystem::exists(dir_ / "bad.dbf"));
}

TEST_F(DBaseTableTest, MemosOfEverySizeRoundTripInDBase4Style) {
  const FieldDefs fields = {{"ID", FieldType::Integer}, {"TEXT", FieldType::Memo}};
  std::vector<Record> records;
  // Each memo text is exactly `size` bytes: 511 is one 'a' plus 255 two-byte characters; 0 gives
  // an empty memo.
  for (std::size_t size : {0, 1, 240, 5000, 511, 512}) {
    std::string text(size % 2, 'a');  // then "汉", two bytes in GBK, up to `size` bytes
    for (std::size_t i = 0; i < size / 2; ++i) text += "汉";
    records.push_back({Value::Integer(static_cast<int>(size)), Value::Text(text)});
  }
  const auto path = Write("memo.dbf", fields, records);
  // 0x8B in the version byte marks a dBase IV table with a memo file.
  EXPECT_EQ(static_cast<unsigned char>(ReadWholeFile(path)[0]), 0x8B);
  EXPECT_EQ(OpenDBaseTable(path)->ReadAll(), [&] {
    std::vector<Record> expected;
    for (const Record& r : records) expected.push_back(AsRead(r));
    return expected;
  }());
}

TEST_F(DBaseTableTest, NoRecordsAndAHundredThousandRecords) {
  const FieldDefs fields = {{"CODE", FieldType::String, 8}, {"VALUE", FieldType::Float, 12, 2}};
  const auto empty = Write("empty.dbf", fields, {});
  // 32-byte header, two 32-byte field descriptors, the 0x0D terminator and the 0x1A end-of-file
  // byte: 98 bytes with no records.
  EXPECT_EQ(std::filesystem::file_size(empty), 32u + 2 * 32 + 1 + 1);
  EXPECT_EQ(OpenDBaseTable(empty)->record_count(), 0u);
  EXPECT_TRUE(OpenDBaseTable(empty)->ReadAll().empty());

  std::vector<Record> records;
  // i * 0.25 is exact in binary and fits VALUE's two decimals, so the records read back equal
  // without AsRead.
  for (int i = 0; i < 100000; ++i) {
    records.push_back({Value::Text("C" + std::to_string(i)), Value::Float(i * 0.25)});
  }
  const auto big = Write("big.dbf", fields, records);
  const auto table = OpenDBaseTable(big);
  EXPECT_EQ(table->record_count(), 100000u);
  EXPECT_EQ(table->ReadAll(), records);
}

TEST_F(DBaseTableTest, RecordLevelWritesKeepPositionsOverLiveRecords) {
  const FieldDefs fields = {{"N", FieldType::Integer}, {"M", FieldType::Memo}};
  // N is given as Float so rows compare equal to what is read back.
  const auto row = [](int n) { return Record{Value::Float(n), Value::Text("memo " + std::to_string(n))}; };
  const auto path = Write("ops.dbf", fields, {row(0), row(1), row(2)});
  {
    const auto table = OpenDBaseTable(path);
    // Positions count live records only: after removing 1, position 1 is the old record 2, which
    // Overwrite then replaces.
    table->Remove(1);                  // 0 2
    table->Append(row(3));             // 0 2 3
    table->Overwrite(1, row(20));      // 0 20 3
    table->Remove(0);                  // 20 3
    table->Append(row(4));             // 20 3 4
    EXPECT_EQ(table->record_count(), 3u);
    EXPECT_EQ(table->ReadAll(), (std::vector<Record>{row(20), row(3), row(4)}));
    // Three live records leave positions 0 to 2; position 3 is a State error, not an append.
    ExpectEngineError([&] { table->Overwrite(3, row(9)); }, K::State, {"ops.dbf", "position 3"});
    // A record must have one value per field; one value for two fields is refused before any
    // write.
    ExpectEngineError([&] { table->Append({Value()}); }, K::InvalidValue, {"1 values", "2 fields"});
  }
  const auto reopened = OpenDBaseTable(path);
  EXPECT_EQ(reopened->ReadAll(), (std::vector<Record>{row(20), row(3), row(4)}));
  // Five records on disk, deleted ones included, as the header says.
  const std::string bytes = ReadWholeFile(path);
  // Three created plus two appended: deleted records stay on disk and in the header count.
  EXPECT_EQ(bytes[4], 5);
  EXPECT_EQ(bytes.back(), '\x1A');
  // Remove on a reopened table also works by live position, here the record 4.
  reopened->Remove(2);
  EXPECT_EQ(OpenDBaseTable(path)->record_count(), 2u);
}

TEST_F(DBaseTableTest, ARecordWrittenBeyondTheHeaderCountIsIgnored) {
  // What a process killed between writing a record and its count leaves.
  const FieldDefs fields = {{"C", FieldType::String, 3}};
  const auto path = Write("killed.dbf", fields, {{Value::Text("one")}});
  std::string bytes = ReadWholeFile(path);
  // Inserted before the final 0x1A, a space flag plus "two" makes a complete 4-byte record, but
  // the header still says one record, so only "one" is read.
  bytes.insert(bytes.size() - 1, " two");
  WriteFileAtomically(path, bytes);
  EXPECT_EQ(OpenDBaseTable(path)->ReadAll(), (std::vector<Record>{{Value::Text("one")}}));
}

TEST_F(DBaseTableTest, RefusedSaveLeavesTheOldTableAndMemoAlone) {
  // N is 4 wide with one decimal, so 1000 cannot be written while 1 can; the refusal names field,
  // file and value.
  const FieldDefs fields = {{"N", FieldType::Float, 4, 1}, {"M", FieldType::Memo}};
  const auto path = Write("keep.dbf", fields, {{Value::Float(1), Value::Text("old")}});
  const std::string before = ReadWholeFile(path);
  const std::string memo_before = ReadWholeFile(dir_ / "keep.dbt");
  ExpectEngineError([&] { Write("keep.dbf", fields, {{Value::Float(1000), Value::Text("new")}}); },
                    K::InvalidValue, {"字段“N”", "keep.dbf", "1000"});
  // Thirteen characters, more than a dBase field name may have; the old table and memo file must
  // stay byte for byte as before.
  ExpectEngineError([&] { Write("keep.dbf", {{"TOO_LONG_NAME", FieldType::Date}}, {}); }, K::InvalidName,
                    {"TOO_LONG_NAME"});
  EXPECT_EQ(ReadWholeFile(path), before);
  EXPECT_EQ(ReadWholeFile(dir_ / "keep.dbt"), memo_before);
}

TEST_F(DBaseTableTest, MemoCompanionIsFoundWhateverItsCase) {
  const FieldDefs fields = {{"M", FieldType::Memo}};
  Write("CASE.DBF", fields, {{Value::Text("upper")}});
  // The memo file takes the table's stem with DBT in the table's case.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "CASE.DBT"));
  std::filesystem::rename(dir_ / "CASE.DBT", dir_ / "case.dbt");
  EXPECT_EQ(OpenDBaseTable(dir_ / "CASE.DBF")->ReadAll()[0][0], Value::Text("upper"));
  // A rewrite replaces that companion instead of adding a second one,
  // and a table without memos leaves none behind.
  Write("CASE.DBF", fields, {{Value::Text("again")}});
  EXPECT_FALSE(std::filesystem::exists(dir_ / "CASE.DBT"));
  EXPECT_EQ(OpenDBaseTable(dir_ / "CASE.DBF")->ReadAll()[0][0], Value::Text("again"));
  // No memo field in the new definition removes the companion entirely.
  Write("CASE.DBF", {{"D", FieldType::Date}}, {});
  EXPECT_FALSE(std::filesystem::exists(dir_ / "case.dbt"));
}

// A dBase III+ table with its memo, byte by byte as dBase writes it: one
// live record (`name`, 4 bytes, and a memo of `memo`) and one deleted.
void WriteDBase3Table(const std::filesystem::path& dir, char language_driver, const std::string& name,
                      const std::string& memo) {
  std::string dbf(32, '\0');
  // 0x83 is the dBase III+ with memo version; two records on disk, header 32 + two descriptors +
  // 0x0D, records of flag, 4 name bytes and a 10-byte memo pointer.
  dbf[0] = '\x83';
  dbf[4] = 2;
  dbf[8] = 32 + 64 + 1;
  dbf[10] = 1 + 4 + 10;
  dbf[29] = language_driver;
  std::string name_field(32, '\0'), memo_field(32, '\0');
  name_field.replace(0, 4, "NAME");
  name_field[11] = 'C';
  name_field[16] = 4;
  memo_field.replace(0, 4, "MEMO");
  memo_field[11] = 'M';
  memo_field[16] = 10;
  dbf += name_field + memo_field + "\x0D";
  // Live record: space flag, the 4-byte name, and memo pointer "         1", block 1.
  dbf += " " + name + std::string(9, ' ') + "1";
  // Deleted record: '*' flag, name "gone", blank memo pointer.
  dbf += std::string("*gone") + std::string(10, ' ');
  dbf += "\x1A";
  // 512-byte memo header whose first bytes give the next free block as 2; block 1 then holds the
  // text ended by two 0x1A bytes.
  std::string dbt(512, '\0');
  dbt[0] = 2;
  dbt += memo + "\x1A\x1A";
  WriteFileAtomically(dir / "old.dbf", dbf);
  WriteFileAtomically(dir / "OLD.DBT", dbt);
}

TEST_F(DBaseTableTest, ReadsDBase3MemosAndWesternCodePages) {
  WriteDBase3Table(dir_, 0x03, "caf\xE9", "na\xEFve text.");  // cp1252
  const auto table = OpenDBaseTable(dir_ / "old.dbf");
  // The deleted record is not counted.
  ASSERT_EQ(table->record_count(), 1u);
  EXPECT_EQ(table->ReadAll()[0], (Record{Value::Text("café"), Value::Text("naïve text.")}));
  table->Append({Value::Text("été"), Value::Text("III style")});
  EXPECT_EQ(OpenDBaseTable(dir_ / "old.dbf")->ReadAll()[1], (Record{Value::Text("été"), Value::Text("III style")}));
  // An appended memo is written in the same III style, with the two 0x1A terminators.
  EXPECT_NE(ReadWholeFile(dir_ / "OLD.DBT").find("III style\x1A\x1A"), std::string::npos);
}

// Rewritten (packed), a table from elsewhere keeps its version, its
// language driver, whatever code page that stands for, and its memo style.
TEST_F(DBaseTableTest, RewriteKeepsVersionLanguageDriverAndMemoStyle) {
  // 0x00 states no code page; the ASCII text here reads either way, so the rewrite is allowed for
  // it too.
  for (const char language_driver : {'\x03', '\x57', '\x00'}) {
    SCOPED_TRACE(int(language_driver));
    WriteDBase3Table(dir_, language_driver, "abcd", "plain text.");
    const Record live{Value::Text("abcd"), Value::Text("plain text.")};
    OpenDBaseTable(dir_ / "old.dbf")->Rewrite({live});
    const std::string dbf = ReadWholeFile(dir_ / "old.dbf");
    EXPECT_EQ(dbf[0], '\x83');
    EXPECT_EQ(dbf[29], language_driver);
    // Block 1 starts at byte 512; its text still ends with two 0x1A, not a dBase IV block head.
    EXPECT_EQ(ReadWholeFile(dir_ / "OLD.DBT").substr(512, 13), "plain text.\x1A\x1A");
    EXPECT_EQ(OpenDBaseTable(dir_ / "old.dbf")->ReadAll(), std::vector<Record>{live});
  }
}

// A memo file's block size (64 and 1024 are in use besides 512) stays what
// it is through a pack, which copies the records, and an empty.
TEST_F(DBaseTableTest, PackAndEmptyKeepTheMemoFilesBlockSize) {
  for (const std::uint32_t block_size : {64u, 1024u}) {
    std::string dbt(block_size, '\0');
    dbt[0] = 2;
    // Bytes 20 and 21 hold the block size low byte first: 1024 is 0x00, 0x04.
    dbt[20] = static_cast<char>(block_size & 0xFF);
    dbt[21] = static_cast<char>(block_size >> 8);
    // Block 1: the FF FF 08 00 head, then length 13 low byte first (8 head bytes + "hello"), then
    // one byte after it.
    dbt += std::string("\xFF\xFF\x08\x00\x0D\x00\x00\x00hello\x1F", 14);
    dbt.resize(2 * block_size, '\0');
    std::string dbf(32, '\0');
    dbf[0] = '\x8B';
    dbf[4] = 2;
    dbf[8] = 32 + 32 + 1;
    dbf[10] = 1 + 10;
    dbf[29] = '\x4D';
    std::string memo_field(32, '\0');
    memo_field.replace(0, 4, "NOTE");
    memo_field[11] = 'M';
    memo_field[16] = 10;
    // First record deleted with a blank memo; second live, pointing at block 1.
    dbf += memo_field + "\x0D" + "*" + std::string(10, ' ') + " " + std::string(9, ' ') + "1" + "\x1A";
    WriteFileAtomically(dir_ / "m.dbf", dbf);
    WriteFileAtomically(dir_ / "m.dbt", dbt);
    OpenDBaseTable(dir_ / "m.dbf")->Pack();
    // Packing drops the deleted record and rewrites the table but leaves the memo file byte for
    // byte.
    EXPECT_EQ(ReadWholeFile(dir_ / "m.dbt"), dbt);
    EXPECT_EQ(OpenDBaseTable(dir_ / "m.dbf")->ReadAll(), std::vector<Record>{{Value::Text("hello")}});
    OpenDBaseTable(dir_ / "m.dbf")->Rewrite({});
    // Emptied, the memo file keeps only its header block, with next free block back to 1 and the
    // block size bytes unchanged.
    dbt[0] = 1;
    EXPECT_EQ(ReadWholeFile(dir_ / "m.dbt"), dbt.substr(0, block_size)) << block_size;
  }
}

TEST_F(DBaseTableTest, DamagedFilesGiveFileFormatErrorsNamingTheFileAndFault) {
  const FieldDefs fields = {{"C", FieldType::String, 4}, {"N", FieldType::Float, 5, 1}, {"M", FieldType::Memo}};
  const auto good = Write("good.dbf", fields, {{Value::Text("abcd"), Value::Float(1.5), Value::Text("memo")}});
  const std::string bytes = ReadWholeFile(good);
  // Each damaged table gets a copy of the good memo file, so only the patched bytes are at fault;
  // the returned action both opens and reads, catching faults found at either step.
  const auto damaged = [&](const std::string& name, std::string content) {
    WriteFileAtomically(dir_ / (name + ".dbf"), content);
    std::filesystem::copy_file(dir_ / "good.dbt", dir_ / (name + ".dbt"));
    return [this, name] { OpenDBaseTable(dir_ / (name + ".dbf"))->ReadAll(); };
  };
  const auto with = [&](std::size_t at, std::string_view patch) {
    std::string b = bytes;
    b.replace(at, patch.size(), patch);
    return b;
  };
  // Header is 32 + three descriptors + 0x0D = 129 bytes; the first record's flag is at 129, C at
  // 130, N at 134, the memo pointer at 139.
  const std::size_t record = 32 * 4 + 1;
  ExpectEngineError(damaged("empty", ""), K::FileFormat, {"empty.dbf", "32个字节的表头"});
  ExpectEngineError(damaged("short", bytes.substr(0, 40)), K::FileFormat, {"short.dbf", "表头中间"});
  ExpectEngineError(damaged("cut", bytes.substr(0, bytes.size() - 5)), K::FileFormat, {"cut.dbf", "不完整"});
  ExpectEngineError(damaged("count", with(4, std::string("\xFF\xFF\xFF\xFF", 4))), K::FileFormat,
                    {"count.dbf", "4294967295条"});
  ExpectEngineError(damaged("fox", with(0, "\x30")), K::FileFormat, {"fox.dbf", "0x30"});
  ExpectEngineError(damaged("hlen", with(8, std::string("\x05\x00", 2))), K::FileFormat, {"hlen.dbf", "表头长度5"});
  // Byte 128 is where the descriptors' 0x0D terminator belongs.
  ExpectEngineError(damaged("noend", with(32 * 4, " ")), K::FileFormat, {"noend.dbf", "0x0D"});
  // Byte 43 is the first descriptor's type byte.
  ExpectEngineError(damaged("type", with(32 + 11, "I")), K::FileFormat, {"type.dbf", "“I”"});
  ExpectEngineError(damaged("rlen", with(10, std::string("\x05\x00", 2))), K::FileFormat, {"rlen.dbf", "记录长度5"});
  ExpectEngineError(damaged("flag", with(record, "X")), K::FileFormat, {"flag.dbf", "第1条记录"});
  ExpectEngineError(damaged("num", with(record + 5, "1.x")), K::FileFormat, {"num.dbf", "第1条记录的字段“N”"});
  ExpectEngineError(damaged("gbk", with(record + 1, "\x81\x20")), K::FileFormat, {"gbk.dbf", "字段“C”", "0x81"});
  // The memo pointer points at block 9999, so the fault is reported against the .dbt.
  ExpectEngineError(damaged("ptr", with(record + 10, "      9999")), K::FileFormat, {"ptr.dbt", "9999"});

  // The memo's length (head included) at block 1: too short, past the end.
  const std::string memo = ReadWholeFile(dir_ / "good.dbt");
  for (const auto& [length, fault] : {std::pair(std::string("\x03\0\0\0", 4), "长度是3字节，不到备注头本身的8字节"),
                                      std::pair(std::string("\xFF\xFF\0\0", 4), "长度是65535字节，超出了文件末尾")}) {
    // Offset 516 is the length word just after block 1's four-byte head.
    WriteFileAtomically(dir_ / "good.dbt", std::string(memo).replace(512 + 4, 4, length));
    ExpectEngineError([&] { OpenDBaseTable(good)->ReadAll(); }, K::FileFormat, {"good.dbt", "第1块", fault});
  }

  // Without its memo file the table reads with blank memos and refuses every change.
  std::filesystem::remove(dir_ / "good.dbt");
  // With the .dbt gone the memo reads as null, and a Remove is refused naming both files while the
  // .dbf stays unchanged.
  auto without_memos = OpenDBaseTable(good);
  EXPECT_EQ(without_memos->ReadAll(), (std::vector<Record>{{Value::Text("abcd"), Value::Float(1.5), Value()}}));
  ExpectEngineError([&] { without_memos->Remove(0); }, K::FileFormat, {"good.dbf", "good.dbt", "不存在"});
  EXPECT_EQ(ReadWholeFile(good), bytes);
  // A table that does not exist is an Io error, not a FileFormat one.
  ExpectEngineError([&] { OpenDBaseTable(dir_ / "none.dbf"); }, K::Io, {"none.dbf"});
}

}  // namespace
}  // namespace veltra::formats
