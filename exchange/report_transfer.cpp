/*
 * Describes each report kind as a set of tables, their export titles and the index and validity
 * files that travel with them. ReportTransfer moves the tables of the items the user ticked in one
 * of four modes. Backup and restore copy files between the working folder and bak\, both under
 * SendBaseDir, by gathering them into one TableSetReplacement that PutInPlace commits once. Export
 * writes each table to a file chosen in a save dialog, and submission writes it to a given name.
 * SubmitTables builds Paradox files for a whole list into one set. Failures are rethrown as
 * EngineErrors that name the table or target file.
 */
#include "exchange/report_transfer.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <set>

#include "dbtool/save_data_set_as_table.h"
#include "exchange/recovered_copy.h"
#include "mainunit/on_exit.h"
#include "platform/formats/file_io.h"
#include "platform/formats/paradox_table.h"
#include "platform/formats/table_file.h"
#include "platform/formats/table_recovery.h"
#include "platform/text/ascii.h"
#include "platform/types/error.h"
#include "platform/ui/error_text.h"

namespace veltra::exchange {

namespace {

namespace fs = std::filesystem;

// The index and validity files of each table, in the order given.
std::vector<std::string> Companions(std::initializer_list<const char*> stems,
                                    std::initializer_list<const char*> extensions = {".px", ".val", ".xg0", ".yg0"}) {
  // Stems form the outer loop. For example, {"a","b"} with the four defaults give a.px, a.val,
  // a.xg0, a.yg0, then b.px and so on.
  std::vector<std::string> files;
  for (const char* stem : stems) {
    for (const char* extension : extensions) files.push_back(std::string(stem) + extension);
  }
  return files;
}

// kfq_1 carries three index pairs and kfq_2 and kfq_5 the default four. Items 0 and 2 both use
// this, so they name the same tables.
ReportItem EnterpriseItem(const char* caption) {
  return {caption,
          {"kfq_1.db", "kfq_2.db", "kfq_5.db"},
          {"保存高新区企业（区外企业）企业情况库  文件名：kfq_1.dbf", "保存高新区企业（区外企业）产品情况库  文件名：kfq_2.dbf",
           "保存高新区企业（区外企业）项目情况库  文件名：kfq_5.dbf"},
          [] {
            std::vector<std::string> files =
                Companions({"kfq_1"}, {".px", ".val", ".xg0", ".yg0", ".xg1", ".yg1", ".xg2", ".yg2"});
            for (const std::string& file : Companions({"kfq_2", "kfq_5"})) files.push_back(file);
            return files;
          }()};
}

// Lowercased, so "KFQ_1.DB" and "kfq_1.db" both give "kfq_1".
std::string StemOf(const std::string& file) { return text::ToAsciiLower(fs::path(file).stem().string()); }

bool IsTable(const std::string& file) { return text::EqualsIgnoreAsciiCase(fs::path(file).extension().string(), ".db"); }

// The dialog's default extension, for a name typed without one.
std::string WithDefaultExtension(std::string file_name) {
  // "out" becomes "out.db", while "out.txt" is kept as typed.
  if (!fs::path(file_name).has_extension()) file_name += ".db";
  return file_name;
}

// The system creates no folders.
void RefuseMissingFolder(const fs::path& target) {
  // The error_code overload makes a folder that cannot be examined count as missing instead of
  // throwing.
  std::error_code error;
  if (!fs::is_directory(target.parent_path(), error)) {
    throw EngineError(EngineError::Kind::Io, EngineError::Words{"目录" + target.parent_path().string() + "不存在，无法写入" +
                                                 target.filename().string()});
  }
}

// A name typed for an export or made for a submission must name a file.
void RefuseUnusableTargetName(const std::string& file, const std::string& name) {
  // The checks run in order and only the first failing reason is reported. "d:\x\" ends with a
  // separator, so its last part is empty. A last part of only dots, such as "..", is refused too.
  const auto separator = name.find_last_of("/\\");
  const std::string last = separator == std::string::npos ? name : name.substr(separator + 1);
  std::string reason;
  if (name.empty()) {
    reason = "没有给出文件名";
  } else if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
    reason = "文件名含有控制字符";
  } else if (last.empty()) {
    reason = "“" + name + "”以目录分隔符结尾，不是文件名";
  } else if (last.find_first_not_of('.') == std::string::npos) {
    reason = "“" + name + "”不是可用的文件名";
  }
  if (!reason.empty()) throw EngineError(EngineError::Kind::InvalidValue, EngineError::Words{"数据表" + file + "未能转存：" + reason});
}

// The index and validity files that backup and restore carry with `table`.
std::vector<std::string> CompanionsOf(const std::string& table) {
  // Scans every item and matches stems without regard to case. A companion named by two items, as
  // kfq_1's are in items 0 and 2, is listed once.
  std::vector<std::string> companions;
  for (const ReportItem& item : ReportItems()) {
    for (const std::string& companion : item.companions) {
      if (StemOf(companion) == StemOf(table) &&
          std::find(companions.begin(), companions.end(), companion) == companions.end()) {
        companions.push_back(companion);
      }
    }
  }
  return companions;
}

// The subject of the failure is kept, so the caller still sees which table and field were
// involved.
EngineError CannotWrite(const fs::path& target, const EngineError& failure) {
  return EngineError(EngineError::Kind::Io, EngineError::Words{"无法写入文件" + target.string() + "：" + ui::UserText(failure)},
                     failure.subject());
}

// Opens `path`, which exists, for copying into `sources`; one that cannot
// be read is an error naming it, never a silent skip.
formats::RandomAccessFile& OpenForCopy(const fs::path& path, std::deque<formats::RandomAccessFile>& sources) {
  // A deque is used because emplace_back keeps references to earlier elements valid, and the copy
  // lambdas in CopyFile hold such references.
  const auto unreadable = [&path](const std::string& why) {
    return EngineError(EngineError::Kind::Io, EngineError::Words{"无法读取文件" + path.string() + "：" + why});
  };
  std::error_code error;
  if (!fs::is_regular_file(path, error)) throw unreadable("它不是普通文件");
  try {
    return sources.emplace_back(path, formats::RandomAccessFile::Mode::ReadOnly);
  } catch (const EngineError&) {
    throw unreadable("文件无法打开");
  }
}

// Opens the table as from a foreign folder only to prove it can be opened. A failure keeps its
// kind, and its words say that no table was restored.
void RefuseUnopenableBackup(const fs::path& table) {
  try {
    formats::OpenTableFile(table, formats::FolderOrigin::Foreign);
  } catch (const EngineError& failure) {
    throw EngineError(failure.kind(),
                      EngineError::Words{"备份中的数据表" + table.string() + "不能打开，未恢复任何数据表：" + ui::UserText(failure)},
                      failure.subject());
  }
}

// A Paradox table written here has no validity checks: a .val left beside
// its name by an earlier table would claim it does. Its index files go
// with the write itself.
std::vector<fs::path> StaleValidityFiles(const fs::path& table) {
  // Returns nothing for a non-.db name. It matches stem and extension without regard to case. If
  // the folder cannot be listed, the error code ends the loop with an empty list.
  std::vector<fs::path> files;
  if (!text::EqualsIgnoreAsciiCase(table.extension().string(), ".db")) return files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(table.parent_path(), error)) {
    const fs::path& path = entry.path();
    if (text::EqualsIgnoreAsciiCase(path.stem().string(), table.stem().string()) &&
        text::EqualsIgnoreAsciiCase(path.extension().string(), ".val")) {
      files.push_back(path);
    }
  }
  return files;
}

}  // namespace

