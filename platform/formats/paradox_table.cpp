/*
 * Opens and reads a Paradox table and supplies the helpers its writing code shares. Load parses
 * the header, builds the record codec, looks for the .mb memo file and walks the block chain into
 * chain_, which records each block's number and record count. Every read path first flushes
 * writer_ and checks that the file on disk is still the one loaded. Each then decodes records
 * block by block from chain_, on up to four threads in ReadEach. Locate turns a record position
 * into a block and slot, filling in block first positions lazily from first_valid_.
 */
#include "platform/formats/paradox_table.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "platform/formats/paradox_table_internal.h"
#include "platform/text/ascii.h"
#include "platform/types/error.h"

namespace veltra::formats {
namespace paradox {
namespace {

// Reading a large table is bound by writing its values into fresh memory,
// which several cores do faster than one: a table of this many values
// or more per core is decoded by up to kMaxReaders threads.
constexpr std::size_t kValuesPerReader = 250000;
constexpr std::size_t kMaxReaders = 4;

// The index files of a table: .px (primary), .Xnn/.Ynn and .XGn/.YGn
// (secondary), whatever the case. The .val beside them holds validity
// checks, not index data, and is left alone.
bool IsIndexExtension(std::string ext) {
  ext = text::ToAsciiLower(ext);
  const auto is_hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  // The extension keeps its leading dot, so ext[1] is the letter after it. For example ".Y0F"
  // lowers to ".y0f" and passes the two-hex-digit test below. ".XG3" passes the 'g' test.
  if (ext == ".px") return true;
  if (ext.size() < 3 || (ext[1] != 'x' && ext[1] != 'y')) return false;
  if (ext.size() == 4 && is_hex(ext[2]) && is_hex(ext[3])) return true;
  // 'g' is not a hex digit, so ".xg1" fails the line above and is caught here. A bare ".xg" fails
  // because it is shorter than four characters.
  return ext.size() >= 4 && ext[2] == 'g' &&
         std::all_of(ext.begin() + 3, ext.end(), [&](char c) { return is_hex(c); });
}

}  // namespace

// Throws a FileFormat error whose subject carries the table path and the reason, so callers can
// show the reason apart from the path.
[[noreturn]] void Corrupt(const std::filesystem::path& path, const std::string& what) {
  ErrorSubject subject;
  subject.table = path.string();
  subject.reason = what;
  throw EngineError(EngineError::Kind::FileFormat, path.string() + ": " + what, subject);
}

// Reached when no further block can be numbered; the reason names the limit kMaxBlockNumber.
[[noreturn]] void RefuseFull(const std::filesystem::path& path) {
  ErrorSubject subject;
  subject.table = path.string();
  subject.reason = "已满：Paradox表最多只能有" + std::to_string(kMaxBlockNumber) + "个数据块";
  throw EngineError(EngineError::Kind::Unsupported, path.string() + " is full", subject);
}

// Compares whole file names without regard to ASCII case, and the first match in directory order
// wins. A folder that cannot be opened sets ec and yields no entries, so the result is nullopt
// rather than a throw.
std::optional<std::filesystem::path> FindCompanion(const std::filesystem::path& table, std::string_view extension) {
  const std::string wanted = table.stem().string() + std::string(extension);
  // A bare file name is looked up in the current directory.
  const std::filesystem::path folder = table.has_parent_path() ? table.parent_path() : ".";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (text::EqualsIgnoreAsciiCase(entry.path().filename().string(), wanted)) return entry.path();
  }
  return std::nullopt;
}

std::vector<std::filesystem::path> IndexCompanions(const std::filesystem::path& table) {
  const std::filesystem::path folder = table.has_parent_path() ? table.parent_path() : ".";
  std::vector<std::filesystem::path> indexes;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::filesystem::path& p = entry.path();
    // The stem must match the table's stem in any case, and the extension must look like an index
    // file's.
    if (text::EqualsIgnoreAsciiCase(p.stem().string(), table.stem().string()) &&
        IsIndexExtension(p.extension().string())) {
      indexes.push_back(p);
    }
  }
  return indexes;
}

bool RemoveIndexCompanions(const std::filesystem::path& table) {
  const std::vector<std::filesystem::path> stale = IndexCompanions(table);
  std::error_code ec;
  // Failures to remove are ignored, and the result reports only whether any index files were
  // found.
  for (const auto& p : stale) std::filesystem::remove(p, ec);
  return !stale.empty();
}

