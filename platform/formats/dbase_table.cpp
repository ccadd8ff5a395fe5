#include "platform/formats/dbase_table.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/formats/dbase_cell.h"
#include "platform/formats/dbase_header.h"
#include "platform/formats/dbase_memo.h"
#include "platform/formats/file_io.h"
#include "platform/formats/record_checks.h"
#include "platform/formats/table_writer.h"
#include "platform/formats/table_recovery.h"
#include "platform/text/gbk.h"
#include "platform/types/error.h"

namespace veltra::formats {
namespace {

constexpr char kLive = ' ';
constexpr char kDeleted = '*';
constexpr char kEndOfFile = 0x1A;
// Records read from disk at a time when scanning a large table.
constexpr std::size_t kScanBytes = 1 << 20;

// Bytes of a memo value as stored: text in the table's code page, raw
// bytes as they are.
std::string MemoBytes(const Value& value, const CodePage& code_page) {
  if (value.kind() == Value::Kind::Bytes) return std::string(value.bytes());
  return code_page.Encode(value.ToDisplayText());
}

// One record's bytes; `store_memo` keeps a memo's bytes for a field and
// returns its block. With `previous` (the bytes the record replaces), the
// fields `kept` marks keep their bytes.
template <typename StoreMemo>
std::string EncodeRecord(const DbfHeader& header, const Record& record, const CodePage& code_page,
                         const std::filesystem::path& file, StoreMemo&& store_memo, std::string_view previous = {},
                         const std::vector<bool>& kept = {}) {
  CheckRecordWidth(file, record, header.fields.size());
  std::string bytes = previous.empty() ? std::string(header.record_length, ' ') : std::string(previous);
  bytes[0] = kLive;
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const DbfField& field = header.fields[i];
    if (i < kept.size() && kept[i]) continue;
    try {
      std::string cell;
      if (field.type == 'M') {
        cell = EncodeMemoPointer(record[i].is_null()
                                     ? std::nullopt
                                     : std::optional(store_memo(field, MemoBytes(record[i], code_page))));
      } else {
        cell = EncodeCell(field, record[i], code_page);
      }
      bytes.replace(static_cast<std::size_t>(field.offset), cell.size(), cell);
    } catch (const CellError& e) {
      RefuseValue(file, field.name, record[i].ToDisplayText(), e.what());
    } catch (const text::TextError& e) {
      RefuseUnstorableText(file, field.name, record[i].ToDisplayText(), e.what());
    }
  }
  return bytes;
}

// What a table read keeps when written again: its header bytes and its
// memo file's first block (block size and header).
struct KeptLayout {
  std::string header;
  std::optional<std::string> memo_header;
};

// Writes `records` under `header` (version, language driver and fields
// kept as they are), the memo file in the style the version calls for.
void WriteDBaseTable(const std::filesystem::path& path, DbfHeader header, const std::vector<Record>& records,
                     const CodePage& code_page, const KeptLayout* kept = nullptr);

class DBaseTable final : public TableFile {
 public:
  explicit DBaseTable(const std::filesystem::path& path)
      : path_(path), file_(OpenForWriteIfAllowed(path)) {
    writer_.SetTable(&file_);
    ReadHeader();
    fields_ = ToFieldDefs(header_.fields);
    if (header_.has_memo()) OpenMemo();
    ScanDeletionFlags();
    code_page_unknown_ = header_.language_driver == kLanguageDriverNone && !AllTextReadsAsGbk();
  }
  ~DBaseTable() override { writer_.Close(); }
  DBaseTable(const DBaseTable&) = delete;
  DBaseTable& operator=(const DBaseTable&) = delete;

  TableKind kind() const override { return TableKind::DBase; }
  const std::filesystem::path& path() const override { return path_; }
  const FieldDefs& fields() const override { return fields_; }
  int key_field_count() const override { return 0; }
  std::size_t record_count() const override { return live_.size(); }
  CodePage code_page() const override { return code_page_; }
  void CheckWritable() const override {
    RefuseIfCodePageUnknown();
    if (header_.has_memo() && !memo_) RefuseChangeWithoutMemoFile(path_, MemoPathFor(path_));
  }

