/*
 * Changes a Paradox table file on disk by appending, overwriting and removing records, and by
 * packing tables that are not unkeyed. Every change first passes EnsureWritable, which refuses
 * tables that cannot be written, packs and reloads tables that are not unkeyed, and opens the file
 * for writing through writer_. Bytes no reader can reach yet go out with WriteNew; bytes already
 * linked into the chain go out with Overwrite or Publish. The taken_in_ snapshot marks how much of
 * the block chain is linked on disk: TakeInAppends publishes links and header counts past it, and
 * ForgetUntaken drops them. Memo values go to the .mb file through a MemoWriter that is created
 * when first needed.
 */
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/formats/paradox_table_internal.h"
#include "platform/formats/record_checks.h"
#include "platform/types/error.h"

namespace veltra::formats::paradox {

// Throws Unsupported at the first field of type FmtMemo, Ole or Graphic. A missing memo file and
// recorded damage are checked only after all fields pass.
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
  // For a table that is not unkeyed, every change rewrites the table through Pack and reloads it.
  // The record is checked first, so a record the codec rejects leaves the file unpacked.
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
  // The folder is synced only when companion index files were removed, so that their removal is on
  // disk before any record changes. A bare file name syncs ".".
  if (RemoveIndexCompanions(path_)) SyncFolder(path_.has_parent_path() ? path_.parent_path() : ".");
  file_ = std::make_unique<RandomAccessFile>(path_, RandomAccessFile::Mode::ReadWrite);
  writer_.SetTable(file_.get());
}

// The records are copied, not encoded again from what was read: a BCD
// value holds more digits than the double it reads as.
void ParadoxTable::Pack() {
  writer_.CommitHeldGroup();  // its journal would roll back over the new file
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
  // A table without a memo file gets a new one, written atomically with an empty header, before it
  // is opened for writing.
  if (!existed) {
    memo_path_ = MemoPathFor(path_);
    WriteFileAtomically(*memo_path_, paradox::NewMemoFileHeader());
  }
  memo_file_ = std::make_unique<RandomAccessFile>(*memo_path_, RandomAccessFile::Mode::ReadWrite);
  writer_.SetMemo(memo_file_.get());
  // The writer starts at the file's current size. Its read callback clamps to the end: with size
  // 1000, a read at 900 for 300 bytes returns 100 bytes, and a read at 1000 or beyond returns an
  // empty string.
  memo_writer_ = std::make_unique<paradox::MemoWriter>(
      memo_file_->Size(),
      [this](std::uint64_t at, std::string_view bytes) { writer_.WriteNew(*memo_file_, at, bytes); },
      [this](std::uint64_t at, std::size_t length) {
        const std::uint64_t size = memo_file_->Size();
        if (at >= size) return std::string();
        return memo_file_->ReadAt(at, static_cast<std::size_t>(std::min<std::uint64_t>(length, size - at)));
      },
      [this] { writer_.Settle(); });
  // Only an existing file has blocks in use. The writer gets the whole file and the tails of every
  // live record, so that it does not reuse blocks those records point to.
  if (existed) memo_writer_->TakeOver(ReadWholeFile(*memo_path_), LiveMemoTails());
  return *memo_writer_;
}