std::filesystem::path MemoPathFor(const std::filesystem::path& table) {
  if (auto found = FindCompanion(table, ".mb")) return *found;
  const std::string ext = table.extension().string();
  // A new memo file follows the case of the table's extension: "DATA.DB" gives "DATA.MB" and
  // "data.db" gives "data.mb".
  const bool upper = ext.size() > 1 && ext[1] >= 'A' && ext[1] <= 'Z';
  std::filesystem::path memo = table;
  return memo.replace_extension(upper ? ".MB" : ".mb");
}

bool HasBlobField(const FieldDefs& fields) {
  return std::any_of(fields.begin(), fields.end(), [](const FieldDef& f) { return IsBlobType(f.type); });
}

// The six-byte block header is taken off before dividing. For example a 2048-byte block with
// 100-byte records holds (2048-6)/100 = 20.
int RecordsPerBlock(const ParadoxHeader& h) {
  return static_cast<int>((static_cast<std::size_t>(h.block_size) - kBlockHeaderSize) /
                          static_cast<std::size_t>(h.record_size));
}

void StoreBlockHeader(char* p, int next, int prev, int count, int record_size) {
  paradox::StoreLe16(p, static_cast<std::uint16_t>(next));
  paradox::StoreLe16(p + 2, static_cast<std::uint16_t>(prev));
  // Stores the offset of the last record rather than a count. Count 3 at size 100 stores 200, and
  // count 0 stores -100, which WalkBlocks reads back as a signed 16-bit value and turns into 0.
  paradox::StoreLe16(p + 4, static_cast<std::uint16_t>((count - 1) * record_size));
}

std::string Le16(int v) {
  std::string bytes(2, '\0');
  paradox::StoreLe16(bytes.data(), static_cast<std::uint16_t>(v));
  return bytes;
}

RecordSource Each(const std::vector<Record>& records) {
  // Captures `records` by reference, so the vector must outlive every use of the returned source.
  return [&records](std::size_t position) -> const Record& { return records[position]; };
}

void ParadoxTable::Load() {
  const RandomAccessFile file(path_, RandomAccessFile::Mode::ReadOnly);
  loaded_ = file.Identity();
  const std::uint64_t size = file.Size();
  // Both size checks come before parsing, so a truncated header is reported as corrupt instead of
  // being read past its end.
  if (size < paradox::kFixedHeaderSize) Corrupt(path_, "文件比表头还短");
  fixed_header_ = file.ReadAt(0, paradox::kFixedHeaderSize);
  const std::size_t header_size = paradox::HeaderSizeField(fixed_header_);
  if (header_size > size) Corrupt(path_, "表头比文件还长");
  // At least the fixed header is read even if its size field claims less.
  header_ = paradox::ParseHeader(file.ReadAt(0, std::max(header_size, paradox::kFixedHeaderSize)), size, path_);
  fields_.clear();
  for (const auto& f : header_.fields) fields_.push_back(f.def);
  codec_ = std::make_unique<RecordCodec>(header_.fields, header_.code_page, path_);
  memo_path_ = FindCompanion(path_, ".mb");
  // Set only when some field keeps its value in a memo file and none was found.
  memo_file_missing_ = !memo_path_ && HasBlobField(fields_);
  WalkBlocks(MappedFile(path_));
  // Load also serves as writer_'s reload callback, so handles and the memo writer from the
  // previous load are dropped after the new chain is read.
  writer_.SetTable(nullptr);
  writer_.SetMemo(nullptr);
  file_.reset();
  memo_file_.reset();
  memo_writer_.reset();
}

void ParadoxTable::RefuseIfReplaced() const {
  // Compares the file's current identity with the one recorded by Load.
  if (IdentityAt(path_) == loaded_) return;
  ErrorSubject subject;
  subject.table = path_.string();
  subject.reason = "的文件已被其他程序改动，请重新打开";
  throw EngineError(EngineError::Kind::State, path_.string() + " was replaced since it was opened", subject);
}

