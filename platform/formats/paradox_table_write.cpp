#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/formats/paradox_table_internal.h"
#include "platform/formats/record_checks.h"
#include "platform/types/error.h"

namespace veltra::formats::paradox {

void ParadoxTable::CheckWritable() const {
  for (const FieldDef& f : fields_) {
    if (f.type == FieldType::FmtMemo || f.type == FieldType::Ole || f.type == FieldType::Graphic) {
      ErrorSubject subject;
      subject.table = path_.string();
      subject.field = f.name;
      subject.reason = "是" + std::string(FieldTypeWord(f.type)) + "字段，本系统只能查看，所以不能修改这个表";
      throw EngineError(EngineError::Kind::Unsupported, path_.string() + " cannot be changed: field " + f.name, subject);
    }
  }
  if (memo_file_missing_) RefuseChangeWithoutMemoFile(path_, MemoPathFor(path_));
  if (!damage_.empty()) RefuseChangeToDamagedTable(path_, damage_);
}

void ParadoxTable::EnsureWritable(const Record* about_to_write) {
  CheckWritable();
  if (header_.file_type != paradox::kFileTypeUnkeyed) {
    if (about_to_write) codec_->Check(*about_to_write);
    Pack();
    Load();
  }
  if (file_) return;
  // The first change of an unkeyed table: a secondary index of its
  // records goes before any record changes, and for good.
  if (about_to_write) codec_->Check(*about_to_write);
  RefuseIfReplaced();
  if (RemoveIndexCompanions(path_)) SyncFolder(path_.has_parent_path() ? path_.parent_path() : ".");
  file_ = std::make_unique<RandomAccessFile>(path_, RandomAccessFile::Mode::ReadWrite);
}

// The records are copied, not encoded again from what was read: a BCD
// value holds more digits than the double it reads as.
void ParadoxTable::Pack() {
  CommitHeldGroup(journal_);  // its journal would roll back over the new file
  const std::vector<Record> records = ReadAll();  // their counter values
  const std::string stored = StoredRecords();
  WriteParadoxTable(path_, header_, records.size(), Each(records), &stored);
}

std::string ParadoxTable::Encode(const Record& record, const char* previous, const std::vector<bool>* changed) {
  return codec_->Encode(record, [this]() -> paradox::MemoWriter& { return MemoWriterForChanges(); }, previous,
                        changed);
}

// Opened for the first value that goes to the .mb. The blocks no record
// points to then take the new values, so that rewritten memos do not make
// the file grow without end.
paradox::MemoWriter& ParadoxTable::MemoWriterForChanges() {
  if (memo_writer_) return *memo_writer_;
  const bool existed = memo_path_.has_value();
  if (!existed) {
    memo_path_ = MemoPathFor(path_);
    WriteFileAtomically(*memo_path_, paradox::NewMemoFileHeader());
  }
  memo_file_ = std::make_unique<RandomAccessFile>(*memo_path_, RandomAccessFile::Mode::ReadWrite);
  if (journal_.active()) journal_.Track(*memo_file_);
  memo_writer_ = std::make_unique<paradox::MemoWriter>(
      memo_file_->Size(),
      [this](std::uint64_t at, std::string_view bytes) {
        memo_file_->WriteAt(at, bytes);
        memo_written_ = true;
      },
      [this](std::uint64_t at, std::size_t length) {
        const std::uint64_t size = memo_file_->Size();
        if (at >= size) return std::string();
        return memo_file_->ReadAt(at, static_cast<std::size_t>(std::min<std::uint64_t>(length, size - at)));
      },
      // In a group the journal keeps what a reused block held.
      [this] {
        if (!journal_.active()) SyncFiles();
      });
  if (existed) memo_writer_->TakeOver(ReadWholeFile(*memo_path_), LiveMemoTails());
  return *memo_writer_;
}

std::vector<paradox::BlobTail> ParadoxTable::LiveMemoTails() {
  FlushGroupBlock();
  std::vector<paradox::BlobTail> tails;
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  std::string data;
  for (const Block& block : chain_) {
    if (block.count == 0) continue;
    file_->ReadAt(BlockOffset(block.number) + kBlockHeaderSize, static_cast<std::size_t>(block.count) * record_size,
                  data);
    for (int slot = 0; slot < block.count; ++slot) {
      const std::vector<paradox::BlobTail> found =
          codec_->MemoTails(data.data() + static_cast<std::size_t>(slot) * record_size);
      tails.insert(tails.end(), found.begin(), found.end());
    }
  }
  return tails;
}

void ParadoxTable::ReleaseMemos(const char* bytes, const std::vector<paradox::BlobTail>& kept) {
  if (!memo_writer_) return;  // the writer learns the file as it then is
  for (const paradox::BlobTail& tail : codec_->MemoTails(bytes)) {
    const bool still = std::any_of(kept.begin(), kept.end(),
                                   [&](const paradox::BlobTail& k) { return k.location == tail.location; });
    if (!still) memo_writer_->Release(tail);
  }
}

void ParadoxTable::WriteRecordCount(const Block& block) {
  file_->WriteAt(BlockOffset(block.number) + 4, Le16((block.count - 1) * header_.record_size));
}

// Held blocks are not counted before they are linked.
void ParadoxTable::WriteCounts() {
  if (journal_.active()) {
    group_counts_changed_ = true;
    return;
  }
  if (linked_ == chain_.size()) WriteCountsNow();
}

char* ParadoxTable::GroupBlock(int number) {
  if (group_block_number_ != number) {
    FlushGroupBlock();
    file_->ReadAt(BlockOffset(number), static_cast<std::size_t>(header_.block_size), group_block_);
    group_block_number_ = number;
  }
  return group_block_.data();
}

void ParadoxTable::FlushGroupBlock() {
  if (group_block_number_ == 0) return;
  file_->WriteAt(BlockOffset(group_block_number_), group_block_);
  group_block_number_ = 0;
}

void ParadoxTable::WriteCountsNow() {
  header_.record_count = static_cast<std::uint32_t>(record_count_);
  header_.blocks_in_use = static_cast<int>(chain_.size());
  header_.first_block = chain_.empty() ? 0 : chain_.front().number;
  header_.last_block = chain_.empty() ? 0 : chain_.back().number;
  paradox::StoreCounts(header_, fixed_header_.data());
  file_->WriteAt(0, fixed_header_);
}

void ParadoxTable::Append(const Record& record) {
  EnsureWritable(&record);
  const bool into_last = !chain_.empty() && chain_.back().count < RecordsPerBlock(header_);
  if (into_last) JoinsHeldGroup(chain_.size() - 1);
  const std::string bytes = Encode(record);
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  if (into_last && journal_.active()) {
    // In a group the block's records and count change in memory together.
    Block& last = chain_.back();
    char* block = GroupBlock(last.number);
    std::memcpy(block + kBlockHeaderSize + static_cast<std::size_t>(last.count) * record_size, bytes.data(),
                bytes.size());
    ++last.count;
    paradox::StoreLe16(block + 4, static_cast<std::uint16_t>((last.count - 1) * header_.record_size));
  } else if (into_last) {
    Block& last = chain_.back();
    // The record goes past the block's count, where no reader looks, and
    // reaches the disk before the count takes it in: a write cut short by
    // a kill or a power cut never counts a slot whose record is not there.
    file_->WriteAt(BlockOffset(last.number) + kBlockHeaderSize + static_cast<std::size_t>(last.count) * record_size,
                   bytes);
    if (!Held(chain_.size() - 1)) SyncNewBlock();
    ++last.count;
    WriteRecordCount(last);
  } else {
    if (header_.file_blocks >= kMaxBlockNumber) {
      RefuseFull(path_);
    }
    const int number = header_.file_blocks + 1;
    const int prev = chain_.empty() ? 0 : chain_.back().number;
    chain_.push_back({number, 1});
    header_.file_blocks = number;
    std::string written;
    if (journal_.active()) {
      // In a group the new block is the one kept in memory.
      FlushGroupBlock();
      LinkHeldBlocks();
      group_block_number_ = number;
    }
    std::string& block = journal_.active() ? group_block_ : written;
    block.assign(static_cast<std::size_t>(header_.block_size), '\0');
    StoreBlockHeader(block.data(), 0, prev, 1, header_.record_size);
    std::memcpy(block.data() + kBlockHeaderSize, bytes.data(), bytes.size());
    if (!journal_.active()) {
      file_->WriteAt(BlockOffset(number), block);
      if (prev != 0 && Held(chain_.size() - 2)) {
        file_->WriteAt(BlockOffset(prev), Le16(number));  // both off the chain on the disk yet
      } else if (!holding_) {
        SyncNewBlock();
        LinkHeldBlocks();
      }
    }
  }
  ++record_count_;
  header_.auto_increment = std::max(header_.auto_increment, codec_->MaxAutoIncrement(record));
  WriteCounts();
}

void ParadoxTable::OverwriteRecord(std::size_t position, const Record& record, const std::vector<bool>* changed) {
  Locate(position, "overwrite");  // refuse a bad position before any rewrite
  EnsureWritable(&record);
  const auto [index, slot] = Locate(position, "overwrite");
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  const std::size_t at = kBlockHeaderSize + static_cast<std::size_t>(slot) * record_size;
  if (!JoinsHeldGroup(index) && !journal_.active() && !Held(index) &&
      CrossesSector(BlockOffset(chain_[index].number) + at, record_size)) {
    WriteAlone(journal_, [&] { OverwriteRecord(position, record, changed); });  // a disk writes a sector whole, not a record
    return;
  }
  std::string previous;
  if (codec_->has_memo_fields() || changed) {
    previous = journal_.active() ? std::string(GroupBlock(chain_[index].number) + at, record_size)
                                 : file_->ReadAt(BlockOffset(chain_[index].number) + at, record_size);
  }
  const std::string bytes = Encode(record, previous.empty() ? nullptr : previous.data(), changed);
  if (journal_.active()) {
    std::memcpy(GroupBlock(chain_[index].number) + at, bytes.data(), bytes.size());
  } else {
    if (!Held(index)) SyncNewMemos();
    file_->WriteAt(BlockOffset(chain_[index].number) + at, bytes);
  }
  if (!previous.empty()) ReleaseMemos(previous.data(), codec_->MemoTails(bytes.data()));
  const std::uint32_t auto_increment = codec_->MaxAutoIncrement(record);
  if (auto_increment > header_.auto_increment) {
    header_.auto_increment = auto_increment;
    WriteCounts();
  }
}

void ParadoxTable::Remove(std::size_t position) {
  const std::size_t located = Locate(position, "remove").first;  // refuse a bad position before any rewrite
  if (!JoinsHeldGroup(located) && !journal_.active()) {
    // Closing a block up rewrites the records behind the removed one in
    // place, which a cut write would leave half moved.
    WriteAlone(journal_, [&] { Remove(position); });
    return;
  }
  EnsureWritable();
  LinkHeldBlocksSynced();
  const auto [index, slot] = Locate(position, "remove");
  Block& block = chain_[index];
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  if (block.count == 1 && chain_.size() > 1) {
    // Empty the block first, then take it out of the chain: a reader cut
    // in between walks through an empty block.
    FlushGroupBlock();
    const std::string removed =
        memo_writer_ ? file_->ReadAt(BlockOffset(block.number) + kBlockHeaderSize, record_size) : std::string();
    block.count = 0;
    WriteRecordCount(block);
    PositionsChangedFrom(index);
    const int prev = index > 0 ? chain_[index - 1].number : 0;
    const int next = index + 1 < chain_.size() ? chain_[index + 1].number : 0;
    if (prev != 0) file_->WriteAt(BlockOffset(prev), Le16(next));
    if (next != 0) file_->WriteAt(BlockOffset(next) + 2, Le16(prev));
    chain_.erase(chain_.begin() + static_cast<std::ptrdiff_t>(index));
    linked_ = chain_.size();
    if (!removed.empty()) ReleaseMemos(removed.data());
  } else {
    // The records close up and the count drops in one write.
    const std::uint64_t at = BlockOffset(block.number);
    std::string bytes;
    char* head = nullptr;
    if (journal_.active()) {
      head = GroupBlock(block.number);
    } else {
      bytes = file_->ReadAt(at, kBlockHeaderSize + static_cast<std::size_t>(block.count) * record_size);
      head = bytes.data();
    }
    char* records = head + kBlockHeaderSize;
    const std::string removed(records + static_cast<std::size_t>(slot) * record_size, record_size);
    std::memmove(records + static_cast<std::size_t>(slot) * record_size,
                 records + static_cast<std::size_t>(slot + 1) * record_size,
                 static_cast<std::size_t>(block.count - slot - 1) * record_size);
    std::memset(records + static_cast<std::size_t>(block.count - 1) * record_size, 0, record_size);
    --block.count;
    PositionsChangedFrom(index + 1);
    paradox::StoreLe16(head + 4, static_cast<std::uint16_t>((block.count - 1) * header_.record_size));
    if (!journal_.active()) file_->WriteAt(at, bytes);
    ReleaseMemos(removed.data());
  }
  --record_count_;
  WriteCounts();
}

// The new records go into the last block's free slots and then into new
// blocks written a chunk at a time past the chain's end; linking them to
// the chain and the header's counts come last.
void ParadoxTable::AppendMany(const std::vector<const Record*>& records) {
  if (records.empty()) return;
  EnsureWritable();
  FlushGroupBlock();
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  const auto block_size = static_cast<std::size_t>(header_.block_size);
  const auto per_block = static_cast<std::size_t>(RecordsPerBlock(header_));
  std::size_t next = 0;
  if (!chain_.empty() && static_cast<std::size_t>(chain_.back().count) < per_block) {
    Block& last = chain_.back();
    const std::size_t room = per_block - static_cast<std::size_t>(last.count);
    std::string bytes;
    for (; next < records.size() && next < room; ++next) bytes += Encode(*records[next]);
    file_->WriteAt(BlockOffset(last.number) + kBlockHeaderSize + static_cast<std::size_t>(last.count) * record_size,
                   bytes);
    last.count += static_cast<int>(next);
    WriteRecordCount(last);
  }
  const std::size_t new_blocks = (records.size() - next + per_block - 1) / per_block;
  if (static_cast<std::size_t>(header_.file_blocks) + new_blocks > kMaxBlockNumber) {
    RefuseFull(path_);
  }
  constexpr std::size_t kBlocksPerWrite = 256;
  const int first_new = header_.file_blocks + 1;
  const int last_old = chain_.empty() ? 0 : chain_.back().number;
  for (std::size_t done = 0; done < new_blocks;) {
    const std::size_t chunk = std::min(kBlocksPerWrite, new_blocks - done);
    std::string blocks(chunk * block_size, '\0');
    for (std::size_t b = 0; b < chunk; ++b) {
      const int number = first_new + static_cast<int>(done + b);
      const std::size_t count = std::min(per_block, records.size() - next);
      char* block = blocks.data() + b * block_size;
      StoreBlockHeader(block, done + b + 1 < new_blocks ? number + 1 : 0, number == first_new ? last_old : number - 1,
                       static_cast<int>(count), header_.record_size);
      for (std::size_t i = 0; i < count; ++i, ++next) {
        const std::string bytes = Encode(*records[next]);
        std::memcpy(block + kBlockHeaderSize + i * record_size, bytes.data(), bytes.size());
      }
      chain_.push_back({number, static_cast<int>(count)});
    }
    file_->WriteAt(BlockOffset(first_new + static_cast<int>(done)), blocks);
    done += chunk;
  }
  if (new_blocks > 0) {
    if (last_old != 0) file_->WriteAt(BlockOffset(last_old), Le16(first_new));
    header_.file_blocks = first_new + static_cast<int>(new_blocks) - 1;
  }
  linked_ = chain_.size();
  record_count_ += records.size();
  for (const Record* record : records) {
    header_.auto_increment = std::max(header_.auto_increment, codec_->MaxAutoIncrement(*record));
  }
  WriteCounts();
}

// The memo first: a synced record never points at memo bytes not yet on the disk.
void ParadoxTable::Sync() {
  if (!CommitHeldGroup(journal_)) SyncFiles();
  holding_ = false;
}

void ParadoxTable::SyncFiles() {
  LinkHeldBlocksSynced();
  if (memo_file_) memo_file_->Sync();
  memo_written_ = false;
  if (file_) file_->Sync();
  if (memo_writer_) memo_writer_->Synced();
}

void ParadoxTable::LinkHeldBlocksSynced() {
  if (linked_ == chain_.size()) return;
  SyncNewBlock();
  LinkHeldBlocks();
  WriteCounts();
}

void ParadoxTable::LinkHeldBlocks() {
  if (linked_ == chain_.size()) return;
  if (linked_ > 0) file_->WriteAt(BlockOffset(chain_[linked_ - 1].number), Le16(chain_[linked_].number));
  linked_ = chain_.size();
}

void ParadoxTable::SyncNewMemos() {
  if (journal_.active() || !memo_written_) return;
  memo_file_->Sync();
  memo_written_ = false;
}

void ParadoxTable::SyncNewBlock() {
  if (journal_.active()) return;
  SyncNewMemos();
  file_->Sync();
}

void ParadoxTable::BeginGroup() {
  CommitHeldGroup(journal_);
  EnsureWritable();
  LinkHeldBlocksSynced();
  StartJournal();
}

bool ParadoxTable::JoinsHeldGroup(std::size_t index) {
  if (!holding_ || Held(index)) return false;
  if (journal_.active()) return true;
  EnsureWritable();
  StartJournal();
  LinkHeldBlocks();
  group_counts_changed_ = true;
  return true;
}

void ParadoxTable::StartJournal() {
  journal_.Begin();
  journal_.Track(*file_);
  if (memo_file_) journal_.Track(*memo_file_);
}

void ParadoxTable::CommitGroup() {
  FlushGroupBlock();
  if (std::exchange(group_counts_changed_, false)) WriteCountsNow();
  journal_.Commit();
  if (memo_writer_) memo_writer_->Synced();
}

void ParadoxTable::AbandonGroup() {
  group_block_number_ = 0;
  group_counts_changed_ = false;
  journal_.RollBack();
  Load();
}

}  // namespace veltra::formats::paradox
