/*
 * Provides POSIX file access for the table formats. RandomAccessFile reads and writes at offsets
 * with pread and pwrite; when a journal is attached, writes go to the journal and reads get its
 * held bytes laid over the disk's. Whole files are replaced by filling a flushed temporary beside
 * the target, renaming it over the target and flushing the folder. MappedFile gives read-only
 * mapped access. An optional observer is told before each write, sync, folder sync and rename, and
 * may deny writing. I/O failures become EngineError Io naming the file the user knows.
 */
#include "platform/formats/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <random>
#include <utility>

#include "platform/formats/folder_lock.h"
#include "platform/formats/rollback_journal.h"
#include "platform/types/error.h"

namespace veltra::formats {
namespace {

// Null means no hooks are called; SetFileIoObserver swaps it and returns the previous one, so a
// caller can put that one back.
FileIoObserver* observer = nullptr;

// The file a user knows for `path`: a temporary, journal or intent stands
// for the table it was made for.
std::filesystem::path ShownFile(const std::filesystem::path& path) {
  // Example: ".people.dbf.tmp42" shows as "people.dbf": rfind finds ".tmp" at 11 and substr(1, 10)
  // gives the name, once IsTemporaryFor confirms only digits follow. ".people.dbf.rollback" (20
  // chars) gives substr(1, 20 - 1 - 9), which is also "people.dbf".
  const std::string name = path.filename().string();
  if (name.size() < 2 || name.front() != '.') return path;
  const std::size_t tmp = name.rfind(".tmp");
  // tmp > 1 keeps the target name non-empty, so a bare ".tmp42" stays as it is.
  if (tmp != std::string::npos && tmp > 1 && IsTemporaryFor(path, name.substr(1, tmp - 1))) {
    return path.parent_path() / name.substr(1, tmp - 1);
  }
  for (const std::string_view suffix : {".rollback", ".replace"}) {
    if (name.size() > suffix.size() + 1 && name.ends_with(suffix)) {
      return path.parent_path() / name.substr(1, name.size() - 1 - suffix.size());
    }
  }
  return path;
}

// Reads errno at the throw, so it must be called right after the failing call, before anything
// else can change errno.
[[noreturn]] void ThrowIo(const std::filesystem::path& path, std::string_view action) {
  formats::ThrowIo(path, action, errno);
}


void WriteAll(int fd, const std::filesystem::path& path, std::string_view bytes,
              std::uint64_t offset) {
  // The observer sees the whole range once, before any byte is written.
  if (observer) observer->BeforeWrite(path, offset, bytes.size());
  // pwrite may write fewer bytes than asked; the loop resumes after them, and an interrupted call
  // (EINTR) is simply retried.
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIo(path, "write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
}

void SyncData(int fd, const std::filesystem::path& path) {
  if (observer) observer->BeforeSync(path);
  if (::fdatasync(fd) != 0) ThrowIo(path, "flush");
}

// Links are refused when the caller asks, or for any path whose folder is of Foreign origin,
// whatever the caller asked.
bool RefusesLinks(const std::filesystem::path& path, Links links) {
  return links == Links::Refuse || OriginOf(path) == FolderOrigin::Foreign;
}

int OpenFlags(const std::filesystem::path& path, RandomAccessFile::Mode mode, Links links) {
  switch (mode) {
    // A pipe crafted in a file's place fails its reads instead of blocking the open.
    case RandomAccessFile::Mode::ReadOnly: return O_RDONLY | O_NONBLOCK;
    // O_NOFOLLOW is added only when links are refused, so a symbolic link at the last path
    // component then fails the open.
    case RandomAccessFile::Mode::ReadWrite: return O_RDWR | (RefusesLinks(path, links) ? O_NOFOLLOW : 0);
    case RandomAccessFile::Mode::CreateNew: break;
  }
  // CreateNew truncates an existing file and never follows a link at the name.
  return O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW;
}

using Fill = std::function<void(int fd, const std::filesystem::path& temp)>;

// A temporary file beside `target` filled through `fill` and flushed to disk.
std::filesystem::path FillTemporary(const std::filesystem::path& target, const Fill& fill) {
  // A random number names the temporary; O_EXCL makes an existing file of that name fail the
  // create instead of being reused.
  std::random_device random;
  const std::filesystem::path temp =
      target.parent_path() / ("." + target.filename().string() + ".tmp" + std::to_string(random()));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) ThrowIo(temp, "create");
  // On any failure the half-filled temporary is closed and removed before the error goes on.
  try {
    fill(fd, temp);
    SyncData(fd, temp);
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  ::close(fd);
  return temp;
}

// Renames a filled temporary over `target`, so the target is either the
// old file or the complete new one; the rename is the commit, so the
// folder is flushed after it.
void ReplaceFile(const std::filesystem::path& target, const Fill& fill) {
  // Refused before any temporary is written, so a read-only target costs no disk work.
  RefuseReplacingReadOnly(target);
  const std::filesystem::path temp = FillTemporary(target, fill);
  try {
    // If the rename fails the temporary is removed; the target keeps its old bytes.
    RenameFile(temp, target);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  SyncFolder(target.parent_path());
}

void CopyInto(int fd, const std::filesystem::path& temp, const RandomAccessFile& source) {
  // Copies in 1 MiB pieces, so memory stays bounded for large files; each piece goes to the same
  // offset it was read from.
  constexpr std::uint64_t kChunk = 1 << 20;
  const std::uint64_t size = source.Size();
  for (std::uint64_t at = 0; at < size; at += kChunk) {
    WriteAll(fd, temp, source.ReadAt(at, static_cast<std::size_t>(std::min(kChunk, size - at))), at);
  }
}

}  // namespace

FileIoObserver* SetFileIoObserver(FileIoObserver* replacement) {
  return std::exchange(observer, replacement);
}

RandomAccessFile::RandomAccessFile(const std::filesystem::path& path, Mode mode, Links links)
    : path_(path), writable_(mode != Mode::ReadOnly) {
  fd_ = ::open(path.c_str(), OpenFlags(path, mode, links) | O_CLOEXEC, 0644);
  // The error names the action the mode meant: "create" for CreateNew, otherwise "open".
  if (fd_ < 0) ThrowIo(path, mode == Mode::CreateNew ? "create" : "open");
}

RandomAccessFile::~RandomAccessFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::uint64_t RandomAccessFile::SizeOnDisk() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowIo(path_, "stat");
  return static_cast<std::uint64_t>(st.st_size);
}

std::uint64_t RandomAccessFile::Size() const {
  const std::uint64_t size = SizeOnDisk();
  // With a journal the size reaches the end of its held writes: 1000 bytes on disk and held writes
  // ending at 1200 give 1200.
  return journal_ ? std::max(size, journal_->HeldEnd(*this)) : size;
}

FileIdentity IdentityAt(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

FileIdentity RandomAccessFile::Identity() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowIo(path_, "stat");
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool RandomAccessFile::Removed() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowIo(path_, "stat");
  // A link count of zero means the name this file was opened under was removed or renamed over
  // while it stayed open.
  return st.st_nlink == 0;
}

std::string RandomAccessFile::ReadAt(std::uint64_t offset, std::size_t length) const {
  std::string buffer;
  ReadAt(offset, length, buffer);
  return buffer;
}

void RandomAccessFile::ReadAt(std::uint64_t offset, std::size_t length, std::string& buffer) const {
  buffer.resize(length);
  std::size_t on_disk = length;
  if (journal_) {
    // Writes the journal still holds lie over the disk's bytes and may
    // reach past its end.
    const std::uint64_t size = SizeOnDisk();
    // Example: disk 1000, held end 1200, read 200 at 900: 100 bytes come from disk and the other
    // 100 start zeroed for the overlay. Read 400 at 900: 1300 passes 1200, so all 400 are asked of
    // the disk and the read fails as truncated at 1000.
    on_disk = offset >= size ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset));
    if (offset + length > std::max(size, journal_->HeldEnd(*this))) on_disk = length;  // reported as truncated below
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(on_disk), buffer.end(), '\0');
  }
  std::size_t done = 0;
  while (done < on_disk) {
    const ssize_t n = ::pread(fd_, buffer.data() + done, length - done,
                              static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowIo(path_, "read");
    }
    // Zero bytes means the file ended before the range was filled.
    if (n == 0) {
      ErrorSubject subject;
      subject.table = path_.string();
      subject.reason = "文件不完整：在第" + std::to_string(offset + done) + "个字节处就结束了";
      throw EngineError(EngineError::Kind::FileFormat,
                        path_.string() + " is truncated: expected " + std::to_string(length) +
                            " bytes at offset " + std::to_string(offset), subject);
    }
    done += static_cast<std::size_t>(n);
  }
  // Applied last so the journal's bytes win over what the disk holds.
  if (journal_) journal_->Overlay(*this, offset, buffer);
}

