// The query window's "全部选中" query (every field of the enterprises,
// their products and their projects) on a working folder made by
// make_survey_folder: the resident memory before it, with its result
// shown, after "返回" and after the same query and "返回" again; then
// statements typed without a join key: how long until each is refused,
// and the memory after.
//
//   query_memory_bench --folder DIR
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/ui_service.h"
#include "query/query.h"

using namespace veltra;

namespace {

double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

void RunAllFields(query::TF_query& window) {
  window.Button17.click();  // 全部选中
  window.Button5.click();   // 进行查询
  std::printf("result: %d rows x %d fields, resident %.0f MB\n", window.Query1.RecordCount(),
              window.Query1.FieldCount(), ResidentMegabytes());
  window.Button8.click();  // 返回
  QApplication::processEvents();
  std::printf("after 返回: resident %.0f MB\n", ResidentMegabytes());
}

// Prints the window's messages instead of showing them.
class PrintedMessages : public ui::UiService {
 public:
  ui::Answer ShowMessage(const ui::MessageRequest& request) override {
    std::printf("message: %s\n", request.text.c_str());
    return ui::Answer::Ok;
  }
  std::optional<ui::FileDialogResult> RunFileDialog(const ui::FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override { return std::nullopt; }
  int RunModal(ui::Form&) override { return 0; }
  int ScreenWidth() override { return 1024; }
};

void RunKeylessJoin(query::TF_query& window, const std::string& statement) {
  window.Memo1.SetLines({statement});
  const auto start = std::chrono::steady_clock::now();
  window.Button13.click();  // 直接输入SQL语句操作数据库
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::printf("after %.2f s: resident %.0f MB\n", seconds.count(), ResidentMegabytes());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--folder") != 0) {
    std::fprintf(stderr, "usage: %s --folder DIR\n", argv[0]);
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ui::Application application(argc, argv);
  std::filesystem::current_path(argv[2]);
  PrintedMessages messages;
  ui::InstallUiService(&messages);
  mainunit::MainUnit main;
  query::TF_query window(main);
  main.ReportKind = 1;
  window.Show();
  std::printf("before: resident %.0f MB\n", ResidentMegabytes());
  RunAllFields(window);
  RunAllFields(window);
  window.Show();
  RunKeylessJoin(window, "select * from kfq_1.db a, kfq_2.db b");
  RunKeylessJoin(window, "select a.qa01, b.qe01 from kfq_1.db a, kfq_2.db b where a.qc05 > b.qe14");
  return 0;
}
