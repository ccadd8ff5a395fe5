// dBase tables from elsewhere in the code page their language driver byte
// names, read and written as iconv converts that code page.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/formats/dbase_table.h"
#include "platform/formats/file_io.h"
#include "tests/platform/formats/dbase_test_support.h"

namespace veltra::formats {
namespace {

std::string Iconv(const std::string& to, const std::string& from, std::string in) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " to " << to;
  std::string out(in.size() * 4 + 4, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  EXPECT_NE(iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1)) << in;
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

constexpr std::size_t kWidth = 12;
constexpr std::size_t kHeaderLength = 32 + 32 + 1;

// A dBase III table as another program writes it: one C field of kWidth
// bytes, a record per entry of `cells` (stored bytes).
void WriteForeignTable(const std::filesystem::path& path, char language_driver, const std::vector<std::string>& cells) {
  std::string dbf(32, '\0');
  dbf[0] = '\x03';
  dbf[4] = static_cast<char>(cells.size());
  dbf[8] = kHeaderLength;
  dbf[10] = 1 + kWidth;
  dbf[29] = language_driver;
  std::string field(32, '\0');
  field.replace(0, 4, "NAME");
  field[11] = 'C';
  field[16] = kWidth;
  dbf += field + "\x0D";
  for (const std::string& cell : cells) dbf += " " + cell + std::string(kWidth - cell.size(), ' ');
  WriteFileAtomically(path, dbf + "\x1A");
}

class DBaseCodePageTest : public TempFolderTest {};

// One table per family: DOS and Windows one-byte pages, Thai, the Mac
// pages, and the double-byte East Asian ones.
TEST_F(DBaseCodePageTest, EachFamilyIsReadAndWrittenInItsOwnCodePage) {
  const struct {
    char driver;
    const char* iconv_name;
    std::string stored, typed;
  } cases[] = {
      {'\x02', "CP850", "ñandú", "ÑÑÑÑÑÑÑÑÑÑÑÑ"},  // twelve bytes in 850, not in GBK
      {'\x26', "CP866", "Привет", "Москва"},
      {'\x64', "CP852", "Łódź", "Kraków"},
      {'\x6B', "CP857", "İstanbul", "ğüşöç"},
      {'\xC9', "CP1251", "Київ", "Минск"},
      {'\xCC', "CP1257", "Rīga", "Šiauliai"},
      {'\x7C', "CP874", "ไทย", "กรุงเทพ"},
      {'\x04', "MACINTOSH", "café", "Æøå"},
      {'\x96', "MAC-CYRILLIC", "Пример", "Ёж"},
      {'\x4F', "CP950", "中文", "臺灣"},
      {'\x78', "CP950", "資料", "繁體"},
      {'\x7B', "CP932", "日本語", "ｶﾀｶﾅ漢字"},
      {'\x79', "CP949", "한국어", "서울"},
      {'\x7A', "GBK", "中文", "高新区"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iconv_name);
    const auto path = dir_ / "t.dbf";
    WriteForeignTable(path, c.driver, {Iconv(c.iconv_name, "UTF-8", c.stored)});
    auto table = OpenDBaseTable(path);
    EXPECT_EQ(table->ReadAll()[0][0], Value::Text(c.stored));
    table->Append({Value::Text(c.typed)});
    ExpectEngineError([&] { table->Append({Value::Text(std::string("a\0b", 3))}); }, EngineError::Kind::InvalidValue,
                      {"t.dbf"});
    table.reset();
    const std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes[29], c.driver);
    const std::string written = bytes.substr(kHeaderLength + 1 + kWidth + 1, kWidth);
    EXPECT_EQ(Iconv("UTF-8", c.iconv_name, written.substr(0, written.find_last_not_of(' ') + 1)), c.typed);
  }
}

// A byte naming no code page iconv knows is refused by name, never taken
// for damage; text of a table stating no code page that GBK cannot read
// is shown with its bytes escaped, and the table is only read.
TEST_F(DBaseCodePageTest, UnknownAndUnstatedCodePagesAreNamedNotCalledDamaged) {
  for (const char driver : {'\x69', '\xF0'}) {  // Mazovia, which iconv lacks; no driver at all
    WriteForeignTable(dir_ / "t.dbf", driver, {"abc"});
    ExpectEngineError([&] { OpenDBaseTable(dir_ / "t.dbf"); }, EngineError::Kind::Unsupported,
                      {"t.dbf", driver == '\x69' ? "语言驱动字节0x69" : "语言驱动字节0xF0"});
  }
  WriteForeignTable(dir_ / "t.dbf", '\x00', {"ab\xFF\xD6\xD0"});  // 0xFF begins no GBK character
  auto table = OpenDBaseTable(dir_ / "t.dbf");
  EXPECT_EQ(table->ReadAll()[0][0], Value::Text("ab\\xFF中"));
  ExpectEngineError([&] { table->Append({Value::Text("x")}); }, EngineError::Kind::Unsupported,
                    {"t.dbf", "代码页不明"});
  ExpectEngineError([&] { table->Rewrite({}); }, EngineError::Kind::Unsupported, {"代码页不明"});
  WriteForeignTable(dir_ / "t.dbf", '\x00', {Iconv("GBK", "UTF-8", "中文")});
  table = OpenDBaseTable(dir_ / "t.dbf");
  table->Append({Value::Text("高新")});
  EXPECT_EQ(OpenDBaseTable(dir_ / "t.dbf")->ReadAll()[1][0], Value::Text("高新"));
}

}  // namespace
}  // namespace veltra::formats
