// Two copies of the program on one folder: the second is refused, and its
// opens never take the first one's live journal for a killed writer's.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/formats/folder_lock.h"
#include "platform/formats/rollback_journal.h"
#include "platform/formats/table_file.h"
#include "platform/types/error.h"
#include "temp_folder_test.h"

namespace veltra::formats {
namespace {

TEST_F(TempFolderTest, ASecondCopyOnTheFolderIsRefusedAndLeavesTheFirstOnesGroupAlone) {
  const std::filesystem::path table = dir_ / "t.db";
  CreateTableFile(table, TableKind::Paradox, {{"ID", FieldType::String, 12}}, {{Value::Text("old")}});
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready) | ::pipe(go), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {  // the first copy: a group whose journal is on the disk, committed on `go`
    try {
      const auto lock = LockWorkingFolder(dir_);
      SetJournalHoldLimit(0);
      auto file = OpenTableFile(table);
      char signal = 'r';
      file->WriteAllOrNothing([&] {
        file->Overwrite(0, {Value::Text("first copy")});
        if (::write(ready[1], &signal, 1) != 1 || ::read(go[0], &signal, 1) != 1) ::_exit(1);
      });
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  char signal = 0;
  ASSERT_EQ(::read(ready[0], &signal, 1), 1);
  try {
    LockWorkingFolder(dir_);
    ADD_FAILURE() << "a second lock on the folder";
  } catch (const EngineError& refusal) {
    EXPECT_NE(std::string(refusal.what()).find(std::filesystem::absolute(dir_).string()), std::string::npos) << refusal.what();
  }
  try {
    OpenTableFile(table);
    ADD_FAILURE() << "opened a table under another copy's group";
  } catch (const EngineError& refusal) {
    EXPECT_EQ(refusal.kind(), EngineError::Kind::TableBusy) << refusal.what();
  }
  EXPECT_TRUE(std::filesystem::exists(JournalPathFor(table)));

  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = -1;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(OpenTableFile(table)->ReadAll().at(0).at(0).text(), "first copy");
  EXPECT_NE(LockWorkingFolder(dir_), nullptr);  // the first copy is gone
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

}  // namespace
}  // namespace veltra::formats
