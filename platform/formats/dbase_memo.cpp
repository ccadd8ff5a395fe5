/*
 * Reads and writes the file that holds a dBase table's memo text, in two layouts: a dBase III memo
 * ends with two 0x1A bytes, and a dBase IV memo starts with an eight-byte head giving its length.
 * Memos occupy whole blocks, and the file's first four bytes hold the next free block.
 * DBaseMemoFile edits an existing file: Append writes at the end, and after LearnFreeSpace it
 * counts the users of each memo, so Store can reuse gaps, Release queues unused memos and
 * RecordsSynced frees them. DBaseMemoBuilder assembles a new file in memory.
 */
#include "platform/formats/dbase_memo.h"

#include <algorithm>

#include "platform/text/ascii.h"
#include "platform/types/error.h"

namespace veltra::formats {
namespace {

// Block size for a new file, and for a dBase IV file whose header states 0.
constexpr std::uint32_t kDefaultBlockSize = 512;
// Opens each dBase IV memo; Read refuses a block that does not start with it.
constexpr std::string_view kDBase4Head("\xFF\xFF\x08\x00", 4);
constexpr char kDBase3End = 0x1A;
constexpr char kDBase4End = 0x1F;

// Little-endian, assembled from the highest byte down.
std::uint32_t Read32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::string Encode32(std::uint32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}

[[noreturn]] void Garbled(const std::filesystem::path& file, const std::string& what) {
  ErrorSubject subject;
  subject.table = file.string();
  subject.reason = "备注文件" + what;
  throw EngineError(EngineError::Kind::FileFormat, file.string() + ": " + subject.reason, subject);
}

// One memo as it is stored, padded to whole blocks.
std::string EncodeMemo(MemoStyle style, std::uint32_t block_size, std::string_view bytes) {
  // dBase III stores the bytes and two end marks; dBase IV stores the head, the length (bytes plus
  // 8), the bytes and one end mark. 600 dBase IV bytes make 609, padded to 1024 with 512-byte
  // blocks.
  std::string out;
  if (style == MemoStyle::DBase3) {
    out.append(bytes);
    out.append(2, kDBase3End);
  } else {
    out.append(kDBase4Head);
    out.append(Encode32(static_cast<std::uint32_t>(bytes.size() + 8)));
    out.append(bytes);
    out += kDBase4End;
  }
  out.resize((out.size() + block_size - 1) / block_size * block_size, '\0');
  return out;
}

// Rounds up: 513 bytes in 512-byte blocks need 2.
std::uint32_t BlockCount(std::uint64_t bytes, std::uint32_t block_size) {
  return static_cast<std::uint32_t>((bytes + block_size - 1) / block_size);
}

}  // namespace

DBaseMemoFile::DBaseMemoFile(const std::filesystem::path& path, MemoStyle style,
                             RandomAccessFile::Mode mode)
    : file_(path, mode), style_(style) {
  // Any file under 24 bytes is refused, even a dBase III one, whose header is not read here.
  if (file_.Size() < 24) Garbled(path, "比它的表头还短");
  if (style_ == MemoStyle::DBase4) {
    const std::string header = file_.ReadAt(0, 24);
    // Bytes 20-21 hold the block size, little-endian, as the builder writes it.
    const std::uint32_t size = static_cast<unsigned char>(header[20]) |
                               static_cast<unsigned char>(header[21]) << 8;
    block_size_ = size == 0 ? kDefaultBlockSize : size;
  }
}

std::string DBaseMemoFile::Read(std::uint32_t block) const {
  const std::uint64_t size = file_.Size();
  const std::uint64_t offset = static_cast<std::uint64_t>(block) * block_size_;
  const std::string at_block = "第" + std::to_string(block) + "块的备注";
  // dBase IV: the head gives the length, and exactly that many bytes after the head are returned
  // once they are checked to lie within the file.
  if (style_ == MemoStyle::DBase4) {
    if (offset + 8 > size) Garbled(file_.path(), at_block + "超出了文件末尾");
    const std::string head = file_.ReadAt(offset, 8);
    if (std::string_view(head).substr(0, 4) != kDBase4Head) {
      Garbled(file_.path(), "第" + std::to_string(block) + "块不是一条备注的开头");
    }
    // The length counts the 8 bytes of the memo's head.
    const std::uint32_t length = Read32(head, 4);
    if (length < 8) {
      Garbled(file_.path(), at_block + "记下的长度是" + std::to_string(length) + "字节，不到备注头本身的8字节");
    }
    if (offset + length > size) {
      Garbled(file_.path(), at_block + "记下的长度是" + std::to_string(length) + "字节，超出了文件末尾（文件只有" +
                                std::to_string(size) + "字节）");
    }
    return file_.ReadAt(offset + 8, length - 8);
  }
  // dBase III: reads block by block up to the first 0x1A. A memo that is never closed returns
  // everything up to the end of the file.
  if (offset >= size) Garbled(file_.path(), at_block + "超出了文件末尾");
  std::string memo;
  for (std::uint64_t at = offset; at < size; at += block_size_) {
    const std::string chunk = file_.ReadAt(at, static_cast<std::size_t>(std::min<std::uint64_t>(block_size_, size - at)));
    const auto end = chunk.find(kDBase3End);
    if (end != std::string::npos) return memo + chunk.substr(0, end);
    memo += chunk;
  }
  return memo;
}

std::uint32_t DBaseMemoFile::Append(std::string_view bytes) {
  const std::string header = file_.ReadAt(0, 4);
  // Never below the blocks the file already holds, whatever its header says.
  const std::uint32_t first = std::max(Read32(header, 0), BlockCount(file_.Size(), block_size_));
  const std::string stored = EncodeMemo(style_, block_size_, bytes);
  file_.WriteAt(static_cast<std::uint64_t>(first) * block_size_, stored);
  // The header is rewritten after the memo, pointing just past it.
  file_.WriteAt(0, Encode32(first + BlockCount(stored.size(), block_size_)));
  return first;
}

// An unreadable block counts as not holding the bytes instead of throwing.
bool DBaseMemoFile::Holds(std::uint32_t block, std::string_view bytes) const {
  try {
    return Read(block) == bytes;
  } catch (const EngineError&) {
    return false;
  }
}

// The memo is read and re-encoded to find its size, because a dBase III memo states no length.
std::uint32_t DBaseMemoFile::BlocksOf(std::uint32_t block) const {
  return BlockCount(EncodeMemo(style_, block_size_, Read(block)).size(), block_size_);
}

// `in_use` lists the first block of each memo in use, and repeats are allowed. An unreadable memo
// clears the counts and frees nothing. Gaps from block 1 to the end become free: memos at 1 (2
// blocks) and 5 (1 block) in an 8-block file free 3-4 and 6-7.
void DBaseMemoFile::LearnFreeSpace(const std::vector<std::uint32_t>& in_use) {
  learnt_ = true;
  std::map<std::uint32_t, std::uint32_t> taken;  // first block, count
  try {
    for (const std::uint32_t block : in_use) {
      if (users_[block]++ == 0) taken[block] = BlocksOf(block);
    }
  } catch (const EngineError&) {
    users_.clear();
    return;
  }
  const std::uint32_t end = std::max(Read32(file_.ReadAt(0, 4), 0), BlockCount(file_.Size(), block_size_));
  std::uint32_t next = 1;
  for (const auto& [first, count] : taken) {
    if (first > next) Free(next, first - next);
    next = std::max(next, first + count);
  }
  if (end > next) Free(next, end - next);
}

// A run already starting at `first` is replaced; neighbouring runs are not merged.
void DBaseMemoFile::Free(std::uint32_t first, std::uint32_t count) { free_[first] = count; }

// Takes the first free run, in block order, that is large enough, and returns the rest of the run
// to the free list. With no such run, the memo is appended.
std::uint32_t DBaseMemoFile::Store(std::string_view bytes) {
  const std::string stored = EncodeMemo(style_, block_size_, bytes);
  const std::uint32_t count = BlockCount(stored.size(), block_size_);
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->second < count) continue;
    const auto [first, room] = *it;
    free_.erase(it);
    if (room > count) Free(first + count, room - count);
    file_.WriteAt(static_cast<std::uint64_t>(first) * block_size_, stored);
    ++users_[first];
    return first;
  }
  const std::uint32_t first = Append(bytes);
  // Before LearnFreeSpace no counts are kept.
  if (learnt_) ++users_[first];
  return first;
}