// Built once on first call. The index into this array is the index into the ticked vector, so the
// order must stay as it is.
const std::array<ReportItem, kReportItemCount>& ReportItems() {
  static const std::array<ReportItem, kReportItemCount> items = {
      EnterpriseItem("国家高新技术产业开发区企业统计报表"),
      ReportItem{"国家高新技术产业开发区综合情况报表", {"kfqzh.db"}, {"保存高新区综合情况库  文件名：kfqzh.dbf"}, {}},
      EnterpriseItem("区外高新技术企业统计报表"),
      ReportItem{"国家级科技计划项目执行情况调查表",
                 {"gjxm.db"},
                 {"保存国家项目库  文件名：gjxm.dbf"},
                 Companions({"gjxm"}, {".px", ".val", ".xg0", ".yg0", ".xg1", ".yg1"})},
      ReportItem{"国家级项目未统计原因", {"gj_wsb.db"}, {"保存国家级项目未上报清单  文件名：gj_wsb.dbf"}, {}},
      ReportItem{"高新区创业投资机构情况表", {"tzjg.db"}, {"保存创业投资机构数据  文件名：tzjg.dbf"}, Companions({"tzjg"})},
      ReportItem{"Veltra计划软件产业基地情况表",
                 {"rjjd.db", "rjjdqy.db", "rjjdqycp.db"},
                 {"保存软件产业基地情况库  文件名：rjjd.dbf", "保存软件产业基地企业库  文件名：rjjdqy.dbf",
                  "保存软件产业基地企业产品库  文件名：rjjdqycp.dbf"},
                 Companions({"rjjd", "rjjdqy", "rjjdqycp"})},
      ReportItem{"国家大学科技园情况表",
                 {"dx.db", "dxzfqy.db", "dxxm.db", "dxzfqyxm.db"},
                 {"保存大学科技园情况库  文件名：dx.dbf", "保存大学科技园在孵企业库  文件名：dxzfqy.dbf",
                  "大学科技园项目库（大学园填）  文件名：dxxm.dbf", "保存大学科技园项目库（企业填）  文件名：dxzfqyxm.dbf"},
                 Companions({"dx", "dxxm", "dxzfqy", "dxzfqyxm"})},
      ReportItem{"科技企业孵化器情况表",
                 {"fhq.db", "fhqzfqy.db"},
                 {"保存科技企业孵化器库  文件名：fhq.dbf", "保存科技企业孵化器在孵企业库  文件名：fhqzfqy.dbf"},
                 Companions({"fhq", "fhqzfqy"})},
      ReportItem{"Veltra计划特色产业基地情况表", {"tsjd.db"}, {"特色产业基地  文件名：tsjd.dbf"}, Companions({"tsjd"})},
      ReportItem{"省级高新区情况调查表", {"sjgxq.db"}, {"省级高新区情况调查表  文件名：sjgxq.dbf"}, Companions({"sjgxq"})},
  };
  return items;
}

