#include "platform/formats/table_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/types/error.h"

namespace veltra::formats {
namespace {

// Writes of a group this close to the gathered ones join them, the bytes
// between read from the file; a run grows to at most kMaxRun bytes.
constexpr std::uint64_t kJoinGap = 4096;
constexpr std::size_t kMaxRun = std::size_t{1} << 20;

// The `length` bytes at `offset` as far as the file holds them, zeros past its end.
std::string ReadAsFarAsHeld(const RandomAccessFile& file, std::uint64_t offset, std::size_t length) {
  const std::uint64_t size = file.Size();
  const std::size_t held = offset >= size ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset));
  std::string bytes = held > 0 ? file.ReadAt(offset, held) : std::string();
  bytes.resize(length, '\0');
  return bytes;
}

}  // namespace

TableWriter::TableWriter(std::filesystem::path table, Format format)
    : format_(std::move(format)), journal_(std::move(table)) {}

TableWriter::~TableWriter() = default;

void TableWriter::SetTable(RandomAccessFile* table) {
  table_ = table;
  table_written_ = false;
  if (table_ && in_group()) journal_.Track(*table_);
}

void TableWriter::SetMemo(RandomAccessFile* memo) {
  memo_ = memo;
  if (memo_ && in_group()) journal_.Track(*memo_);
}

void TableWriter::WriteNew(RandomAccessFile& file, std::uint64_t offset, std::string_view bytes) {
  Write(file, offset, bytes);
  if (&file == table_ && !in_group()) table_written_ = true;
}

void TableWriter::TakeIn() {
  take_in_due_ = true;
  if (holding_ && !in_group()) return;
  try {
    if (!in_group()) SyncUnsynced();
    TakeInNow();
  } catch (...) {
    take_in_due_ = false;
    format_.forget_untaken();
    throw;
  }
}

void TableWriter::Publish(RandomAccessFile& file, std::uint64_t offset, std::string_view bytes) {
  if (replaced_) replaced_->push_back({&file, offset, Read(file, offset, bytes.size())});
  Write(file, offset, bytes);
}

void TableWriter::TakeInNow() {
  if (!take_in_due_) return;
  std::vector<Run> replaced;
  replaced_ = &replaced;
  try {
    format_.take_in();
  } catch (...) {
    replaced_ = nullptr;
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
      try {
        Write(*it->file, it->at, it->bytes);
      } catch (const EngineError&) {
        // The disk refuses writes; the next open reads what reached it.
      }
    }
    throw;
  }
  replaced_ = nullptr;
  take_in_due_ = false;
}

void TableWriter::Overwrite(RandomAccessFile& file, std::uint64_t offset, std::string_view bytes) {
  if (in_group()) {
    Write(file, offset, bytes);
  } else if (holding_ || CrossesSector(offset, bytes.size())) {
    Together([&] { Write(file, offset, bytes); });  // a disk writes a sector whole, not a record
  } else {
    SyncUnsynced();
    file.WriteAt(offset, bytes);
  }
}

void TableWriter::Together(const std::function<void()>& writes) {
  if (in_group()) {
    writes();
    return;
  }
  Begin();
  if (holding_) {
    // The group that the next Sync commits, held appends taken in first.
    TakeInNow();
    writes();
    return;
  }
  RunGroup(writes);
  journal_.RemoveEmpty();
}

void TableWriter::AllOrNothing(const std::function<void()>& writes) {
  CommitHeldGroup();
  if (take_in_due_) {
    SyncUnsynced();
    TakeInNow();
  }
  Begin();
  RunGroup(writes);
}

void TableWriter::RunGroup(const std::function<void()>& writes) {
  try {
    writes();
    Commit();
  } catch (...) {
    Abandon();
    throw;
  }
}

