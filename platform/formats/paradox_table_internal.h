#pragma once
// The pieces of a Paradox table shared by the files that read it, write
// it in place and write it whole.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/formats/file_io.h"
#include "platform/formats/paradox_codec.h"
#include "platform/formats/paradox_header.h"
#include "platform/formats/paradox_memo.h"
#include "platform/formats/paradox_record.h"
#include "platform/formats/table_file.h"
#include "platform/formats/table_recovery.h"
#include "platform/formats/table_writer.h"

namespace veltra::formats::paradox {

inline constexpr std::size_t kBlockHeaderSize = 6;
inline constexpr int kMaxBlockNumber = 0xFFFF;

// `what` says in the user's words what is wrong with the file.
[[noreturn]] void Corrupt(const std::filesystem::path& path, const std::string& what);
[[noreturn]] void RefuseFull(const std::filesystem::path& path);

// The file beside `table` named like it with `extension`, whatever the case.
std::optional<std::filesystem::path> FindCompanion(const std::filesystem::path& table, std::string_view extension);
// The index files beside a table.
std::vector<std::filesystem::path> IndexCompanions(const std::filesystem::path& table);
// Once the records change, index files no longer match them. Whether
// there were any.
bool RemoveIndexCompanions(const std::filesystem::path& table);
std::filesystem::path MemoPathFor(const std::filesystem::path& table);

bool HasBlobField(const FieldDefs& fields);
int RecordsPerBlock(const ParadoxHeader& h);
void StoreBlockHeader(char* p, int next, int prev, int count, int record_size);
std::string Le16(int v);

// Writes `records` as an unkeyed table with the layout of `header` (level,
// block size, sort order, code page, last counter value). With `stored`,
// the records' bytes back to back are copied as they are and the memo
// file they point into is kept.
void WriteParadoxTable(const std::filesystem::path& path, ParadoxHeader header, std::size_t count,
                       const RecordSource& record, const std::string* stored = nullptr);
RecordSource Each(const std::vector<Record>& records);

class ParadoxTable final : public TableFile {
 public:
  explicit ParadoxTable(std::filesystem::path path) : path_(std::move(path)) { Load(); }
  ~ParadoxTable() override { writer_.Close(); }
  ParadoxTable(const ParadoxTable&) = delete;
  ParadoxTable& operator=(const ParadoxTable&) = delete;

  TableKind kind() const override { return TableKind::Paradox; }
  const std::filesystem::path& path() const override { return path_; }
  const FieldDefs& fields() const override { return fields_; }
  int key_field_count() const override { return header_.key_field_count; }
  std::size_t record_count() const override { return record_count_; }
  CodePage code_page() const override { return CodePage::ForNumber(header_.code_page); }
  void CheckWritable() const override;
  // Level 3 keeps a modification count where later levels keep the counter.
  std::int64_t last_counter_value() const override {
    const bool counted = std::any_of(fields_.begin(), fields_.end(),
                                     [](const FieldDef& f) { return f.type == FieldType::AutoInc; });
    return counted ? header_.auto_increment : 0;
  }

  std::vector<Record> ReadAll() override;
  void ReadEach(const std::function<void(std::size_t, Record&&)>& take) override;
  void ScanRecords(const RecordScan& scan) override;
  // A memo is read through the whole .mb, which a read in parts would repeat.
  bool ReadsInParts() const override { return !HasBlobField(fields_); }
  std::vector<Record> ReadRange(std::size_t first, std::size_t count) override;
  void Rewrite(const std::vector<Record>& records) override { RewriteWith(records.size(), Each(records)); }
  void RewriteWith(std::size_t count, const RecordSource& record) override {
    writer_.CommitHeldGroup();  // its journal would roll back over the new file
    WriteParadoxTable(path_, header_, count, record);
  }
  void Pack() override;
  void Append(const Record& record) override;
  void Overwrite(std::size_t position, const Record& record) override { OverwriteRecord(position, record, nullptr); }
  void OverwriteFields(std::size_t position, const Record& record, const std::vector<bool>& changed) override {
    OverwriteRecord(position, record, &changed);
  }
  void Remove(std::size_t position) override;
  void AppendMany(const std::vector<const Record*>& records) override;
  void Sync() override { writer_.Sync(); }
  void HoldAppendsUntilSync() override { writer_.HoldAppendsUntilSync(); }
  void WriteAllOrNothing(const std::function<void()>& writes) override {
    EnsureWritable();
    writer_.AllOrNothing(writes);
  }

 private:
  struct Block {
    int number;
    int count;
    std::size_t first = 0;  // position of its first record; true below first_valid_
  };

