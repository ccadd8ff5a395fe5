#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "platform/formats/paradox_table.h"
#include "platform/formats/paradox_table_internal.h"

namespace veltra::formats {
namespace paradox {
namespace {

// A new table's bytes with the layout of a header, made as they are
// written; the memo file's bytes collect as the records are encoded.
class ParadoxImage {
 public:
  // `stored`, when given, holds the records' bytes back to back, copied
  // instead of encoded; the memo file they point into is kept as it is.
  ParadoxImage(std::filesystem::path path, ParadoxHeader header, std::size_t count, const RecordSource& record,
               const std::string* stored = nullptr)
      : path_(std::move(path)),
        header_(std::move(header)),
        count_(count),
        record_(record),
        stored_(stored),
        codec_(header_.fields, header_.code_page, path_) {
    has_memo_file_ = !stored_ && std::any_of(header_.fields.begin(), header_.fields.end(),
                                             [](const paradox::ParadoxField& f) { return IsBlobType(f.def.type); });
    if (has_memo_file_) memo_image_ = paradox::NewMemoFileHeader();
    per_block_ = RecordsPerBlock(header_);
    block_count_ = (count + static_cast<std::size_t>(per_block_) - 1) / static_cast<std::size_t>(per_block_);
    if (block_count_ > kMaxBlockNumber) RefuseFull(path_);
    header_.record_count = static_cast<std::uint32_t>(count);
    header_.blocks_in_use = header_.file_blocks = header_.last_block = static_cast<int>(block_count_);
    header_.first_block = block_count_ == 0 ? 0 : 1;
    for (std::size_t position = 0; position < count; ++position) {
      header_.auto_increment = std::max(header_.auto_increment, codec_.MaxAutoIncrement(record(position)));
    }
  }
  ParadoxImage(const ParadoxImage&) = delete;
  ParadoxImage& operator=(const ParadoxImage&) = delete;

  bool has_memo_file() const { return has_memo_file_; }

  // Hands the table file's bytes to `write` in file order. The blocks are
  // encoded a run at a time into one buffer, each run written while the
  // next is encoded.
  void Produce(const std::function<void(std::string_view)>& write) {
    const auto block_size = static_cast<std::size_t>(header_.block_size);
    const RecordCodec::MemoSink memo_sink = [this]() -> paradox::MemoWriter& {
      if (!memos_) {
        memos_.emplace(memo_image_.size(), [this](std::uint64_t at, std::string_view bytes) {
          memo_image_.resize(std::max<std::size_t>(memo_image_.size(), at + bytes.size()), '\0');
          std::memcpy(memo_image_.data() + at, bytes.data(), bytes.size());
        });
      }
      return *memos_;
    };
    write(paradox::SerializeHeader(header_));
    constexpr std::size_t kBlocksPerRun = 64;
    std::string run;
    for (std::size_t first_block = 0; first_block < block_count_; first_block += kBlocksPerRun) {
      const std::size_t blocks = std::min(kBlocksPerRun, block_count_ - first_block);
      run.assign(blocks * block_size, '\0');
      for (std::size_t b = first_block; b < first_block + blocks; ++b) {
        const std::size_t first = b * static_cast<std::size_t>(per_block_);
        const std::size_t count = std::min(count_ - first, static_cast<std::size_t>(per_block_));
        char* block = run.data() + (b - first_block) * block_size;
        const int number = static_cast<int>(b + 1);
        StoreBlockHeader(block, b + 1 < block_count_ ? number + 1 : 0, number - 1, static_cast<int>(count),
                         header_.record_size);
        for (std::size_t i = 0; i < count; ++i) {
          char* at = block + kBlockHeaderSize + i * codec_.record_size();
          if (stored_) {
            std::memcpy(at, stored_->data() + (first + i) * codec_.record_size(), codec_.record_size());
          } else {
            codec_.EncodeInto(record_(first + i), memo_sink, at);
          }
        }
      }
      write(run);
    }
  }

  // The files a replacement puts in place: the memo file, complete only
  // once every record is encoded, the table, and the removal of the index
  // files an older table of that name left, which would no longer match.
  std::vector<NewTableFile> Files() {
    auto image = std::make_shared<std::string>();
    image->reserve(static_cast<std::size_t>(header_.header_size) + block_count_ * static_cast<std::size_t>(header_.block_size));
    Produce([&](std::string_view piece) { *image += piece; });
    std::vector<NewTableFile> files;
    if (has_memo_file_) {
      auto memo = std::make_shared<std::string>(std::move(memo_image_));
      const std::filesystem::path memo_path = MemoPathFor(path_);
      files.push_back({memo_path, [memo_path, memo] { return WriteTemporaryFor(memo_path, *memo); }});
    }
    files.push_back({path_, [path = path_, image] { return WriteTemporaryFor(path, *image); }});
    for (const std::filesystem::path& index : IndexCompanions(path_)) files.push_back({index, nullptr});
    return files;
  }

 private:
  std::filesystem::path path_;
  ParadoxHeader header_;
  std::size_t count_;
  const RecordSource& record_;
  const std::string* stored_;
  RecordCodec codec_;
  bool has_memo_file_ = false;
  std::string memo_image_;
  std::optional<paradox::MemoWriter> memos_;
  int per_block_ = 0;
  std::size_t block_count_ = 0;
};

}  // namespace

void WriteParadoxTable(const std::filesystem::path& path, ParadoxHeader header, std::size_t count,
                       const RecordSource& record, const std::string* stored) {
  ParadoxImage image(path, std::move(header), count, record, stored);
  if (image.has_memo_file() || FindCompanion(path, ".px")) {
    ReplaceTableFiles(path, image.Files());
    return;
  }
  WriteFileAtomically(path, [&](const std::function<void(std::string_view)>& write) { image.Produce(write); });
  RemoveIndexCompanions(path);
}

}  // namespace paradox

void CreateParadoxTable(const std::filesystem::path& path, const FieldDefs& fields,
                        const std::vector<Record>& records, int code_page) {
  paradox::WriteParadoxTable(path, paradox::NewHeader(fields, code_page), records.size(), paradox::Each(records));
}

std::vector<NewTableFile> NewParadoxTableFiles(const std::filesystem::path& path, const FieldDefs& fields,
                                               const std::vector<Record>& records, int code_page) {
  const RecordSource record = paradox::Each(records);
  return paradox::ParadoxImage(path, paradox::NewHeader(fields, code_page), records.size(), record).Files();
}

}  // namespace veltra::formats