ReportTransfer::ReportTransfer(mainunit::MainUnit& main, mainunit::Prompts& prompts, db::Table& table)
    : main_(main), prompts_(prompts), table_(table) {}

void ReportTransfer::TransferReportTables(TransferMode mode, const std::vector<bool>& ticked) {
  // Export and submission write each table on its own. Backup and restore gather every file into
  // `set`.
  const bool copies = mode == TransferMode::Backup || mode == TransferMode::Restore;
  // A backup or restore replaces the tables of the run as one set, so that
  // no table is paired with another generation's (items 0 and 2 name the
  // same tables: they are copied once).
  formats::TableSetReplacement set;
  // Keyed by lowercased stem, so a table that two ticked items name is copied only the first time.
  std::set<std::string> copied;
  // Bounded by both sizes: items past the end of `ticked` count as unticked, and extra ticks are
  // ignored.
  for (std::size_t i = 0; i < ReportItems().size() && i < ticked.size(); ++i) {
    if (!ticked[i]) continue;
    const ReportItem& item = ReportItems()[i];
    for (std::size_t t = 0; t < item.tables.size(); ++t) {
      if (!copies) {
        TransferTableFile(item.tables[t], item.export_titles[t], mode);
      } else if (copied.insert(StemOf(item.tables[t])).second) {
        CopyFile(item.tables[t], mode, set);
      }
    }
  }
  // The set is committed only after every ticked table has been added. An exception from CopyFile
  // leaves it uncommitted.
  if (copies) PutInPlace(set);
}

void ReportTransfer::SubmitTables(const std::vector<std::string>& files, const std::string& folder) {
  formats::TableSetReplacement set;
  for (const std::string& file : files) {
    // Plain concatenation, so `folder` supplies its own trailing separator, as in "d:\out\" +
    // "kfq_1.db".
    const std::string target = folder + file;
    RefuseUnusableTargetName(file, target);
    ExportTable(file, target, [&](const fs::path&) {
      // Reads table_, which ExportTable has just opened on the working copy of `file`.
      const dbtool::TableToSave table = dbtool::PrepareTableToSave(main_.Database1, table_, nullptr, target);
      std::vector<formats::NewTableFile> new_files = formats::NewParadoxTableFiles(table.target, table.fields, table.rows);
      // A .val file beside the target name is added with no producer, so the set removes it along
      // with the write.
      for (const fs::path& stale : StaleValidityFiles(table.target)) new_files.push_back({stale, nullptr});
      set.Add(table.target, new_files);
    });
  }
  PutInPlace(set);
}

// A single backup or restore commits its own set at once. In Export, cancelling the dialog returns
// with no error. The typed name is checked before ".db" is added. In Submission, `text` is the
// target name rather than a title.
void ReportTransfer::TransferTableFile(const std::string& file, const std::string& text, TransferMode mode) {
  switch (mode) {
    case TransferMode::Backup:
    case TransferMode::Restore: {
      formats::TableSetReplacement set;
      CopyFile(file, mode, set);
      PutInPlace(set);
      return;
    }
    case TransferMode::Export: {
      ui::SaveDialog& dialog = main_.SaveDialog1;
      dialog.title = text;
      if (!prompts_.Execute(dialog)) return;
      RefuseUnusableTargetName(file, dialog.file_name);
      dialog.file_name = WithDefaultExtension(dialog.file_name);
      SaveAs(file, dialog.file_name);
      return;
    }
    case TransferMode::Submission:
      RefuseUnusableTargetName(file, text);
      SaveAs(file, text);
      return;
  }
}