// Blocks without a count are ignored. The last release only queues the block; RecordsSynced frees
// it.
void DBaseMemoFile::Release(std::uint32_t block) {
  const auto it = users_.find(block);
  if (it == users_.end() || --it->second > 0) return;
  users_.erase(it);
  released_.push_back(block);
}

void DBaseMemoFile::RecordsSynced() {
  // BlocksOf reads each memo again, so released blocks must still hold their memos here.
  for (const std::uint32_t block : released_) Free(block, BlocksOf(block));
  released_.clear();
}

// Afterwards Store only appends until LearnFreeSpace runs again.
void DBaseMemoFile::Forget() {
  learnt_ = false;
  users_.clear();
  free_.clear();
  released_.clear();
}

std::string DBaseMemoFile::HeaderBlock() const {
  // Padded with zeros to a full block when the file is shorter.
  std::string block = file_.ReadAt(0, static_cast<std::size_t>(std::min<std::uint64_t>(block_size_, file_.Size())));
  block.resize(block_size_, '\0');
  return block;
}

DBaseMemoBuilder::DBaseMemoBuilder(MemoStyle style, std::string header_block)
    : style_(style), block_size_(static_cast<std::uint32_t>(header_block.size())), content_(std::move(header_block)) {}

DBaseMemoBuilder::DBaseMemoBuilder(const std::filesystem::path& dbt_path, MemoStyle style)
    : style_(style), block_size_(kDefaultBlockSize), content_(kDefaultBlockSize, '\0') {
  if (style_ == MemoStyle::DBase3) return;  // a header of the next free block only
  // dBase IV: up to eight characters of the file's stem, upper-cased, from byte 8, stopping at the
  // first non-ASCII byte; the block size goes at bytes 20-21.
  const std::string stem = dbt_path.stem().string();
  for (std::size_t i = 0; i < stem.size() && i < 8; ++i) {
    if (static_cast<unsigned char>(stem[i]) >= 0x80) break;  // ASCII names only
    content_[8 + i] = text::AsciiUpper(stem[i]);
  }
  content_[20] = static_cast<char>(kDefaultBlockSize & 0xFF);
  content_[21] = static_cast<char>(kDefaultBlockSize >> 8);
}