std::vector<paradox::BlobTail> ParadoxTable::LiveMemoTails() {
  std::vector<paradox::BlobTail> tails;
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  for (const Block& block : chain_) {
    // Empty blocks are skipped. Each other block is read in one call covering exactly its count of
    // records, and then scanned slot by slot.
    if (block.count == 0) continue;
    const std::string data = writer_.Read(*file_, BlockOffset(block.number) + kBlockHeaderSize,
                                          static_cast<std::size_t>(block.count) * record_size);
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
  // A tail is released only when no kept tail has the same location. An overwrite that keeps a
  // memo where it was therefore frees nothing.
  for (const paradox::BlobTail& tail : codec_->MemoTails(bytes)) {
    const bool still = std::any_of(kept.begin(), kept.end(),
                                   [&](const paradox::BlobTail& k) { return k.location == tail.location; });
    if (!still) memo_writer_->Release(tail);
  }
}

std::string ParadoxTable::CountsHeader() {
  // The counts come from the in-memory chain: block count and first and last block numbers, all 0
  // when the chain is empty.
  header_.record_count = static_cast<std::uint32_t>(record_count_);
  header_.blocks_in_use = static_cast<int>(chain_.size());
  header_.first_block = chain_.empty() ? 0 : chain_.front().number;
  header_.last_block = chain_.empty() ? 0 : chain_.back().number;
  paradox::StoreCounts(header_, fixed_header_.data());
  return fixed_header_;
}

void ParadoxTable::TakeInAppends() {
  // Only the last block linked at the previous take-in can need patching. Its count field at
  // offset 4 holds (count - 1) * record_size, so 5 records of 50 bytes give 200. Its next-link at
  // offset 0 is set when blocks follow it.
  if (taken_in_.blocks > 0) {
    const Block& last = chain_[taken_in_.blocks - 1];
    const std::uint64_t at = BlockOffset(last.number);
    if (last.count != taken_in_.last_count) writer_.Publish(*file_, at + 4, Le16((last.count - 1) * header_.record_size));
    if (taken_in_.blocks < chain_.size()) writer_.Publish(*file_, at, Le16(chain_[taken_in_.blocks].number));
  }
  writer_.Publish(*file_, 0, CountsHeader());
  NoteTakenIn();
}

void ParadoxTable::NoteTakenIn() {
  // Snapshot of what readers see on disk: chain length, last block's count, record count, counter
  // and file block count.
  taken_in_ = {chain_.size(), chain_.empty() ? 0 : chain_.back().count, record_count_, header_.auto_increment,
               header_.file_blocks};
}

void ParadoxTable::ForgetUntaken() {
  // Returns the in-memory state to the snapshot. Positions are marked changed from the last kept
  // block, since its count may have dropped.
  chain_.resize(taken_in_.blocks);
  if (!chain_.empty()) chain_.back().count = taken_in_.last_count;
  PositionsChangedFrom(chain_.empty() ? 0 : chain_.size() - 1);
  record_count_ = taken_in_.records;
  header_.auto_increment = taken_in_.auto_increment;
  header_.file_blocks = taken_in_.file_blocks;
}

// The record goes where no reader looks (past its block's count, or into
// a block off the chain); the writer takes it in once it is on the disk.
void ParadoxTable::Append(const Record& record) {
  EnsureWritable(&record);
  const std::string bytes = Encode(record);
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  // There is room in the last block. The record goes past its count. That block's count field is
  // written directly only when no reader sees the block yet; otherwise TakeInAppends publishes it.
  if (!chain_.empty() && chain_.back().count < RecordsPerBlock(header_)) {
    Block& last = chain_.back();
    const std::uint64_t at = BlockOffset(last.number);
    writer_.WriteNew(*file_, at + kBlockHeaderSize + static_cast<std::size_t>(last.count) * record_size, bytes);
    if (!TakenIn(chain_.size() - 1)) writer_.WriteNew(*file_, at + 4, Le16(last.count * header_.record_size));
    ++last.count;
  } else {
    if (header_.file_blocks >= kMaxBlockNumber) RefuseFull(path_);
    // New blocks take the number after file_blocks. The refusal above keeps that number within
    // kMaxBlockNumber.
    const int number = header_.file_blocks + 1;
    const int prev = chain_.empty() ? 0 : chain_.back().number;
    std::string block(static_cast<std::size_t>(header_.block_size), '\0');
    StoreBlockHeader(block.data(), 0, prev, 1, header_.record_size);
    std::memcpy(block.data() + kBlockHeaderSize, bytes.data(), bytes.size());
    writer_.WriteNew(*file_, BlockOffset(number), block);
    // A previous block already taken in keeps its old next-link here; TakeInAppends links it
    // later.
    if (!chain_.empty() && !TakenIn(chain_.size() - 1)) writer_.WriteNew(*file_, BlockOffset(prev), Le16(number));
    chain_.push_back({number, 1});
    header_.file_blocks = number;
  }
  ++record_count_;
  header_.auto_increment = std::max(header_.auto_increment, codec_->MaxAutoIncrement(record));
  writer_.TakeIn();
}

void ParadoxTable::OverwriteRecord(std::size_t position, const Record& record, const std::vector<bool>* changed) {
  // The second Locate is needed because packing in EnsureWritable can change the chain, so the
  // first result cannot be reused.
  Locate(position, "overwrite");  // refuse a bad position before any rewrite
  EnsureWritable(&record);
  const auto [index, slot] = Locate(position, "overwrite");
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  const std::uint64_t at = BlockOffset(chain_[index].number) + kBlockHeaderSize + static_cast<std::size_t>(slot) * record_size;
  std::string previous;
  // The old bytes are read only when they are needed: for memo release, or for a partial change
  // given by changed.
  if (codec_->has_memo_fields() || changed) previous = writer_.Read(*file_, at, record_size);
  const std::string bytes = Encode(record, previous.empty() ? nullptr : previous.data(), changed);
  // A counter handed out is kept first: kept without its record, it is only never handed out again.
  const std::uint32_t auto_increment = codec_->MaxAutoIncrement(record);
  if (auto_increment > header_.auto_increment) {
    const std::uint32_t before = std::exchange(header_.auto_increment, auto_increment);
    try {
      // The header is written before the record. If that write fails, the in-memory counter is
      // restored. On success, taken_in_ also takes the new value, so ForgetUntaken will not lower
      // it.
      writer_.Overwrite(*file_, 0, CountsHeader());
    } catch (...) {
      header_.auto_increment = before;
      throw;
    }
    taken_in_.auto_increment = auto_increment;
  }
  if (TakenIn(index)) {
    writer_.Overwrite(*file_, at, bytes);
  } else {
    writer_.WriteNew(*file_, at, bytes);
  }
  // Memo blocks the old record used and the new bytes no longer point to are freed.
  if (!previous.empty()) ReleaseMemos(previous.data(), codec_->MemoTails(bytes.data()));
}

void ParadoxTable::Remove(std::size_t position) {
  Locate(position, "remove");  // refuse a bad position before any rewrite
  EnsureWritable();
  // Closing a block up moves the records behind the removed one in place,
  // which a cut write would leave half moved.
  writer_.Together([&] {
    const auto [index, slot] = Locate(position, "remove");
    RemoveFromBlock(index, slot);
    writer_.Overwrite(*file_, 0, CountsHeader());
    NoteTakenIn();
  });
}

void ParadoxTable::RemoveFromBlock(std::size_t index, int slot) {
  Block& block = chain_[index];
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  const std::uint64_t at = BlockOffset(block.number);
  std::string removed;
  // This case is the last record of a block when other blocks remain. A sole block keeps its place
  // with a count of 0.
  if (block.count == 1 && chain_.size() > 1) {
    // Empty the block first, then take it out of the chain: a reader cut
    // in between walks through an empty block.
    if (memo_writer_) removed = writer_.Read(*file_, at + kBlockHeaderSize, record_size);
    // A count field of -record_size is (0 - 1) * record_size, the encoding of an empty block.
    writer_.Overwrite(*file_, at + 4, Le16(-header_.record_size));
    const int prev = index > 0 ? chain_[index - 1].number : 0;
    const int next = index + 1 < chain_.size() ? chain_[index + 1].number : 0;
    // The previous block's next-link sits at offset 0 and the next block's prev-link at offset 2.
    // Both are set to skip the removed block.
    if (prev != 0) writer_.Overwrite(*file_, BlockOffset(prev), Le16(next));
    if (next != 0) writer_.Overwrite(*file_, BlockOffset(next) + 2, Le16(prev));
    chain_.erase(chain_.begin() + static_cast<std::ptrdiff_t>(index));
    PositionsChangedFrom(index);
  } else {
    // The records close up and the count drops in one write.
    std::string bytes = writer_.Read(*file_, at, kBlockHeaderSize + static_cast<std::size_t>(block.count) * record_size);
    char* records = bytes.data() + kBlockHeaderSize;
    removed.assign(records + static_cast<std::size_t>(slot) * record_size, record_size);
    std::memmove(records + static_cast<std::size_t>(slot) * record_size,
                 records + static_cast<std::size_t>(slot + 1) * record_size,
                 static_cast<std::size_t>(block.count - slot - 1) * record_size);
    std::memset(records + static_cast<std::size_t>(block.count - 1) * record_size, 0, record_size);
    // The count drops by one, so the field becomes (count - 2) * record_size: 4 records of 50
    // bytes become 3, stored as 100.
    paradox::StoreLe16(bytes.data() + 4, static_cast<std::uint16_t>((block.count - 2) * header_.record_size));
    writer_.Overwrite(*file_, at, bytes);
    --block.count;
    PositionsChangedFrom(index + 1);
  }
  --record_count_;
  // In the unlinking case, removed stays empty without a memo writer. ReleaseMemos would do
  // nothing then anyway.
  if (!removed.empty()) ReleaseMemos(removed.data());
}

// The new records go into the last block's free slots and then into new
// blocks written a chunk at a time past the chain's end; linking them to
// the chain and the header's counts come last.
void ParadoxTable::AppendMany(const std::vector<const Record*>& records) {
  if (records.empty()) return;
  EnsureWritable();
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  const auto block_size = static_cast<std::size_t>(header_.block_size);
  const auto per_block = static_cast<std::size_t>(RecordsPerBlock(header_));
  std::size_t next = 0;
  // The last block's free slots are filled first, in one write. The count field follows the same
  // taken-in rule as in Append.
  if (!chain_.empty() && static_cast<std::size_t>(chain_.back().count) < per_block) {
    Block& last = chain_.back();
    const std::size_t room = per_block - static_cast<std::size_t>(last.count);
    std::string bytes;
    for (; next < records.size() && next < room; ++next) bytes += Encode(*records[next]);
    const std::uint64_t at = BlockOffset(last.number);
    writer_.WriteNew(*file_, at + kBlockHeaderSize + static_cast<std::size_t>(last.count) * record_size, bytes);
    const int count = last.count + static_cast<int>(next);
    if (!TakenIn(chain_.size() - 1)) writer_.WriteNew(*file_, at + 4, Le16((count - 1) * header_.record_size));
    last.count = count;
  }
  // This rounds up: 1000 remaining records at 30 per block need 34 blocks. The check below refuses
  // before any new block is written.
  const std::size_t new_blocks = (records.size() - next + per_block - 1) / per_block;
  if (static_cast<std::size_t>(header_.file_blocks) + new_blocks > kMaxBlockNumber) {
    RefuseFull(path_);
  }
  constexpr std::size_t kBlocksPerWrite = 256;
  const int first_new = header_.file_blocks + 1;
  const int last_old = chain_.empty() ? 0 : chain_.back().number;
  const bool last_old_taken_in = chain_.empty() || TakenIn(chain_.size() - 1);
  for (std::size_t done = 0; done < new_blocks;) {
    const std::size_t chunk = std::min(kBlocksPerWrite, new_blocks - done);
    std::string blocks(chunk * block_size, '\0');
    for (std::size_t b = 0; b < chunk; ++b) {
      const int number = first_new + static_cast<int>(done + b);
      const std::size_t count = std::min(per_block, records.size() - next);
      char* block = blocks.data() + b * block_size;
      // New blocks link to their neighbours: the last new block's next-link is 0, and the first
      // new block's prev-link is the old last block.
      StoreBlockHeader(block, done + b + 1 < new_blocks ? number + 1 : 0, number == first_new ? last_old : number - 1,
                       static_cast<int>(count), header_.record_size);
      for (std::size_t i = 0; i < count; ++i, ++next) {
        const std::string bytes = Encode(*records[next]);
        std::memcpy(block + kBlockHeaderSize + i * record_size, bytes.data(), bytes.size());
      }
      chain_.push_back({number, static_cast<int>(count)});
    }
    writer_.WriteNew(*file_, BlockOffset(first_new + static_cast<int>(done)), blocks);
    done += chunk;
  }
  if (new_blocks > 0) {
    // The old last block is linked here only when no reader sees it yet; otherwise TakeInAppends
    // links it.
    if (!last_old_taken_in) writer_.WriteNew(*file_, BlockOffset(last_old), Le16(first_new));
    header_.file_blocks = first_new + static_cast<int>(new_blocks) - 1;
  }
  record_count_ += records.size();
  for (const Record* record : records) {
    // The counter rises to the largest value found in any appended record.
    header_.auto_increment = std::max(header_.auto_increment, codec_->MaxAutoIncrement(*record));
  }
  writer_.TakeIn();
}

}  // namespace veltra::formats::paradox