MappedFile::MappedFile(const std::filesystem::path& path) : path_(path) {
  const RandomAccessFile file(path, RandomAccessFile::Mode::ReadOnly);
  size_ = static_cast<std::size_t>(file.Size());
  // An empty file is not mapped: data_ stays null and only At with length 0 at offset 0 succeeds.
  if (size_ == 0) return;
  void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file.fd_, 0);
  if (mapped == MAP_FAILED) ThrowIo(path_, "read");
  data_ = static_cast<const char*>(mapped);
  ::madvise(mapped, size_, MADV_WILLNEED);  // read ahead, without making it all resident
}

void MappedFile::ReleaseRead() const {
  // Drops the resident pages of the private read-only mapping; later reads through At fetch them
  // from the file again.
  if (data_ != nullptr) ::madvise(const_cast<char*>(data_), size_, MADV_DONTNEED);
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

std::string_view MappedFile::At(std::uint64_t offset, std::size_t length) const {
  // Written as two comparisons so offset + length cannot overflow.
  if (offset > size_ || length > size_ - offset) {
    throw EngineError(EngineError::Kind::FileFormat, path_.string() + " is truncated: expected " +
                                                         std::to_string(length) + " bytes at offset " +
                                                         std::to_string(offset));
  }
  return {data_ + offset, length};
}

void RandomAccessFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  if (!writable_) {
    errno = EBADF;  // what the write itself would meet; refused before anything is journaled
    ThrowIo(path_, "write");
  }
  // With a journal the bytes go to it, and the journal decides when they reach the file.
  if (journal_) {
    journal_->Write(*this, offset, bytes);
  } else {
    WriteThrough(offset, bytes);
  }
}