std::uint32_t DBaseMemoBuilder::Add(std::string_view bytes) {
  // The content is always whole blocks, so a new memo starts just past it; after a 512-byte header
  // the first memo gets block 1.
  const std::uint32_t block = BlockCount(content_.size(), block_size_);
  content_ += EncodeMemo(style_, block_size_, bytes);
  return block;
}

std::string DBaseMemoBuilder::Finish() {
  // The next free block is the total block count, e.g. 3 after a header and two one-block memos.
  content_.replace(0, 4, Encode32(BlockCount(content_.size(), block_size_)));
  return std::move(content_);
}

std::optional<std::filesystem::path> FindMemoFile(const std::filesystem::path& dbf_path) {
  // Tries the same stem with ".dbt" first, then any file in the folder whose stem and extension
  // match, ignoring ASCII case. Filesystem errors end the search instead of throwing.
  std::filesystem::path exact = dbf_path;
  exact.replace_extension(".dbt");
  std::error_code error;
  if (std::filesystem::is_regular_file(exact, error)) return exact;
  const std::filesystem::path folder = dbf_path.has_parent_path() ? dbf_path.parent_path() : ".";
  const std::string stem = dbf_path.stem().string();
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::filesystem::path& p = entry.path();
    if (text::EqualsIgnoreAsciiCase(p.stem().string(), stem) &&
        text::EqualsIgnoreAsciiCase(p.extension().string(), ".dbt") && entry.is_regular_file(error)) {
      return p;
    }
  }
  return std::nullopt;
}

std::filesystem::path MemoPathFor(const std::filesystem::path& dbf_path) {
  // An existing memo file wins; otherwise ".DBT" is used when the table's extension has letters
  // and all are upper-case, as in ".DBF", and ".dbt" in every other case.
  if (auto existing = FindMemoFile(dbf_path)) return *existing;
  const std::string extension = dbf_path.extension().string();
  const bool upper = !extension.empty() && extension == text::ToAsciiUpper(extension) &&
                     extension != text::ToAsciiLower(extension);
  std::filesystem::path p = dbf_path;
  p.replace_extension(upper ? ".DBT" : ".dbt");
  return p;
}

}  // namespace veltra::formats
