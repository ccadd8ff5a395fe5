/*
 * Makes one process the sole user of a working folder by holding an open-file-description lock on
 * a lock file there for the life of a FolderLock object. The same process-wide state that
 * LockWorkingFolder fills decides which folders count as the program's own. The destructor empties
 * that state again. LockedByAnotherProcess only tests another folder's lock file and never takes
 * the lock.
 */
#include "platform/formats/folder_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/formats/file_io.h"
#include "platform/types/error.h"

namespace veltra::formats {
namespace {

// Process-wide. It is empty while no lock is held, and WorkingFolder, OriginOfFolder and
// LockedByAnotherProcess all read it.
std::filesystem::path& LockedFolder() {
  static std::filesystem::path folder;
  return folder;
}

// The locked folder and its scratch subfolders.
std::vector<std::filesystem::path>& OwnFolders() {
  static std::vector<std::filesystem::path> folders;
  return folders;
}

// An open-file-description lock: like flock, held by this open of the file
// only, and it can be tested without being taken.
struct flock WholeFile(short type) {
  // l_start and l_len stay zero, which covers the whole file up to any end; OFD locks also require
  // l_pid to be zero, which the value-initialisation gives.
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  return range;
}

}  // namespace

FolderLock::FolderLock(std::filesystem::path folder, int fd) : folder_(std::move(folder)), fd_(fd) {}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
  // With the folder cleared, OriginOfFolder again treats every folder as the program's own.
  LockedFolder().clear();
  OwnFolders().clear();
}

std::unique_ptr<FolderLock> LockWorkingFolder(const std::filesystem::path& folder, const std::vector<std::string>& scratch) {
  const std::filesystem::path file = folder / kFolderLockName;
  short type = F_WRLCK;
  // O_NOFOLLOW keeps a symbolic link named like the lock file from being followed.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    type = F_RDLCK;  // read-only media: a copy that can write there still sees this one
    fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd >= 0) {
    struct flock range = WholeFile(type);
    // F_OFD_SETLK does not wait: a conflicting lock makes it fail at once.
    if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
      const int cause = errno;
      ::close(fd);
      // EAGAIN or EACCES means another holder has a conflicting lock; any other errno is reported
      // as an ordinary Io error.
      if (cause != EAGAIN && cause != EACCES) ThrowIo(file, "lock", cause);
      throw EngineError(EngineError::Kind::TableBusy,
                        EngineError::Words{"目录“" + std::filesystem::absolute(folder).lexically_normal().string() +
                                           "”已由另一个正在运行的本程序使用，请先退出那个程序再启动"},
                        {folder.string()});
    }
  }
  // Also reached when neither open succeeded (fd < 0); the folder then becomes the working folder
  // with no lock held.
  LockedFolder() = folder;
  OwnFolders() = {folder};
  for (const std::string& name : scratch) OwnFolders().push_back(folder / name);
  return std::unique_ptr<FolderLock>(new FolderLock(folder, fd));
}

const std::filesystem::path& WorkingFolder() { return LockedFolder(); }

FolderOrigin OriginOfFolder(const std::filesystem::path& folder) {
  if (LockedFolder().empty()) return FolderOrigin::Own;
  // By identity: the same folder under another spelling or through a link is the same.
  const FileIdentity asked = IdentityAt(folder.empty() ? "." : folder);
  // An empty identity means nothing exists at that path, and such a path is never counted as own.
  const bool own = asked != FileIdentity{} && std::any_of(OwnFolders().begin(), OwnFolders().end(),
                                                          [&](const auto& own_folder) { return IdentityAt(own_folder) == asked; });
  return own ? FolderOrigin::Own : FolderOrigin::Foreign;
}

FolderOrigin OriginOf(const std::filesystem::path& file) { return OriginOfFolder(file.parent_path()); }

bool LockedByAnotherProcess(const std::filesystem::path& folder) {
  const std::filesystem::path shown = folder.empty() ? "." : folder;
  // This process's own lock, seen through a fresh open, would conflict and read as held, so the
  // locked folder is answered first.
  if (!LockedFolder().empty() && IdentityAt(shown) == IdentityAt(LockedFolder())) return false;
  const int fd = ::open((shown / kFolderLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock range = WholeFile(F_WRLCK);
  // Testing for a write lock reports any read or write lock someone holds; when there is none, the
  // call sets l_type to F_UNLCK.
  const bool held = ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace veltra::formats
