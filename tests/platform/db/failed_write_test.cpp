// One write or sync that fails while a record is saved: whatever the user
// does next (cancel, save again, save another), the file and the window
// hold the same records, each once.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/db/db_test_support.h"
#include "tests/support/file_io_probe.h"

namespace veltra::db::testing {
namespace {

using veltra::testing::CrashSimulator;

class FailedWriteTest : public DbTest, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string Name() const { return std::string("t") + GetParam(); }
  // Paradox keeps two such records in a block, so that a post goes into
  // the last block or starts a new one by the count before it.
  FieldDefs Fields() const {
    FieldDefs fields = {{"ID", FieldType::String, 20}, {"QC05", FieldType::Float, 0}, {"M", FieldType::Memo, 4}};
    for (int pad = 0; pad < 8; ++pad) fields.push_back({"PAD" + std::to_string(pad), FieldType::String, 250});
    return fields;
  }
  static void Post(Table& table, const std::string& id) {
    table.Append();
    table.FieldByName("ID").SetAsString(id);
    table.FieldByName("QC05").SetAsFloat(1);
    table.FieldByName("M").SetAsString("备注" + id);
    table.Post();
  }
  // The table at `records` records, opened keyed as the windows open it.
  void Start(Table& table, int records) {
    for (const auto& entry : std::filesystem::directory_iterator(folder())) std::filesystem::remove(entry.path());
    Create(Name(), Fields());
    table.SetTableName(Name());
    table.GetIndexDefs() = {{"", "ID", true}};
    table.Open();
    for (int n = 0; n < records; ++n) Post(table, "R" + std::to_string(n));
    table.FlushBuffers();
  }
  static std::vector<std::string> Shown(Table& table) {
    std::vector<std::string> ids;
    for (table.First(); !table.Eof(); table.Next()) ids.push_back(table.FieldByName("ID").AsString());
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  std::vector<std::string> InFile() {
    std::vector<std::string> ids;
    for (const auto& row : FileRows(Name())) ids.push_back(row[0]);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_P(FailedWriteTest, FileAndWindowAgreeAfterAFailedSave) {
  for (const int records : {1, 2}) {
    for (const bool save_again : {false, true}) {
      for (int fail_at = 1;; ++fail_at) {
        const std::string what = std::to_string(records) + (save_again ? " save again" : " cancel") + " at " +
                                 std::to_string(fail_at);
        Table table(db());
        Start(table, records);
        bool failed = false;
        bool reached = false;
        {
          CrashSimulator fault({folder()}, CrashSimulator::Crash::Failure, fail_at);
          try {
            Post(table, "A");
            table.FlushBuffers();
          } catch (const EngineError&) {
            failed = true;
          }
          reached = fault.stopped();
        }
        if (!reached) break;
        ASSERT_TRUE(failed) << what;
        const bool posted = table.State() != DataSetState::Insert;  // only the flush failed
        if (!posted && save_again) table.Post();
        if (!posted && !save_again) table.Cancel();
        Post(table, "B");
        table.FlushBuffers();
        const std::vector<std::string> shown = Shown(table);
        ASSERT_EQ(InFile(), shown) << what;
        ASSERT_EQ(std::count(shown.begin(), shown.end(), "A"), posted || save_again ? 1 : 0) << what;
      }
    }
  }
}

// Held posts and an edit whose flush failed were told lost: closing the
// table does not put them in after all.
TEST_P(FailedWriteTest, HeldPostsWhoseFlushFailedAreNotPutInByTheClose) {
  for (int fail_at = 1;; ++fail_at) {
    std::vector<std::string> before;
    bool failed = false;
    bool reached = false;
    {
      Database database(folder());  // gone with its tables, as when the program ends
      Table table(database);
      Start(table, 2);
      before = InFile();
      table.HoldPostsUntilFlush();
      Post(table, "C");
      table.Last();  // R1, on the disk before: the edit begins the held group
      table.Edit();
      table.FieldByName("ID").SetAsString("R9");
      table.Post();
      CrashSimulator fault({folder()}, CrashSimulator::Crash::Failure, fail_at);
      try {
        table.FlushBuffers();
      } catch (const EngineError&) {
        failed = true;
      }
      reached = fault.stopped();
      table.Close();
    }
    if (!reached) break;
    ASSERT_EQ(InFile() == before, failed) << "failing at " << fail_at;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, FailedWriteTest, ::testing::Values(".db", ".dbf"));

}  // namespace
}  // namespace veltra::db::testing
