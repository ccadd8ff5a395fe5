#pragma once
// One copy of the program works on a folder at a time: it holds a lock
// file there (flock) for the whole run. Another copy's open of a table in
// that folder must not take its live journal for one a killed writer left.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/formats/table_set.h"

namespace veltra::formats {

// The lock on a working folder, held until the object goes.
class FolderLock {
 public:
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  friend std::unique_ptr<FolderLock> LockWorkingFolder(const std::filesystem::path& folder,
                                                       const std::vector<std::string>& scratch);
  FolderLock(std::filesystem::path folder, int fd);
  std::filesystem::path folder_;
  int fd_ = -1;
};

// Takes the lock on `folder` and makes it, with its `scratch` subfolders
// (written by the program alone), the program's own folders for this run.
// Another process holding it is refused in words naming the folder. A
// folder where no lock file can be made or opened (read-only media) is
// worked on without one.
std::unique_ptr<FolderLock> LockWorkingFolder(const std::filesystem::path& folder,
                                              const std::vector<std::string>& scratch = {});

// The folder this process locked as its working folder; empty for none.
const std::filesystem::path& WorkingFolder();

// Where the program works, as its own: the locked working folder and its
// scratch subfolders; every folder when none is locked (tools, tests).
// Any other folder (a source the user picks, bak\, a target) is Foreign.
FolderOrigin OriginOfFolder(const std::filesystem::path& folder);
// The same for the folder of `file`.
FolderOrigin OriginOf(const std::filesystem::path& file);

// Whether another process holds the lock on `folder` now.
bool LockedByAnotherProcess(const std::filesystem::path& folder);

// The name of the lock file in a locked folder.
inline constexpr const char* kFolderLockName = ".lock";

}  // namespace veltra::formats