// The block chain is the truth: a write cut short leaves blocks whose
// counts run ahead of the header's, never behind.
void ParadoxTable::WalkBlocks(const MappedFile& file) {
  const std::uint64_t size = file.size();
  // Counts only blocks that lie wholly inside the file. With a 2048-byte header, 2048-byte blocks
  // and 7096 bytes in all, that is 2.
  const std::uint64_t blocks_in_file =
      (size - static_cast<std::uint64_t>(header_.header_size)) / static_cast<std::uint64_t>(header_.block_size);
  const int per_block = RecordsPerBlock(header_);
  // Indexed by block number, which starts at 1. A block not wholly present gets past the end check
  // only if it is number blocks_in_file+1, because any later block starts past the end, so the
  // index stays in range.
  std::vector<bool> seen(blocks_in_file + 1, false);
  chain_.clear();
  first_valid_ = 0;
  record_count_ = 0;
  damage_.clear();
  int highest = 0;
  for (int number = header_.first_block; number != 0;) {
    const bool whole = static_cast<std::uint64_t>(number) <= blocks_in_file;
    if (!whole && BlockOffset(number) + kBlockHeaderSize > size) {
      Corrupt(path_, "第" + std::to_string(number) + "个数据块超出了文件末尾");
    }
    if (seen[static_cast<std::size_t>(number)]) Corrupt(path_, "数据块链在第" + std::to_string(number) + "块处成环");
    seen[static_cast<std::size_t>(number)] = true;
    const std::string_view head = file.At(BlockOffset(number), kBlockHeaderSize);
    // The stored last-record offset is signed: with 100-byte records, 200 gives a count of 3 and
    // -100 gives 0.
    const int last_offset = static_cast<std::int16_t>(paradox::LoadLe16(head.data() + 4));
    int count = last_offset / header_.record_size + 1;
    // Refuses an offset below -record_size, one that is not a multiple of the record size, or a
    // count beyond what the block can hold.
    if (last_offset < -header_.record_size || last_offset % header_.record_size != 0 || count > per_block) {
      Corrupt(path_, "第" + std::to_string(number) + "个数据块的记录数不可能");
    }
    if (!whole) {
      // A file cut inside its last block: the records wholly present are read.
      const std::uint64_t present = (size - BlockOffset(number) - kBlockHeaderSize) / header_.record_size;
      damage_ = "第" + std::to_string(number) + "块只有一部分在文件里";
      if (present < static_cast<std::uint64_t>(count)) {
        damage_ += "，缺了" + std::to_string(count - static_cast<int>(present)) + "条记录";
        count = static_cast<int>(present);
      }
    }
    chain_.push_back({number, count});
    // Lets mapped pages go periodically, so walking a large chain does not keep the whole file
    // resident.
    if (chain_.size() % BlocksBetweenReleases() == 0) file.ReleaseRead();
    record_count_ += static_cast<std::size_t>(count);
    highest = std::max(highest, number);
    // The first two bytes of the block header link to the next block, and 0 ends the chain.
    number = paradox::LoadLe16(head.data());
  }
  // Keeps the header's block total at least as high as any block number the chain uses.
  header_.file_blocks = std::max(header_.file_blocks, highest);
  NoteTakenIn();
}

RecordCodec::MemoSource ParadoxTable::MemoSourceInto(std::optional<paradox::MemoReader>& memos) const {
  // Without its .mb the values kept there read as blank; CheckWritable
  // then refuses every change, so that no rewrite can lose them.
  return [this, &memos]() -> const paradox::MemoReader* {
    // The .mb is read whole on first use only, and it is shared by every decode that is given this
    // source.
    if (!memos && memo_path_) memos.emplace(*memo_path_, ReadWholeFile(*memo_path_));
    return memos ? &*memos : nullptr;
  };
}

std::vector<Record> ParadoxTable::ReadAll() {
  std::size_t count = 0;
  for (const Block& block : chain_) count += static_cast<std::size_t>(block.count);
  // Sized beforehand so that each call to take fills its own element. Calls from different reader
  // threads therefore never touch the same slot.
  std::vector<Record> records(count);
  ReadEach([&](std::size_t position, Record&& record) { records[position] = std::move(record); });
  return records;
}