  void Load();
  // Records are read from the file after it was opened; one renamed over
  // it since (another program's restore or save) holds other blocks.
  void RefuseIfReplaced() const;
  void WalkBlocks(const MappedFile& file);
  // A pass over the mapped file lets its pages go after this many blocks.
  std::size_t BlocksBetweenReleases() const {
    return std::max<std::size_t>(1, (std::size_t{8} << 20) / static_cast<std::size_t>(header_.block_size));
  }
  // Hands the records of chain_[begin, end), the first of which is at
  // `first_position` in the table, to `take`.
  void DecodeBlocks(const RandomAccessFile& file, std::size_t begin, std::size_t end, std::size_t first_position,
                    const RecordCodec& codec, const RecordCodec::MemoSource& memos,
                    const std::function<void(std::size_t, Record&&)>& take) const;
  // The memo file, read into `memos` when a value first needs it.
  RecordCodec::MemoSource MemoSourceInto(std::optional<paradox::MemoReader>& memos) const;
  // Where the chain is cut into runs of blocks decoded side by side: the
  // first block of each run, then chain_.size().
  std::vector<std::size_t> SplitForReaders() const;
  // Every record's bytes in table order, back to back.
  std::string StoredRecords();
  // `about_to_write`, when given, is refused before a keyed table is rewritten.
  void EnsureWritable(const Record* about_to_write = nullptr);
  // `previous`: the bytes of the record this one replaces, whose memos
  // keep their place when unchanged.
  std::string Encode(const Record& record, const char* previous = nullptr, const std::vector<bool>* changed = nullptr);
  // `changed`, when given, marks the only fields encoded again.
  void OverwriteRecord(std::size_t position, const Record& record, const std::vector<bool>* changed);
  paradox::MemoWriter& MemoWriterForChanges();
  // Where the memos of every record are, as the file holds them now.
  std::vector<paradox::BlobTail> LiveMemoTails();
  // The record of these bytes is gone or points elsewhere now, except
  // where `kept` points.
  void ReleaseMemos(const char* bytes, const std::vector<paradox::BlobTail>& kept = {});
  std::uint64_t BlockOffset(int number) const {
    return static_cast<std::uint64_t>(header_.header_size) +
           static_cast<std::uint64_t>(number - 1) * static_cast<std::uint64_t>(header_.block_size);
  }
  // Index in chain_ and slot inside that block of a record position, by
  // binary search over the blocks' first positions.
  std::pair<std::size_t, int> Locate(std::size_t position, std::string_view action);
  // The first positions from block `index` on no longer hold.
  void PositionsChangedFrom(std::size_t index) { first_valid_ = std::min(first_valid_, index); }
  // The header's first bytes with the counts of the table as it is in memory.
  std::string CountsHeader();
  // Whether readers of the file on the disk take in the block chain_[index].
  bool TakenIn(std::size_t index) const { return index < taken_in_.blocks; }
  // Links the blocks appended since the last take-in to the chain on the
  // disk and writes the counts that take in their records.
  void TakeInAppends();
  // What the disk takes in is what memory holds.
  void NoteTakenIn();
  void ForgetUntaken();
  void RemoveFromBlock(std::size_t index, int slot);

  std::filesystem::path path_;
  std::optional<std::filesystem::path> memo_path_;
  bool memo_file_missing_ = false;
  std::string damage_;  // what is missing of a table that is read but not changed
  ParadoxHeader header_;
  std::string fixed_header_;  // the file's first bytes, counts kept current
  FieldDefs fields_;
  std::unique_ptr<RecordCodec> codec_;
  std::vector<Block> chain_;
  std::size_t first_valid_ = 0;  // blocks before this one know their first position
  std::size_t record_count_ = 0;
  // The table as the disk takes it in, which appends not yet taken in run ahead of.
  struct TakenInState {
    std::size_t blocks = 0;  // of chain_ on the chain on the disk
    int last_count = 0;      // records of the last of them there
    std::size_t records = 0;
    std::uint32_t auto_increment = 0;
    int file_blocks = 0;
  } taken_in_;
  std::unique_ptr<RandomAccessFile> file_;
  std::unique_ptr<RandomAccessFile> memo_file_;
  std::unique_ptr<paradox::MemoWriter> memo_writer_;
  TableWriter writer_{path_,
                     {[this] { TakeInAppends(); }, [this] { ForgetUntaken(); }, [this] { Load(); },
                      [this] {
                        if (memo_writer_) memo_writer_->Synced();
                      }}};
  FileIdentity loaded_;  // the file the header and block chain were read from
};

}  // namespace veltra::formats::paradox