  void Rewrite(const std::vector<Record>& records) override {
    RefuseIfCodePageUnknown();
    writer_.CommitHeldGroup();  // its journal would roll back over the new file
    const KeptLayout kept{header_bytes_, memo_ ? std::optional(memo_->HeaderBlock()) : std::nullopt};
    WriteDBaseTable(path_, header_, records, code_page_, &kept);
  }

  // The live records' bytes go over as they are, still pointing into the
  // memo file, which stays as it is.
  void Pack() override {
    CheckWritable();
    writer_.CommitHeldGroup();  // its journal would roll back over the new file
    std::string content = KeptDbfHeader(header_bytes_, static_cast<std::uint32_t>(live_.size()));
    content.reserve(content.size() + live_.size() * header_.record_length + 1);
    ForEachRecordChunk([&](std::uint64_t, std::string_view chunk) {
      for (std::size_t at = 0; at < chunk.size(); at += header_.record_length) {
        if (chunk[at] == kLive) content += chunk.substr(at, header_.record_length);
      }
    });
    WriteFileAtomically(path_, content + kEndOfFile);
  }

  std::vector<Record> ReadAll() override {
    std::vector<Record> records;
    records.reserve(live_.size());
    ForEachRecordChunk([&](std::uint64_t first, std::string_view chunk) {
      for (std::size_t at = 0; at < chunk.size(); at += header_.record_length) {
        if (chunk[at] == kLive) records.push_back(DecodeRecord(first + at / header_.record_length,
                                                               chunk.substr(at, header_.record_length)));
      }
    });
    return records;
  }

  // The record goes past the count, where no reader looks; the writer
  // takes it in once it is on the disk.
  void Append(const Record& record) override {
    CheckWritable();
    const std::string bytes = Encode(record);
    const std::uint32_t index = header_.record_count;
    writer_.WriteNew(file_, RecordOffset(index), bytes + kEndOfFile);
    live_.push_back(index);
    header_.record_count = index + 1;
    writer_.TakeIn();
  }

  void Overwrite(std::size_t position, const Record& record) override { OverwriteRecord(position, record, nullptr); }
  void OverwriteFields(std::size_t position, const Record& record, const std::vector<bool>& changed) override {
    OverwriteRecord(position, record, &changed);
  }

  // A cell whose value is unchanged keeps its bytes: a number from
  // elsewhere may hold more digits than the double it reads as.
  void OverwriteRecord(std::size_t position, const Record& record, const std::vector<bool>* changed) {
    CheckWritable();
    const std::uint32_t index = LiveIndex(position);
    const std::string previous = writer_.Read(file_, RecordOffset(index), header_.record_length);
    const std::string bytes = Encode(record, previous, UnchangedCells(index, previous, record, changed));
    WriteRecordBytes(index, bytes);
    ReleaseReplacedMemos(previous, bytes);  // only once the record no longer points there
  }

  void Remove(std::size_t position) override {
    CheckWritable();
    const std::uint32_t index = LiveIndex(position);
    WriteRecordBytes(index, std::string(1, kDeleted));
    live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(position));
  }

  // The records go past the last one a chunk at a time; the count in the
  // header, written last, takes them in.
  void AppendMany(const std::vector<const Record*>& records) override {
    CheckWritable();
    const std::size_t per_write = std::max<std::size_t>(1, kScanBytes / header_.record_length);
    std::uint32_t index = header_.record_count;
    for (std::size_t done = 0; done < records.size();) {
      const std::size_t chunk = std::min(per_write, records.size() - done);
      std::string bytes;
      bytes.reserve(chunk * header_.record_length + 1);
      for (std::size_t i = 0; i < chunk; ++i) bytes += Encode(*records[done + i]);
      if (done + chunk == records.size()) bytes += kEndOfFile;
      writer_.WriteNew(file_, RecordOffset(index), bytes);
      index += static_cast<std::uint32_t>(chunk);
      done += chunk;
    }
    for (std::uint32_t i = header_.record_count; i < index; ++i) live_.push_back(i);
    header_.record_count = index;
    writer_.TakeIn();
  }

