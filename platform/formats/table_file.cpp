/*
 * Gives TableFile default forms of its batch, scan and range methods, built on the few each format
 * supplies (ReadAll, Append, Overwrite, Rewrite). It also opens or creates a table of the kind its
 * extension selects, after first repairing or refusing what a killed writer left beside it.
 */
#include "platform/formats/table_file.h"

#include <iterator>
#include <string>

#include "platform/formats/dbase_table.h"
#include "platform/formats/folder_lock.h"
#include "platform/formats/paradox_table.h"
#include "platform/formats/table_recovery.h"
#include "platform/formats/text_table.h"
#include "platform/text/ascii.h"
#include "platform/types/error.h"

namespace veltra::formats {
// Each record goes through its own Append, so there is one write per record.
void TableFile::AppendMany(const std::vector<const Record*>& records) {
  for (const Record* record : records) Append(*record);
}

// The changed flags are not consulted; the whole record is overwritten.
void TableFile::OverwriteFields(std::size_t position, const Record& record, const std::vector<bool>&) {
  Overwrite(position, record);
}

// All records are read first and then handed over on this one thread, in file order.
void TableFile::ReadEach(const std::function<void(std::size_t, Record&&)>& take) {
  std::vector<Record> records = ReadAll();
  for (std::size_t position = 0; position < records.size(); ++position) take(position, std::move(records[position]));
}

// Here the records are decoded by ReadAll and encoded again by Rewrite.
void TableFile::Pack() { Rewrite(ReadAll()); }

// Each record is copied as it is given, since the source keeps it good only until the next call.
void TableFile::RewriteWith(std::size_t count, const RecordSource& record) {
  std::vector<Record> records;
  records.reserve(count);
  for (std::size_t position = 0; position < count; ++position) records.push_back(record(position));
  Rewrite(records);
}

// Every field of every record is decoded; the tested and used flags are not consulted.
void TableFile::ScanRecords(const RecordScan& scan) {
  for (const Record& record : ReadAll()) {
    if (scan.test(record)) scan.visit(record);
  }
}

std::vector<Record> TableFile::ReadRange(std::size_t first, std::size_t count) {
  std::vector<Record> all = ReadAll();
  // With first 3, count 2 and 4 records, the message reads "records 4 to 5 of ... which holds 4".
  if (first + count > all.size()) {
    throw EngineError(EngineError::Kind::InvalidValue, "cannot read records " + std::to_string(first + 1) + " to " +
                                                           std::to_string(first + count) + " of " + path().string() +
                                                           ", which holds " + std::to_string(all.size()));
  }
  return {std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(first)),
          std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(first + count))};
}

TableKind KindForPath(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  if (text::EqualsIgnoreAsciiCase(extension, ".dbf")) return TableKind::DBase;
  if (text::EqualsIgnoreAsciiCase(extension, ".txt")) return TableKind::Text;
  return TableKind::Paradox;
}

std::unique_ptr<TableFile> OpenTableFile(const std::filesystem::path& path, FolderOrigin origin) {
  // Either the caller or the table's place can mark the folder foreign; then leftovers are only
  // checked, and nothing is written.
  if (origin == FolderOrigin::Foreign || OriginOf(path) == FolderOrigin::Foreign) {
    RefuseUnfinishedWrites(path);
  } else {
    RecoverTableFiles(path);
  }
  switch (KindForPath(path)) {
    case TableKind::DBase: return OpenDBaseTable(path);
    case TableKind::Text: return OpenTextTable(path);
    case TableKind::Paradox: break;
  }
  return OpenParadoxTable(path);
}

void CreateTableFile(const std::filesystem::path& path, TableKind kind, const FieldDefs& fields,
                     const std::vector<Record>& records, const CodePage& code_page) {
  // The table's own leftovers are settled first, then those of the rest of the folder.
  RecoverTableFiles(path);
  SettleFolderLeftovers(path.parent_path());
  try {
    switch (kind) {
      case TableKind::DBase: return CreateDBaseTable(path, fields, records, code_page);
      case TableKind::Text: return CreateTextTable(path, fields, records);
      case TableKind::Paradox: break;
    }
    CreateParadoxTable(path, fields, records, code_page.number());
  } catch (const EngineError& refusal) {
    // A field list is checked before the file is named.
    if (!refusal.subject().table.empty() || refusal.worded()) throw;
    // The error is reworded with the path only when it names no table and has not already been
    // worded.
    ErrorSubject subject = refusal.subject();
    subject.table = path.string();
    throw EngineError(refusal.kind(), path.string() + ": " + refusal.what(), subject);
  }
}

}  // namespace veltra::formats