void RandomAccessFile::WriteThrough(std::uint64_t offset, std::string_view bytes) {
  // Marked before the write, so a write that fails halfway still counts as unsynced.
  unsynced_ = true;
  WriteAll(fd_, path_, bytes, offset);
}

void RandomAccessFile::Sync() {
  SyncData(fd_, path_);
  unsynced_ = false;
}

void RandomAccessFile::Truncate(std::uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) ThrowIo(path_, "truncate");
}

bool MayOpenForWriting(const std::filesystem::path& path) {
  std::error_code error;
  if (::access(path.c_str(), W_OK) != 0) return false;
  // The symlink check applies only where links are refused for this path; elsewhere write
  // permission alone decides.
  return !RefusesLinks(path, Links::FollowInOwnFolder) || !std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  RandomAccessFile file(path, RandomAccessFile::Mode::ReadOnly);
  return file.ReadAt(0, static_cast<std::size_t>(file.Size()));
}

std::filesystem::path WriteTemporaryFor(const std::filesystem::path& target, std::string_view bytes) {
  // The returned temporary is already flushed; the caller renames it into place or removes it.
  return FillTemporary(target, [&](int fd, const std::filesystem::path& temp) { WriteAll(fd, temp, bytes, 0); });
}

std::filesystem::path CopyTemporaryFor(const RandomAccessFile& source, const std::filesystem::path& target) {
  return FillTemporary(target, [&](int fd, const std::filesystem::path& temp) { CopyInto(fd, temp, source); });
}

void SyncFolder(const std::filesystem::path& folder) {
  // An empty folder, as in the parent of a bare file name, means the current directory.
  const std::filesystem::path shown = folder.empty() ? "." : folder;
  if (observer) observer->BeforeSyncFolder(shown);
  const int fd = ::open(shown.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the changes are made; only their flush to disk is left to the system
  const int synced = ::fsync(fd);
  // errno is saved before close, which may change it.
  const int cause = errno;
  ::close(fd);
  // A file system that cannot flush a folder (EINVAL) keeps its entries as it can.
  if (synced != 0 && cause != EINVAL) formats::ThrowIo(shown, "flush", cause);
}

void RefuseReplacingReadOnly(const std::filesystem::path& target) {
  // A missing target (ENOENT) is not denied, since the rename will create it; a denial always
  // reports EACCES, whatever access set.
  const bool denied = (observer && observer->DeniesWriting(target)) ||
                      (::access(target.c_str(), W_OK) != 0 && errno != ENOENT);
  if (denied) {
    ErrorSubject subject;
    subject.table = target.string();
    subject.os_error = EACCES;
    throw EngineError(EngineError::Kind::Io, "文件" + target.string() + "是只读的，不能覆盖", subject);
  }
}

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // The error names the destination, the file being replaced.
  if (observer) observer->BeforeRename(from, to);
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowIo(to, "replace");
}

bool IsTemporaryFor(const std::filesystem::path& file, std::string_view target_name) {
  const std::string name = file.filename().string();
  const std::string prefix = "." + std::string(target_name) + ".tmp";
  // Example: ".people.dbf.tmp42" for "people.dbf" matches the prefix ".people.dbf.tmp" and then
  // only digits, so it is a temporary; the bare prefix with no digits is not.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  ReplaceFile(target, [&](int fd, const std::filesystem::path& temp) { WriteAll(fd, temp, bytes, 0); });
}

void WriteFileAtomically(const std::filesystem::path& target, const BytePieces& produce) {
  ReplaceFile(target, [&](int fd, const std::filesystem::path& temp) {
    // Each piece produce hands over is written right after the previous one; offset keeps the
    // running length.
    std::uint64_t offset = 0;
    produce([&](std::string_view piece) {
      WriteAll(fd, temp, piece, offset);
      // Starts the write-back now; the flush before the rename waits for it.
      ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(piece.size()), SYNC_FILE_RANGE_WRITE);
      offset += piece.size();
    });
  });
}

void ThrowIo(const std::filesystem::path& path, std::string_view action, int cause) {
  ErrorSubject subject;
  // Something in the way is named as it is, so that the user can find it.
  const bool obstacle = cause == EISDIR || cause == ENOTEMPTY || cause == EEXIST || cause == ENOTDIR;
  // Other causes name the table a temporary, journal or intent file was made for, while the
  // message keeps the real path and the system's error text.
  subject.table = (obstacle ? path : ShownFile(path)).string();
  subject.os_error = cause;
  throw EngineError(EngineError::Kind::Io,
                    "cannot " + std::string(action) + " " + path.string() + ": " + std::strerror(cause), subject);
}

}  // namespace veltra::formats
