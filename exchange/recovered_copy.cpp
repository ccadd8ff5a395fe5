/*
 * Runs the recovery or the recovered copy of a table through RefusedNamingTable. That helper turns
 * any EngineError from the step into an Io error whose words name the table and what failed. It
 * keeps the original subject.
 */
#include "exchange/recovered_copy.h"

#include <functional>

#include "platform/formats/table_recovery.h"
#include "platform/types/error.h"
#include "platform/ui/error_text.h"

namespace veltra::exchange {
namespace {

// Only EngineError is rewrapped. Any other exception escapes unchanged.
void RefusedNamingTable(const std::filesystem::path& table, const char* what, const std::function<void()>& action) {
  try {
    action();
  } catch (const EngineError& failure) {
    throw EngineError(EngineError::Kind::Io, EngineError::Words{"数据表" + table.string() + what + ui::UserText(failure)},
                      failure.subject());
  }
}

}  // namespace

void RecoverBeforeCopy(const std::filesystem::path& table) {
  RefusedNamingTable(table, "中断的写入未能恢复，不能复制：", [&] { formats::RecoverTableFiles(table); });
}

void CopyRecovered(const std::filesystem::path& source, const std::filesystem::path& target) {
  RefusedNamingTable(source, "未能复制：", [&] { formats::CopyTableRecovered(source, target); });
}

}  // namespace veltra::exchange
