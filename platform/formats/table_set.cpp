/*
 * Builds the checks and refusals for the files of one table's set: the table plus every file in
 * its folder whose stem matches the table's, ignoring ASCII case. IsPlainFileName and
 * IsFileOfTableSet judge a name read from a leftover of an interrupted write. Each Refuse function
 * either returns or throws an EngineError that carries an ErrorSubject with the table's path and a
 * reason for the user, so nothing is touched. RefuseLinkedFiles walks the table's folder and hands
 * each file of the set to RefuseLinkedFile.
 */
#include "platform/formats/table_set.h"

#include <string>
#include <utility>

#include "platform/text/ascii.h"
#include "platform/types/error.h"

namespace veltra::formats {

namespace {

// Shared by every refusal of a damaged leftover: always Kind::FileFormat, with the table in both
// the subject and the message, and `name` appended so the offending file shows in the message.
[[noreturn]] void RefuseLeftover(const std::filesystem::path& table, std::string reason, std::string_view name) {
  ErrorSubject subject;
  subject.table = table.string();
  subject.reason = std::move(reason);
  throw EngineError(EngineError::Kind::FileFormat,
                    table.string() + ": a leftover of an interrupted write names a file it may not touch: " + std::string(name),
                    subject);
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  // The view is built with length 3 so that the NUL byte is among the separators searched for; a
  // plain literal would end at the NUL. Example: "..\\x" and "a/b" are refused, "memo.fpt" passes.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsFileOfTableSet(const std::filesystem::path& table, std::string_view name) {
  // Compares stems only, so the extension is free. Example: table "data/Orders.dbf" and name
  // "ORDERS.FPT" both give stem "Orders" ignoring case, so the name is accepted; "Orders.dbf.bak"
  // has stem "Orders.dbf" and is not.
  return IsPlainFileName(name) && text::EqualsIgnoreAsciiCase(std::filesystem::path(name).stem().string(), table.stem().string());
}

void RefuseForeignName(const std::filesystem::path& table, std::string_view leftover, std::string_view name) {
  RefuseLeftover(table, "中断的写入留下的" + std::string(leftover) + "记有本表以外的文件“" + std::string(name) + "”，已按损坏处理，未作恢复",
                 name);
}

void RefuseDamagedLeftover(const std::filesystem::path& table, const std::filesystem::path& leftover,
                           std::string_view why) {
  // The message names only the leftover's file name, while the reason carries its full path.
  RefuseLeftover(table, "中断的写入留下的文件“" + leftover.string() + "”" + std::string(why) + "，已按损坏处理，未作恢复",
                 leftover.filename().string());
}

void RefuseLeftoverInReadFolder(const std::filesystem::path& table, const std::filesystem::path& leftover) {
  ErrorSubject subject;
  subject.table = table.string();
  subject.reason = "所在的目录中有中断的写入留下的文件“" + leftover.string() +
                   "”。本程序只从这个目录读取，不在其中恢复或改动文件：请在写入该表的程序中再打开一次，或删去该文件后再试";
  // Kind::State rather than FileFormat: the leftover is not judged damaged, only left alone in a
  // folder that is only read.
  throw EngineError(EngineError::Kind::State, table.string() + " has an unfinished write beside it: " + leftover.string(), subject);
}

void RefuseWrittenElsewhere(const std::filesystem::path& table) {
  throw EngineError(EngineError::Kind::TableBusy, table.string() + " is being written by another running copy",
                    {table.string()});
}

void RefuseLinkedFile(const std::filesystem::path& table, const std::filesystem::path& file) {
  std::error_code error;
  // symlink_status does not follow the link. When the file is missing or its status cannot be
  // read, the result is not a symlink and the function returns without refusing.
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, error))) return;
  ErrorSubject subject;
  subject.table = table.string();
  subject.reason = "的文件“" + file.string() + "”是符号链接：来自别处的目录中，表的文件不经符号链接写入或替换";
  throw EngineError(EngineError::Kind::Unsupported, file.string() + " is a symbolic link in a folder from elsewhere", subject);
}

void RefuseLinkedFiles(const std::filesystem::path& table) {
  std::error_code error;
  // Uses "." when the table path has no folder part. An error opening or stepping the folder ends
  // the walk quietly, with no refusal.
  for (std::filesystem::directory_iterator it(table.has_parent_path() ? table.parent_path() : ".", error), end;
       !error && it != end; it.increment(error)) {
    // Only entries whose file name passes IsFileOfTableSet are checked; other files in the folder
    // may be links.
    if (IsFileOfTableSet(table, it->path().filename().string())) RefuseLinkedFile(table, it->path());
  }
}

void RefuseNameOutsideFolder(const std::filesystem::path& table, const std::filesystem::path& folder, std::string_view name) {
  RefuseLeftover(table, "目录" + folder.string() + "中断的成组替换留下的替换记录记有该目录以外的文件“" + std::string(name) +
                            "”，已按损坏处理，未作恢复",
                 name);
}

}  // namespace veltra::formats
