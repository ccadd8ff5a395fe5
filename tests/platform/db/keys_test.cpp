// Key violations, index selection, key search and the import by key.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "platform/db/query.h"
#include "platform/formats/file_io.h"
#include "tests/platform/db/db_test_support.h"

namespace veltra::db::testing {
namespace {

// Every test starts with the table open and two records in it, P100 and P200. They have different
// QA01 values and different names in QA02.
class KeysTest : public MasterTableTest {
 protected:
  void SetUp() override {
    MasterTableTest::SetUp();
    table.Open();
    AddRecord(table, {"P100", "100", "甲公司"});
    AddRecord(table, {"P200", "200", "乙公司"});
  }

  // The method returns the post's error text, or an empty string when the post succeeds. Cancel
  // ends the insert that failed, so the next call can append again.
  std::string PostFailure(const std::vector<std::string>& values) {
    try {
      AddRecord(table, values);
    } catch (const EngineError& error) {
      table.Cancel();
      return error.what();
    }
    return "";
  }

};

TEST_F(KeysTest, DuplicatePrimaryKeyIsExactlyKeyViolationAndCheckedFirst) {
  // Also a duplicate name in the unique secondary index: the primary wins.
  EXPECT_EQ(PostFailure({"P100", "300", "乙公司"}), "Key violation.");
  // P300 is a new ID but repeats P200's name. The error text then names the secondary index kfq_13
  // instead of the plain primary-key message.
  const std::string secondary = PostFailure({"P300", "300", "乙公司"});
  EXPECT_NE(secondary.find("kfq_13"), std::string::npos) << secondary;
  EXPECT_NE(secondary, "Key violation.");
  // Neither refused post reached the file.
  EXPECT_EQ(FileRows("kfq_1.db").size(), 2u);
}

TEST_F(KeysTest, EmptyValuesDoNotClashInAUniqueSecondaryIndex) {
  // Both records leave QA02 empty. Because empty values do not clash, both posts go through.
  EXPECT_EQ(PostFailure({"P300", "300"}), "");
  EXPECT_EQ(PostFailure({"P400", "400"}), "");
}

TEST_F(KeysTest, EditKeepingItsOwnKeyIsNoViolation) {
  table.First();
  table.Edit();
  table.FieldByName("QC05").SetAsFloat(7);
  table.Post();
  // The record being edited still holds its own key P100, so the post is not taken for a clash.
  // QC05, column 3, now reads "7".
  EXPECT_EQ(FileRows("kfq_1.db")[0][3], "7");
}

// An edit posts only the fields it changed: each of those is still checked
// and written, in memory and file alike, whatever the others hold.
TEST_F(KeysTest, AnEditChecksAndWritesEveryFieldItChanged) {
  struct Step {
    const char* field;
    Value value;
    const char* refusal;  // in the error's text; empty when the post goes through
    std::vector<std::string> row;
  };
  const std::vector<std::string> named{"P100", "100", "甲公司", "7"};
  // The steps run in order on the same first record, so each row is the state left by the steps
  // before it. The QC05 of 7 set first stays until the fifth step sets it to null.
  const std::vector<Step> steps{
      {"QC05", Value::Float(7), "", named},
      {"QA02", Value::Text("乙公司"), "kfq_13", named},
      {"ID", Value::Text("P200"), "Key violation.", named},
      {"QA02", Value::Text("\xF0\x9F\x98\x80"), "QA02", named},
      {"QC05", Value(), "", {"P100", "100", "甲公司", ""}},
      {"QA02", Value::Text("丙公司"), "", {"P100", "100", "丙公司", ""}},
      {"QC05", Value::Float(0.0), "", {"P100", "100", "丙公司", "0"}},
  };
  for (const Step& step : steps) {
    table.First();
    table.Edit();
    table.FieldByName(step.field).SetValue(step.value);
    std::string refusal;
    try {
      table.Post();
    } catch (const EngineError& error) {
      refusal = error.what();
      table.Cancel();
    }
    EXPECT_NE(refusal.find(step.refusal), std::string::npos) << step.field << ": " << refusal;
    // Searching for an empty refusal always finds it at 0, so the line above alone would pass for
    // any error. This line also requires that success and an empty refusal go together.
    EXPECT_EQ(refusal.empty(), std::string(step.refusal).empty()) << step.field;
    EXPECT_EQ(FileRows("kfq_1.db")[0], step.row) << step.field;
    table.First();
    // The values in memory must match the file's row exactly, field by field, as display text.
    for (int i = 0; i < table.FieldCount(); ++i) {
      EXPECT_EQ(table.Fields(i).Value().ToDisplayText(), step.row[static_cast<std::size_t>(i)]) << step.field;
    }
  }
  // The kfq_13 key moved: the old name is free, the new one taken.
  EXPECT_EQ(PostFailure({"P300", "300", "甲公司"}), "");
  // The name set in the sixth step is now taken, so a new record with it is refused.
  EXPECT_NE(PostFailure({"P400", "400", "丙公司"}), "");
  // A zero's sign is kept as set.
  table.First();
  table.Edit();
  table.FieldByName("QC05").SetAsFloat(-0.0);
  table.Post();
  // The file is read directly, so the sign of -0.0 is checked in the stored value and not only in
  // the cursor.
  EXPECT_TRUE(std::signbit(formats::OpenTableFile(db().ResolveTableName("kfq_1.db"))->ReadAll()[0][3].float_value()));
}

// Another data set's post between Edit and Post: the record is written
// whole as this edit holds it, in memory and file alike.
TEST_F(KeysTest, AnEditPostedAfterAnotherChangeWritesItsRecordWhole) {
  // The second data set changes QA01 to "101" between this Edit and its Post.
  auto other = Opened("kfq_1.db");
  table.First();
  table.Edit();
  other->First();
  other->Edit();
  other->FieldByName("QA01").SetAsString("101");
  other->Post();
  table.FieldByName("QC05").SetAsFloat(3);
  table.Post();
  other->First();
  const std::vector<std::string> row{"P100", "100", "甲公司", "3"};
  EXPECT_EQ(FileRows("kfq_1.db")[0], row);
  for (int i = 0; i < other->FieldCount(); ++i) {
    EXPECT_EQ(other->Fields(i).Value().ToDisplayText(), row[static_cast<std::size_t>(i)]) << i;
  }
}

// The second record clashes with the first one's new key: both keep
// their old values, in the file and in the indexes.
TEST_F(KeysTest, AnUpdateRefusedHalfWayLeavesEveryRecordAndKeyAsBefore) {
  const std::vector<std::vector<std::string>> before = FileRows("kfq_1.db");
  // Both updates set every row to the same value. The first row takes it, then the second row
  // clashes, through the primary key for ID and through kfq_13 for QA02.
  for (const std::string assignment : {"ID='P300'", "QA02='丙公司'"}) {
    Query query(db());
    query.SQL.Add("update kfq_1.db set " + assignment);
    EXPECT_THROW(query.ExecSQL(), EngineError) << assignment;
    EXPECT_EQ(FileRows("kfq_1.db"), before) << assignment;
    // Refresh reloads from the engine, so the check sees the kept state and not a copy the cursor
    // held from before.
    table.Refresh();
    table.First();
    EXPECT_EQ(table.FieldByName("QA02").AsString(), "甲公司") << assignment;
  }
  // The indexes are also unchanged. P100 and P200's name are still taken, and the name the failed
  // update tried to set is free.
  EXPECT_NE(PostFailure({"P100", "300"}), "");
  EXPECT_NE(PostFailure({"P300", "300", "乙公司"}), "");
  EXPECT_EQ(PostFailure({"P300", "300", "丙公司"}), "");
}

TEST_F(KeysTest, GotoKeyMovesWhenFoundAndStaysWhenNot) {
  table.SetIndexName("kfq_1");
  table.Last();
  table.SetKey();
  table.FieldByName("QA01").SetAsString("100");
  // GotoKey searches the kfq_1 index by QA01 and moves from the last record to P100.
  EXPECT_TRUE(table.GotoKey());
  EXPECT_EQ(table.FieldByName("ID").AsString(), "P100");
  table.SetKey();
  table.FieldByName("QA01").SetAsString("999");
  // No record has "999": GotoKey returns false, leaves the cursor on P100, and ends the
  // key-editing state, back to Browse.
  EXPECT_FALSE(table.GotoKey());
  EXPECT_EQ(table.FieldByName("ID").AsString(), "P100");
  EXPECT_EQ(table.State(), DataSetState::Browse);
}

// Enough records, posted out of key order, that the views and indexes
// hold them in several runs and keep many aside before they are merged.
TEST_F(KeysTest, RecordsPostedOutOfKeyOrderAreCheckedFoundAndWalkedInKeyOrder) {
  std::vector<int> numbers(1500);
  // The numbers 1000 to 2499 in a shuffled order that is the same on every run, because the seed
  // is fixed at 46.
  std::iota(numbers.begin(), numbers.end(), 1000);
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(46));
  table.SetIndexName("kfq_1");
  for (const int n : numbers) AddRecord(table, {"Q" + std::to_string(n), std::to_string(n), "名" + std::to_string(n)});
  EXPECT_EQ(PostFailure({"Q1499", "9999"}), "Key violation.");
  EXPECT_NE(PostFailure({"Q9999", "9999", "名1499"}), "");
  table.SetKey();
  table.FieldByName("QA01").SetAsString("1700");
  ASSERT_TRUE(table.GotoKey());
  // Deleting 1700 frees both its ID and its name, so posting them again succeeds.
  table.Delete();
  EXPECT_EQ(PostFailure({"Q1700", "1700", "名1700"}), "");