void ReportTransfer::CopyFile(const std::string& file, TransferMode mode, formats::TableSetReplacement& set) {
  // Companions and .mb files are picked up with their .db table below.
  if (!IsTable(file)) return;  // a companion goes with its table
  const auto in = [&](const std::string& folder, const std::string& name) {
    return main_.Database1.ResolveTableName(main_.SendBaseDir + folder + name);
  };
  const std::string& from = mode == TransferMode::Backup ? main_.DataDirPrefix : "bak\\";
  const std::string& to = mode == TransferMode::Backup ? "bak\\" : main_.DataDirPrefix;
  const fs::path source = in(from, file);
  const fs::path target = in(to, file);
  std::error_code error;
  // A source table that does not exist is skipped without error.
  if (!fs::exists(source, error)) return;  // a table not kept here
  // bak\ may hold a backup copied from elsewhere: only read, and each of
  // its tables must open before any working table is replaced.
  if (mode == TransferMode::Restore) {
    RefuseUnopenableBackup(source);
  } else {
    // A backup first repairs an interrupted write in the working folder, so the copy never takes
    // half of a group of writes.
    RecoverBeforeCopy(source);
  }
  std::deque<formats::RandomAccessFile> sources;
  OpenForCopy(source, sources);
  const auto copy = [](const formats::RandomAccessFile& opened, const fs::path& to_path) {
    return formats::NewTableFile{to_path, [&opened, to_path] { return formats::CopyTemporaryFor(opened, to_path); }};
  };
  // The table, its memo file and its companions are one generation: they
  // replace the target's together, and a file the source lacks goes.
  std::vector<formats::NewTableFile> files = {copy(sources.back(), target)};
  std::vector<std::string> others = CompanionsOf(file);
  // The memo file goes first, then the companions, so the table's memo is in the same generation
  // as the table.
  others.insert(others.begin(), fs::path(file).stem().string() + ".mb");
  for (const std::string& other : others) {
    const fs::path other_source = in(from, other);
    const fs::path other_target = in(to, other);
    // A source file is copied over. A file only the target has gets a null producer so it is
    // removed. A file neither has is left out.
    if (fs::exists(other_source, error)) {
      files.push_back(copy(OpenForCopy(other_source, sources), other_target));
    } else if (fs::exists(other_target, error)) {
      files.push_back({other_target, nullptr});
    }
  }
  RefuseMissingFolder(target);
  try {
    set.Add(target, files, mode == TransferMode::Backup ? formats::FolderOrigin::Foreign : formats::FolderOrigin::Own);
  } catch (const EngineError& failure) {
    throw CannotWrite(target, failure);
  }
}

void ReportTransfer::PutInPlace(formats::TableSetReplacement& set) {
  try {
    set.Commit();
  } catch (const EngineError& failure) {
    // The failing table is taken from the error's subject, since one commit covers many tables.
    throw CannotWrite(failure.subject().table, failure);
  }
}

// Once the table is saved at `target`, any .val left beside it is removed. A failed removal is
// ignored.
void ReportTransfer::SaveAs(const std::string& file, const std::string& target) {
  ExportTable(file, target, [&](const fs::path& to) {
    dbtool::SaveDataSetAsTable(main_.Database1, table_, nullptr, target);
    std::error_code ignored;
    for (const fs::path& stale : StaleValidityFiles(to)) fs::remove(stale, ignored);
  });
}

void ReportTransfer::ExportTable(const std::string& file, const std::string& target,
                                 const std::function<void(const fs::path& to)>& write) {
  // A table missing from the working folder is skipped without error.
  const fs::path source = main_.Database1.ResolveTableName(main_.SendBaseDir + main_.DataDirPrefix + file);
  std::error_code error;
  if (!fs::exists(source, error)) return;
  table_.Close();
  table_.SetTableName(source.string());
  // table_ is closed on every exit, including a throw from `write`.
  mainunit::OnExit close([this] { table_.Close(); });
  try {
    const fs::path to = main_.Database1.ResolveTableName(target);
    // The target folder is checked before the source is opened, so a missing folder fails before
    // any reading.
    RefuseMissingFolder(to);
    table_.Open();
    write(to);
  } catch (const EngineError& failure) {
    // The error keeps its kind and subject, and its words name both the source table and the
    // target.
    throw EngineError(failure.kind(), EngineError::Words{"数据表" + file + "未能转存到" + target + "：" + ui::UserText(failure)}, failure.subject());
  }
}

}  // namespace veltra::exchange