  void Sync() override { writer_.Sync(); }
  void HoldAppendsUntilSync() override { writer_.HoldAppendsUntilSync(); }
  void WriteAllOrNothing(const std::function<void()>& writes) override {
    CheckWritable();
    writer_.AllOrNothing(writes);
  }

 private:
  // Read-only files still open for reading; their writes fail with Io.
  static RandomAccessFile OpenForWriteIfAllowed(const std::filesystem::path& path) {
    if (MayOpenForWriting(path)) return RandomAccessFile(path, RandomAccessFile::Mode::ReadWrite);
    return RandomAccessFile(path, RandomAccessFile::Mode::ReadOnly);
  }

  void ReadHeader() {
    const std::uint64_t size = file_.Size();
    const std::string first = file_.ReadAt(0, std::min<std::uint64_t>(size, kDbfHeaderSize));
    const std::uint16_t header_length = ParseHeaderLength(first, path_);
    header_bytes_ = file_.ReadAt(0, std::min<std::uint64_t>(size, header_length));
    header_ = ParseDbfHeader(header_bytes_, size, path_);
    code_page_ = DbfCodePage(header_, path_);
    count_on_disk_ = header_.record_count;
  }

  // After a group was rolled back: the count and the deletion marks as the file holds them.
  void Reload() {
    ReadHeader();
    live_.clear();
    ScanDeletionFlags();
    if (memo_) memo_->Forget();
  }

  // Without it memos read as blank and CheckWritable refuses every change.
  void OpenMemo() {
    const auto memo_path = FindMemoFile(path_);
    if (!memo_path) return;
    memo_.emplace(*memo_path, header_.dbase3_memo() ? MemoStyle::DBase3 : MemoStyle::DBase4,
                  MayOpenForWriting(*memo_path) ? RandomAccessFile::Mode::ReadWrite
                                                           : RandomAccessFile::Mode::ReadOnly);
    writer_.SetMemo(&memo_->file());
  }

  std::uint64_t RecordOffset(std::uint32_t index) const {
    return header_.header_length + static_cast<std::uint64_t>(index) * header_.record_length;
  }

  template <typename Visit>
  void ForEachRecordChunk(Visit&& visit) {
    writer_.Flush();
    const std::uint32_t per_chunk = std::max<std::uint32_t>(1, kScanBytes / header_.record_length);
    for (std::uint32_t first = 0; first < header_.record_count; first += per_chunk) {
      const std::uint32_t count = std::min(per_chunk, header_.record_count - first);
      visit(first, file_.ReadAt(RecordOffset(first), std::size_t{count} * header_.record_length));
    }
  }

  // Text GBK cannot read in a table that states no code page is in one
  // nobody named: it is shown, and never written over in another.
  bool AllTextReadsAsGbk() {
    bool all = std::all_of(header_.fields.begin(), header_.fields.end(),
                           [](const DbfField& field) { return ReadsAsGbk(field.raw_name); });
    ForEachRecordChunk([&](std::uint64_t, std::string_view chunk) {
      for (std::size_t at = 0; all && at < chunk.size(); at += header_.record_length) {
        for (const DbfField& field : header_.fields) {
          if (!CellReadsAsGbk(field, chunk.substr(at + static_cast<std::size_t>(field.offset),
                                                  static_cast<std::size_t>(field.length)))) {
            all = false;
          }
        }
      }
    });
    return all;
  }

  static bool ReadsAsGbk(std::string_view bytes) {
    try {
      CodePage::Gbk().Decode(bytes);
      return true;
    } catch (const text::TextError&) {
      return false;
    }
  }

  // A damaged memo pointer or block is left for reading to report.
  bool CellReadsAsGbk(const DbfField& field, std::string_view raw) const {
    if (field.type == 'C') return ReadsAsGbk(raw);
    if (field.type != 'M' || !memo_) return true;
    try {
      const auto block = DecodeMemoPointer(raw);
      return !block || ReadsAsGbk(memo_->Read(*block));
    } catch (const CellError&) {
      return true;
    } catch (const EngineError&) {
      return true;
    }
  }