void ParadoxTable::ReadEach(const std::function<void(std::size_t, Record&&)>& take) {
  // Flushes pending writes so that the file read below holds them.
  writer_.Flush();
  RefuseIfReplaced();
  const RandomAccessFile file(path_, RandomAccessFile::Mode::ReadOnly);
  std::optional<paradox::MemoReader> memos;
  const RecordCodec::MemoSource memo_source = MemoSourceInto(memos);
  // Each reader decodes a run of blocks with its own codec; the first
  // failure in file order is the one reported, as when one reader goes
  // through them all.
  const std::vector<std::size_t> parts = SplitForReaders();
  // SplitForReaders returns run starts followed by an end marker, so there is one reader fewer
  // than entries.
  const std::size_t readers = parts.size() - 1;
  std::vector<std::exception_ptr> failures(readers);
  const auto read_part = [&](std::size_t part) {
    try {
      // Each reader decodes with its own copy of the codec.
      const RecordCodec codec = *codec_;
      std::size_t first = 0;
      // A run's first record position is the sum of the counts of the blocks before it.
      for (std::size_t b = 0; b < parts[part]; ++b) first += static_cast<std::size_t>(chain_[b].count);
      DecodeBlocks(file, parts[part], parts[part + 1], first, codec, memo_source, take);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    // Runs 1 onward go to helper threads while run 0 runs on this thread. The jthreads join when
    // the enclosing block closes. As a result `take` may be called from several threads at once.
    for (std::size_t part = 1; part < readers; ++part) helpers.emplace_back(read_part, part);
    read_part(0);
  }
  // Failures are checked in run order, so the earliest one in the file is rethrown.
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

std::string ParadoxTable::StoredRecords() {
  writer_.Flush();
  RefuseIfReplaced();
  const RandomAccessFile file(path_, RandomAccessFile::Mode::ReadOnly);
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  std::string stored;
  stored.reserve(record_count_ * record_size);
  std::string data;
  for (const Block& block : chain_) {
    // Empty blocks are skipped; the result is the bytes of all records back to back.
    if (block.count == 0) continue;
    file.ReadAt(BlockOffset(block.number) + kBlockHeaderSize, static_cast<std::size_t>(block.count) * record_size,
                data);
    stored += data;
  }
  return stored;
}

std::vector<Record> ParadoxTable::ReadRange(std::size_t first, std::size_t count) {
  std::vector<Record> records;
  if (count == 0) return records;
  // Checks the last position first, so a range running past the end throws before anything is
  // read.
  Locate(first + count - 1, "read");  // refuses a range past the end
  auto [index, slot] = Locate(first, "read");
  writer_.Flush();  // a group's latest writes are in the file before they are read
  std::unique_ptr<RandomAccessFile> own;
  // The handle held for writing is reused if there is one. Otherwise a read-only handle is opened
  // once the file is confirmed unchanged.
  if (!file_) {
    RefuseIfReplaced();
    own = std::make_unique<RandomAccessFile>(path_, RandomAccessFile::Mode::ReadOnly);
  }
  const RandomAccessFile& file = file_ ? *file_ : *own;
  std::optional<paradox::MemoReader> memos;
  const RecordCodec::MemoSource memo_source = MemoSourceInto(memos);
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  records.reserve(count);
  std::string data;
  for (; records.size() < count; ++index, slot = 0) {
    const Block& block = chain_[index];
    // With 20 records per block and first = 25, the read starts at block index 1, slot 5, and
    // takes up to 15 there. The loop then resets slot to 0 for the next block.
    const std::size_t take = std::min(static_cast<std::size_t>(std::max(block.count - slot, 0)), count - records.size());
    if (take == 0) continue;
    file.ReadAt(BlockOffset(block.number) + kBlockHeaderSize + static_cast<std::size_t>(slot) * record_size,
                take * record_size, data);
    for (std::size_t r = 0; r < take; ++r) {
      records.push_back(codec_->Decode(data.data() + r * record_size, first + records.size(), memo_source));
    }
  }
  return records;
}

void ParadoxTable::ScanRecords(const RecordScan& scan) {
  writer_.Flush();
  RefuseIfReplaced();
  const MappedFile file(path_);
  std::optional<paradox::MemoReader> memos;
  const RecordCodec::MemoSource memo_source = MemoSourceInto(memos);
  std::vector<std::size_t> tested, rest;
  for (std::size_t f = 0; f < fields_.size(); ++f) {
    // A field that is tested is decoded before the test and is never decoded again as part of the
    // rest.
    if (f < scan.tested.size() && scan.tested[f]) {
      tested.push_back(f);
    } else if (f < scan.used.size() && scan.used[f]) {
      rest.push_back(f);
    }
  }
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  // One record is reused across the scan, so fields in neither list keep whatever they held
  // before.
  Record record(fields_.size());
  std::size_t position = 0;
  std::size_t blocks_read = 0;
  for (const Block& block : chain_) {
    if (++blocks_read % BlocksBetweenReleases() == 0) file.ReleaseRead();
    const char* bytes = file.At(BlockOffset(block.number) + kBlockHeaderSize,
                                static_cast<std::size_t>(block.count) * record_size).data();
    for (int slot = 0; slot < block.count; ++slot, ++position) {
      const char* record_bytes = bytes + static_cast<std::size_t>(slot) * record_size;
      codec_->DecodeFields(record_bytes, position, memo_source, tested, record);
      // The remaining used fields are decoded only for records that pass the test.
      if (!scan.test(record)) continue;
      codec_->DecodeFields(record_bytes, position, memo_source, rest, record);
      scan.visit(record);
    }
  }
}

std::vector<std::size_t> ParadoxTable::SplitForReaders() const {
  const std::size_t values = record_count_ * fields_.size();
  std::size_t readers = std::min<std::size_t>(
      {kMaxReaders, std::max(1u, std::thread::hardware_concurrency()), values / kValuesPerReader});
  // Values held in the .mb are read through one reader of that file, and
  // iconv's converters keep state: such tables are decoded in one thread.
  if ((memo_path_ && HasBlobField(fields_)) || !code_page().DecodesWithoutState()) readers = 1;
  std::vector<std::size_t> parts{0};
  // With 1000 records and 4 readers the share is 251. A run is cut after the block that brings it
  // to 251 or more, and the last run takes whatever remains.
  const std::size_t share = record_count_ / std::max<std::size_t>(readers, 1) + 1;
  std::size_t in_part = 0;
  for (std::size_t b = 0; b < chain_.size(); ++b) {
    in_part += static_cast<std::size_t>(chain_[b].count);
    // The parts.size() check keeps the number of runs at or below readers.
    if (in_part >= share && parts.size() < readers) {
      parts.push_back(b + 1);
      in_part = 0;
    }
  }
  parts.push_back(chain_.size());
  return parts;
}

void ParadoxTable::DecodeBlocks(const RandomAccessFile& file, std::size_t begin, std::size_t end,
                                std::size_t first_position, const RecordCodec& codec,
                                const RecordCodec::MemoSource& memos,
                                const std::function<void(std::size_t, Record&&)>& take) const {
  const auto record_size = static_cast<std::size_t>(header_.record_size);
  std::size_t position = first_position;
  std::string data;
  for (std::size_t b = begin; b < end; ++b) {
    const Block& block = chain_[b];
    if (block.count == 0) continue;
    file.ReadAt(BlockOffset(block.number) + kBlockHeaderSize, static_cast<std::size_t>(block.count) * record_size,
                data);
    for (int slot = 0; slot < block.count; ++slot, ++position) {
      // Positions rise from first_position in chain order, skipping nothing, so they match
      // ReadAll's indices.
      take(position, codec.Decode(data.data() + static_cast<std::size_t>(slot) * record_size, position, memos));
    }
  }
}

std::pair<std::size_t, int> ParadoxTable::Locate(std::size_t position, std::string_view action) {
  if (position < record_count_) {
    // Brings the cached first positions up to date from first_valid_ to the end of the chain.
    for (; first_valid_ < chain_.size(); ++first_valid_) {
      chain_[first_valid_].first =
          first_valid_ == 0 ? 0 : chain_[first_valid_ - 1].first + static_cast<std::size_t>(chain_[first_valid_ - 1].count);
    }
    // The last block starting at or before `position`; empty blocks share
    // their first position with the next one and are passed over.
    const auto after = std::upper_bound(chain_.begin(), chain_.end(), position,
                                        [](std::size_t p, const Block& b) { return p < b.first; });
    // With block counts {20, 0, 20} the first positions are {0, 20, 20}. Position 20 then resolves
    // to index 2, slot 0, passing over the empty block.
    const auto index = static_cast<std::size_t>(after - chain_.begin()) - 1;
    return {index, static_cast<int>(position - chain_[index].first)};
  }
  // The message counts records from 1.
  throw EngineError(EngineError::Kind::InvalidValue,
                    "cannot " + std::string(action) + " record " + std::to_string(position + 1) + " of " +
                        path_.string() + ", which holds " + std::to_string(record_count_));
}

}  // namespace paradox

std::unique_ptr<TableFile> OpenParadoxTable(const std::filesystem::path& path) {
  // The constructor loads the table, so header or chain errors are thrown from here.
  return std::make_unique<paradox::ParadoxTable>(path);
}

}  // namespace veltra::formats