  std::vector<std::string> expected = {"100", "200"};
  for (const int n : numbers) expected.push_back(std::to_string(n));
  // QA01 is text, so the keys sort as strings: "100" comes before "1000", and "200" comes between
  // "1999" and "2000".
  std::sort(expected.begin(), expected.end());
  Table other(db());
  other.SetTableName("kfq_1.db");
  // A new table gets the fixture's index definitions before Open, so it rebuilds the order from
  // the file and walks it the same way as the cursor that did the posting.
  other.GetIndexDefs() = MasterIndexes();
  other.SetIndexName("kfq_1");
  other.Open();
  for (Table* walked : {&table, &other}) {
    std::vector<std::string> keys;
    for (walked->First(); !walked->Eof(); walked->Next()) keys.push_back(walked->FieldByName("QA01").AsString());
    EXPECT_EQ(keys, expected);
    // The keys checked are the lowest and highest shuffled ones, the reposted 1700 and the
    // fixture's "100".
    for (const char* key : {"1000", "1700", "2499", "100"}) {
      walked->SetKey();
      walked->FieldByName("QA01").SetAsString(key);
      EXPECT_TRUE(walked->GotoKey()) << key;
      EXPECT_EQ(walked->FieldByName("QA01").AsString(), key);
    }
  }
}

TEST_F(KeysTest, IndexFieldNamesPicksTheIndexByItsLeadingFields) {
  AddRecord(table, {"P050", "300"});
  // The index is chosen by its leading field, matched regardless of case. The "100" record comes
  // first, before the added "300".
  table.SetIndexFieldNames("qa01");
  table.First();
  EXPECT_EQ(table.FieldByName("QA01").AsString(), "100");
  table.SetIndexFieldNames("Id");
  table.First();
  // By ID, P050 sorts before P100.
  EXPECT_EQ(table.FieldByName("ID").AsString(), "P050");
  // No index leads with QC05, so the call throws and the setting stays "Id".
  EXPECT_THROW(table.SetIndexFieldNames("QC05"), EngineError);
  EXPECT_EQ(table.IndexFieldNames(), "Id");
  EXPECT_THROW(table.SetIndexName("nope"), EngineError);
}

TEST_F(KeysTest, ImportByKeyUpdatesExistingRecordsAndAppendsNewOnes) {
  Create("source.dbf", {{"QA01", FieldType::String, 10}, {"QA02", FieldType::String, 20}, {"QC05", FieldType::Float}});
  Table source(db());
  source.SetTableName("SOURCE.DBF");
  source.Open();
  AddRecord(source, {"200", "乙公司新名"});
  AddRecord(source, {"300", "丙公司", "5"});

  // IndexFieldNames is cleared before an index is chosen by name, so the two settings do not
  // compete.
  table.SetIndexFieldNames("");
  table.SetIndexName("kfq_1");
  for (source.First(); !source.Eof(); source.Next()) {
    table.SetKey();
    table.FieldByName("QA01").SetValue(source.FieldByName("QA01").Value());
    // A source key already in the table is edited in place, and a new one is appended.
    if (table.GotoKey()) {
      table.Edit();
    } else {
      table.Append();
    }
    for (int i = 0; i < source.FieldCount(); ++i) {
      Field& from = source.Fields(i);
      if (Field* to = table.FindField(from.FieldName())) {
        if (from.DataType() == FieldType::Float && from.IsNull()) {
          // A null float in the source is written as 0, so the updated P200 row reads "0" and not
          // an empty value.
          to->SetAsFloat(0);
        } else {
          to->SetValue(from.Value());
        }
      }
    }
    // ID is built from QA01, for example "300" gives "P300", because the source has no ID field to
    // copy.
    table.FieldByName("ID").SetAsString("P" + table.FieldByName("QA01").AsString());
    table.Post();
  }
  table.SetIndexName("");
  table.SetIndexFieldNames("id");

  const auto rows = FileRows("kfq_1.db");
  ASSERT_EQ(rows.size(), 3u);
  // File order is P100, then P200 updated in place at row 1, then P300 appended at row 2.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"P200", "200", "乙公司新名", "0"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"P300", "300", "丙公司", "5"}));
}

}  // namespace
}  // namespace veltra::db::testing