  void RefuseIfCodePageUnknown() const {
    if (!code_page_unknown_) return;
    ErrorSubject subject;
    subject.table = path_.string();
    subject.reason = "没有标明代码页（语言驱动字节为0），其中的文字又不是GBK，代码页不明：表只能查看，不能修改";
    throw EngineError(EngineError::Kind::Unsupported, path_.string() + ": " + subject.reason, subject);
  }

  void ScanDeletionFlags() {
    ForEachRecordChunk([&](std::uint32_t first, std::string_view chunk) {
      for (std::size_t at = 0; at < chunk.size(); at += header_.record_length) {
        const std::uint32_t index = first + static_cast<std::uint32_t>(at / header_.record_length);
        if (chunk[at] == kLive) {
          live_.push_back(index);
        } else if (chunk[at] != kDeleted) {
          ErrorSubject subject;
          subject.table = path_.string();
          subject.reason = "第" + std::to_string(index + 1) + "条记录既没有有效标记也没有删除标记";
          throw EngineError(EngineError::Kind::FileFormat, path_.string() + ": " + subject.reason, subject);
        }
      }
    });
  }

  Record DecodeRecord(std::uint64_t index, std::string_view bytes) const {
    Record record;
    record.reserve(header_.fields.size());
    for (const DbfField& field : header_.fields) record.push_back(DecodeRecordCell(index, field, bytes));
    return record;
  }

  Value ReadMemo(std::string_view pointer) const {
    const auto block = DecodeMemoPointer(pointer);
    if (!block || !memo_) return Value::Null();
    try {
      return Value::Text(code_page_.Decode(memo_->Read(*block)));
    } catch (const text::TextError& e) {
      throw CellError(std::string("中的备注文字无法识别：") + e.what());
    }
  }

  // The fields of `record` that `previous` already holds as they are, or
  // that `changed` leaves out; a memo is compared where it is stored.
  std::vector<bool> UnchangedCells(std::uint32_t index, std::string_view previous, const Record& record,
                                   const std::vector<bool>* changed) const {
    std::vector<bool> kept(header_.fields.size(), false);
    if (record.size() != kept.size()) return kept;  // refused when encoded
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const DbfField& field = header_.fields[i];
      if (changed && i < changed->size() && !(*changed)[i]) {
        kept[i] = true;
      } else if (field.type != 'M') {
        try {
          kept[i] = DecodeRecordCell(index, field, previous) == record[i];
        } catch (const EngineError&) {
        }
      }
    }
    return kept;
  }

  Value DecodeRecordCell(std::uint64_t index, const DbfField& field, std::string_view record) const {
    const std::string_view raw = record.substr(static_cast<std::size_t>(field.offset),
                                               static_cast<std::size_t>(field.length));
    try {
      return field.type == 'M' ? ReadMemo(raw) : DecodeCell(field, raw, code_page_);
    } catch (const CellError& e) {
      RefuseDamagedRecord(path_, index, field.name, e.what());
    }
  }

  // `previous`: the bytes of the record this one replaces, whose memos
  // keep their place when unchanged, and whose cells `kept` marks stay.
  std::string Encode(const Record& record, std::string_view previous = {}, const std::vector<bool>& kept = {}) {
    return EncodeRecord(header_, record, code_page_, path_, [&](const DbfField& field, std::string_view bytes) {
      if (!previous.empty()) {
        const auto block = MemoPointerIn(previous, field);
        if (block && memo_->Holds(*block, bytes)) return *block;
      }
      if (!memo_->learnt()) LearnMemoSpace();
      return memo_->Store(bytes);
    }, previous, kept);
  }

  static std::optional<std::uint32_t> MemoPointerIn(std::string_view record, const DbfField& field) {
    return DecodeMemoPointer(record.substr(static_cast<std::size_t>(field.offset), static_cast<std::size_t>(field.length)));
  }

  // A record past the count is not read yet: its write is new bytes.
  void WriteRecordBytes(std::uint32_t index, std::string_view bytes) {
    if (index < count_on_disk_) {
      writer_.Overwrite(file_, RecordOffset(index), bytes);
    } else {
      writer_.WriteNew(file_, RecordOffset(index), bytes);
    }
  }

  // Every record's memos, deleted ones too, hold their blocks.
  void LearnMemoSpace() {
    std::vector<std::uint32_t> in_use;
    ForEachRecordChunk([&](std::uint64_t, std::string_view chunk) {
      for (std::size_t at = 0; at < chunk.size(); at += header_.record_length) {
        for (const DbfField& field : header_.fields) {
          if (field.type != 'M') continue;
          if (const auto block = MemoPointerIn(chunk.substr(at, header_.record_length), field)) in_use.push_back(*block);
        }
      }
    });
    memo_->LearnFreeSpace(in_use);
  }

  void ReleaseReplacedMemos(std::string_view previous, std::string_view now) {
    if (previous.empty()) return;
    for (const DbfField& field : header_.fields) {
      if (field.type != 'M') continue;
      const auto old_block = MemoPointerIn(previous, field);
      if (old_block && old_block != MemoPointerIn(now, field)) memo_->Release(*old_block);
    }
  }

  // The header's count takes in the records written past it.
  void TakeInAppends() {
    if (count_on_disk_ == header_.record_count) return;
    writer_.Publish(file_, 1, EncodeDateAndCount(header_.record_count));
    count_on_disk_ = header_.record_count;
  }

  void ForgetUntaken() {
    header_.record_count = count_on_disk_;
    while (!live_.empty() && live_.back() >= count_on_disk_) live_.pop_back();
  }

  std::uint32_t LiveIndex(std::size_t position) const {
    CheckRecordPosition(path_, position, live_.size());
    return live_[position];
  }

  std::filesystem::path path_;
  RandomAccessFile file_;
  TableWriter writer_{path_,
                      {[this] { TakeInAppends(); }, [this] { ForgetUntaken(); }, [this] { Reload(); },
                       [this] {
                         if (memo_) memo_->RecordsSynced();
                       }}};
  DbfHeader header_;
  std::string header_bytes_;  // as read, kept when the file is written again
  CodePage code_page_ = CodePage::Gbk();
  bool code_page_unknown_ = false;
  FieldDefs fields_;
  std::optional<DBaseMemoFile> memo_;
  std::uint32_t count_on_disk_ = 0;  // below header_.record_count while appends are not taken in
  std::vector<std::uint32_t> live_;  // file index of each live record, in order
};

}  // namespace

