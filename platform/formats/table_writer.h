#pragma once
// The order in which a table's writes reach the disk, for the table file
// and its memo file together. The formats say which bytes go where and
// what each write does; this writer decides when it is made and synced:
//
//  1. New bytes (WriteNew: a record past a count, a block off the chain,
//     memo space no record points to) are written at once, synced later.
//  2. What makes new bytes part of the table (a count, a link) is written
//     by the format's take-in, which the writer runs only after every
//     byte written before it is synced, the memo file's before the
//     table's (TakeIn). A memo pointer is published by an overwrite, which
//     waits for the same sync.
//  3. While appends are held, the take-in waits for the next Sync, which
//     syncs, takes in and syncs again: a kill before it loses the held
//     appends, a power cut leaves every record whole.
//  4. A write in place of bytes readers take in (Overwrite) is journaled
//     where a cut could tear it (it spans a disk sector) or a group is
//     under way, and else made after the sync of rule 2.
//  5. In a group every write goes through the rollback journal: the group
//     reaches the files whole or not at all, and writes close together are
//     gathered in memory first. Together makes writes a group of their own
//     when none is under way; while appends are held it begins the group
//     that the next Sync commits, the held appends taken in inside it.
//  6. A take-in that fails puts back what it wrote and has the format
//     forget the appends it did not take in; a group that fails is rolled
//     back and the format reloads. So a failed write leaves the file and
//     the format's counts in memory agreeing.
//  7. A Sync that fails is not made good silently: closing after it
//     neither takes in held appends nor commits the held group, which the
//     next open rolls back, as after a kill.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formats/file_io.h"
#include "platform/formats/rollback_journal.h"

namespace veltra::formats {

class TableWriter {
 public:
  // What the format does at the writer's call.
  struct Format {
    // Writes, through Publish, what takes the appends written since the
    // last take-in into the table, and then counts them as taken in.
    std::function<void()> take_in;
    // Forgets in memory the appends not taken in (a take-in failed).
    std::function<void()> forget_untaken;
    // Reads the table again after a group was rolled back.
    std::function<void()> reload;
    // The records are on the disk as written (memo space freed may be reused).
    std::function<void()> synced;
  };

  TableWriter(std::filesystem::path table, Format format);
  ~TableWriter();
  TableWriter(const TableWriter&) = delete;
  TableWriter& operator=(const TableWriter&) = delete;

  // The open table and memo files (null: none yet, or closed).
  void SetTable(RandomAccessFile* table);
  void SetMemo(RandomAccessFile* memo);
  bool in_group() const { return journal_.active(); }

  void WriteNew(RandomAccessFile& file, std::uint64_t offset, std::string_view bytes);
  void TakeIn();
  // A write of the take-in.
  void Publish(RandomAccessFile& file, std::uint64_t offset, std::string_view bytes);
  void Overwrite(RandomAccessFile& file, std::uint64_t offset, std::string_view bytes);
  void Together(const std::function<void()>& writes);
  // The file's bytes as written so far, the group's gathered writes too.
  std::string Read(RandomAccessFile& file, std::uint64_t offset, std::size_t length);
  // Makes the gathered writes, before a reader reads the file itself.
  void Flush();

  void HoldAppendsUntilSync() { holding_ = true; }
  void Sync();
  void AllOrNothing(const std::function<void()>& writes);
  // Makes the records written so far durable outside a group, before memo
  // space that they no longer point to is used again.
  void Settle();
  // Commits the held group before the table is written anew, which its
  // journal would otherwise roll back over.
  void CommitHeldGroup();
  // For a table closing: settles what is held unless the last Sync failed.
  void Close() noexcept;

 private:
  struct Run {
    RandomAccessFile* file;
    std::uint64_t at;
    std::string bytes;
  };
  void Begin();
  // Runs `writes` in the group begun, which is committed or rolled back.
  void RunGroup(const std::function<void()>& writes);
  void Commit();
  void Abandon();
  void SyncUnsynced();
  void SyncAll();
  // Runs the format's take-in; what it wrote is put back if it fails.
  void TakeInNow();
  void Gather(RandomAccessFile& file, std::uint64_t offset, std::string_view bytes);
  void Write(RandomAccessFile& file, std::uint64_t offset, std::string_view bytes);

  Format format_;
  RandomAccessFile* table_ = nullptr;
  RandomAccessFile* memo_ = nullptr;
  RollbackJournal journal_;
  bool holding_ = false;       // HoldAppendsUntilSync until the next Sync
  bool take_in_due_ = false;   // appends written and not taken in
  bool sync_failed_ = false;   // since the last Sync that succeeded
  bool table_written_ = false;  // new bytes of the table not synced yet
  // The old bytes of the take-in's writes, put back when it fails; null
  // outside a take-in.
  std::vector<Run>* replaced_ = nullptr;
  std::optional<Run> run_;  // writes gathered in a group
};

}  // namespace veltra::formats