namespace veltra::db::testing {
namespace {

using ForeignKeyTest = DbTest;

TEST_F(ForeignKeyTest, AKeyedFileWrittenElsewhereGetsItsPrimaryIndexFromTheHeader) {
  const FieldDefs fields = {{"CODE", FieldType::String, 4}, {"N", FieldType::Integer}};
  formats::CreateTableFile(folder() / "keyed.db", formats::TableKind::Paradox, fields,
                           {{Value::Text("cd"), Value::Integer(2)}, {Value::Text("ab"), Value::Integer(1)}});
  std::string bytes = formats::ReadWholeFile(folder() / "keyed.db");
  bytes[0x04] = 0;  // file type: keyed
  bytes[0x23] = 1;  // one key field
  formats::WriteFileAtomically(folder() / "keyed.db", bytes);

  Table table(db());
  table.SetTableName("KEYED");
  // "KEYED" resolves to keyed.db. The primary index comes from the header bytes set above, not
  // from index definitions.
  table.Open();
  table.First();
  // The file stores "cd" first, but the cursor walks in key order.
  EXPECT_EQ(table.FieldByName("CODE").AsString(), "ab");  // key order, not file order
  table.SetKey();
  table.FieldByName("CODE").SetAsString("cd");
  EXPECT_TRUE(table.GotoKey());
  EXPECT_EQ(table.FieldByName("N").AsInteger(), 2);
  table.Append();
  table.FieldByName("CODE").SetAsString("ab");
  try {
    table.Post();
    FAIL() << "duplicate key accepted";
  } catch (const EngineError& error) {
    // Appending "ab" clashes with the primary key read from the header.
    EXPECT_EQ(std::string(error.what()), "Key violation.");
  }
}

}  // namespace
}  // namespace veltra::db::testing