std::unique_ptr<TableFile> OpenDBaseTable(const std::filesystem::path& path) {
  return std::make_unique<DBaseTable>(path);
}

void CreateDBaseTable(const std::filesystem::path& path, const FieldDefs& fields,
                      const std::vector<Record>& records, const CodePage& code_page) {
  WriteDBaseTable(path, MakeDbfHeader(fields, path, code_page), records, code_page);
}

namespace {

void WriteDBaseTable(const std::filesystem::path& path, DbfHeader header, const std::vector<Record>& records,
                     const CodePage& code_page, const KeptLayout* kept) {
  header.record_count = static_cast<std::uint32_t>(records.size());
  const std::filesystem::path memo_path = MemoPathFor(path);
  const MemoStyle style = header.dbase3_memo() ? MemoStyle::DBase3 : MemoStyle::DBase4;
  DBaseMemoBuilder memo = kept && kept->memo_header ? DBaseMemoBuilder(style, *kept->memo_header)
                                                    : DBaseMemoBuilder(memo_path, style);

  std::string content = kept ? KeptDbfHeader(kept->header, header.record_count) : EncodeDbfHeader(header);
  content.reserve(content.size() + records.size() * header.record_length + 1);
  for (const Record& record : records) {
    content += EncodeRecord(header, record, code_page, path,
                            [&](const DbfField&, std::string_view bytes) { return memo.Add(bytes); });
  }
  content += kEndOfFile;

  if (header.has_memo()) {
    ReplaceTableFiles(path, {{memo_path, memo.Finish()}, {path, std::move(content)}});
  } else {
    WriteFileAtomically(path, content);
    std::error_code ignored;  // a stale memo file of an older table of this name
    if (FindMemoFile(path)) std::filesystem::remove(memo_path, ignored);
  }
}

}  // namespace

}  // namespace veltra::formats
