// Tables from elsewhere hold values a double cannot: an edit, a pack, an
// empty and a keyed table's first change leave the bytes of every cell
// nobody changed as they were.
#include <string>
#include <vector>

#include "platform/formats/file_io.h"
#include "platform/formats/paradox_table.h"
#include "tests/platform/db/db_test_support.h"

namespace veltra::db::testing {
namespace {

struct Cell {
  const char* name;
  char type;
  std::string stored;  // exactly the field's width
  int decimals = 0;
};

// A dBase III table as another program writes it: the record `cells`, a
// deleted one, then `cells` again with `second_name` in the first field.
std::string ForeignDbf(const std::vector<Cell>& cells, const std::string& second_name) {
  std::string header(32, '\0');
  header[0] = '\x03';
  header[4] = 3;
  header[8] = static_cast<char>(32 * (cells.size() + 1) + 1);
  header[28] = 1;  // a production index that a rewrite makes stale
  header[29] = '\x4D';
  std::string live = " ", second = " ", gone = "*";
  for (const Cell& cell : cells) {
    std::string field(32, '\0');
    field.replace(0, std::string(cell.name).size(), cell.name);
    field[11] = cell.type;
    field[16] = static_cast<char>(cell.stored.size());
    field[17] = static_cast<char>(cell.decimals);
    field[20] = 1;  // work area, which dBase IV sets
    header += field;
    live += cell.stored;
    second += &cell == &cells[0] ? second_name : cell.stored;
    gone += std::string(cell.stored.size(), '9');
  }
  header[10] = static_cast<char>(live.size());
  return header + "\x0D" + live + gone + second;
}

// 32 packed digits after the sign-and-decimals byte, as the format gives them.
std::string Bcd(const std::string& decimal, int decimals) {
  std::string digits;
  for (char c : decimal) {
    if (c != '.') digits += c;
  }
  digits = std::string(32, '0') + digits;
  digits = digits.substr(digits.size() - 32);
  std::string bytes(1, static_cast<char>(0xC0 | decimals));
  for (std::size_t i = 0; i < 32; i += 2) bytes += static_cast<char>((digits[i] - '0') << 4 | (digits[i + 1] - '0'));
  return bytes;
}

class StoredBytesTest : public DbTest {
 protected:
  void EditName(const std::string& table_name, const std::string& name) {
    auto table = Opened(table_name);
    table->Edit();
    table->FieldByName("NAME").SetAsString(name);
    table->Post();
  }
  std::string Bytes(const std::string& name) { return formats::ReadWholeFile(folder() / name); }
};

TEST_F(StoredBytesTest, DBaseCellsNobodyChangedKeepTheirBytes) {
  const std::vector<Cell> cells = {
      {"NAME", 'C', "zhang   "},
      {"PID", 'N', "110101199003071234"},                // 18 digits
      {"AMT", 'N', "-123456789012345.67", 2},            // 17 significant digits
      {"RATE", 'F', "234567890.0123456789", 10},         // 19
      {"BIG", 'N', "99999999999999999.99", 2},           // its 15-digit form no longer fits
      {"LEAD", 'N', "000042", 0},                        // as another writer pads it
  };
  const std::string original = ForeignDbf(cells, "li      ");
  formats::WriteFileAtomically(folder() / "t.dbf", original + "\x1A");
  const std::size_t header = static_cast<unsigned char>(original[8]);
  const std::size_t record = static_cast<unsigned char>(original[10]);

  EditName("t.dbf", "wang");
  std::string expected = original;
  expected.replace(header + 1, 8, "wang    ");
  EXPECT_EQ(Bytes("t.dbf").substr(header), expected.substr(header) + "\x1A");

  db().PackTable("t.dbf", TableType::DBase);
  const std::string packed = Bytes("t.dbf");
  EXPECT_EQ(packed.substr(header), expected.substr(header, record) + expected.substr(header + 2 * record) + "\x1A");
  EXPECT_EQ(packed.substr(8, 20), original.substr(8, 20)) << "header beyond the date and count";
  EXPECT_EQ(packed[28], '\0');
  EXPECT_EQ(packed.substr(29, header - 29), original.substr(29, header - 29));

  db().EmptyTable("t.dbf", TableType::DBase);
  const std::string emptied = Bytes("t.dbf");
  EXPECT_EQ(emptied.substr(8, 20), original.substr(8, 20));
  EXPECT_EQ(emptied.substr(29), original.substr(29, header - 29) + "\x1A");
}

TEST_F(StoredBytesTest, ParadoxCellsNobodyChangedKeepTheirBytesThroughTheFirstChange) {
  const FieldDefs fields = {{"ID", FieldType::String, 4},
                            {"NAME", FieldType::String, 8},
                            {"B4", FieldType::Bcd, 4},
                            {"B32", FieldType::Bcd, 32}};
  formats::CreateParadoxTable(folder() / "ours.db", fields,
                              {{Value::Text("A001"), Value::Text("zhang"), Value::Float(1), Value::Float(0)},
                               {Value::Text("A002"), Value::Text("li"), Value::Float(1), Value::Float(0)}});
  std::string keyed = Bytes("ours.db");
  constexpr std::size_t kFirst = 0x800 + 6, kRecord = 4 + 8 + 17 + 17, kBcd = 12;
  for (std::size_t r = 0; r < 2; ++r) {
    keyed.replace(kFirst + r * kRecord + kBcd, 17, Bcd("123456789012345678901234.5678", 4));
    keyed.replace(kFirst + r * kRecord + kBcd + 17, 17, Bcd("0.12345678901234567890123456789012", 32));
  }
  keyed[0x04] = 0;  // keyed on ID
  keyed[0x23] = 1;
  formats::WriteFileAtomically(folder() / "t.db", keyed);

  EditName("t.db", "wang");
  std::string expected = keyed.substr(kFirst, 2 * kRecord);
  expected.replace(4, 8, std::string("wang") + std::string(4, '\0'));
  EXPECT_EQ(Bytes("t.db").substr(kFirst, 2 * kRecord), expected);
  db().PackTable("t.db");
  EXPECT_EQ(Bytes("t.db").substr(kFirst, 2 * kRecord), expected);
}

}  // namespace
}  // namespace veltra::db::testing