std::string TableWriter::Read(RandomAccessFile& file, std::uint64_t offset, std::size_t length) {
  std::string bytes = ReadAsFarAsHeld(file, offset, length);
  if (run_ && run_->file == &file) {
    const std::uint64_t from = std::max(offset, run_->at);
    const std::uint64_t to = std::min(offset + length, run_->at + run_->bytes.size());
    if (from < to) std::memcpy(bytes.data() + (from - offset), run_->bytes.data() + (from - run_->at), to - from);
  }
  return bytes;
}

void TableWriter::Flush() {
  if (!run_) return;
  const Run run = *std::exchange(run_, std::nullopt);
  run.file->WriteAt(run.at, run.bytes);
}

void TableWriter::Gather(RandomAccessFile& file, std::uint64_t offset, std::string_view bytes) {
  if (run_ && run_->file == &file) {
    const std::uint64_t from = std::min(offset, run_->at);
    const std::uint64_t to = std::max(offset + bytes.size(), run_->at + run_->bytes.size());
    const bool near = offset <= run_->at + run_->bytes.size() + kJoinGap && run_->at <= offset + bytes.size() + kJoinGap;
    if (near && to - from <= kMaxRun) {
      if (from < run_->at) run_->bytes.insert(0, Read(file, from, static_cast<std::size_t>(run_->at - from)));
      if (to > from + run_->bytes.size()) {
        const std::uint64_t end = from + run_->bytes.size();
        run_->bytes += ReadAsFarAsHeld(file, end, static_cast<std::size_t>(to - end));
      }
      run_->at = from;
      std::memcpy(run_->bytes.data() + (offset - from), bytes.data(), bytes.size());
      return;
    }
  }
  Flush();
  run_ = Run{&file, offset, std::string(bytes)};
}

// Memo values go to the journal as they come; the table's records are
// gathered, since a group changes many side by side.
void TableWriter::Write(RandomAccessFile& file, std::uint64_t offset, std::string_view bytes) {
  if (in_group() && &file == table_) {
    Gather(file, offset, bytes);
  } else {
    file.WriteAt(offset, bytes);
  }
}

void TableWriter::Sync() {
  try {
    if (in_group()) {
      CommitHeldGroup();
    } else {
      SyncAll();
    }
  } catch (...) {
    sync_failed_ = true;
    throw;
  }
  sync_failed_ = false;
  holding_ = false;
}

void TableWriter::Settle() {
  if (!in_group()) SyncAll();
}

void TableWriter::CommitHeldGroup() {
  if (!in_group()) return;
  Commit();
  journal_.RemoveEmpty();
}

void TableWriter::Close() noexcept {
  if (sync_failed_) return;
  try {
    if (in_group()) {
      CommitHeldGroup();
    } else if (take_in_due_) {
      SyncUnsynced();
      TakeInNow();
    }
  } catch (const EngineError&) {
    // Left as a kill leaves them: the appends not taken in, the group
    // rolled back at the next open.
  }
}

void TableWriter::Begin() {
  journal_.Begin();
  if (table_) journal_.Track(*table_);
  if (memo_) journal_.Track(*memo_);
}

void TableWriter::Commit() {
  Flush();
  TakeInNow();
  Flush();
  journal_.Commit();
  table_written_ = false;
  format_.synced();
}

void TableWriter::Abandon() {
  run_.reset();
  take_in_due_ = false;
  try {
    journal_.RollBack();
    format_.reload();
  } catch (const EngineError&) {
    // What was left undone is undone when the table is next opened; the
    // caller hears of the first failure.
  }
}

// The memo file first: a record never points at memo bytes not yet on the disk.
void TableWriter::SyncUnsynced() {
  if (memo_ && memo_->Unsynced()) memo_->Sync();
  if (table_ && table_written_) table_->Sync();
  table_written_ = false;
}

void TableWriter::SyncAll() {
  if (take_in_due_) {
    SyncUnsynced();
    TakeInNow();
  }
  if (memo_) memo_->Sync();
  if (table_) table_->Sync();
  table_written_ = false;
  format_.synced();
}

}  // namespace veltra::formats
