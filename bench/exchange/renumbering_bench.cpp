// The renumbering dialog's work on a submission of S enterprises against a
// working folder of N: copying and listing it, then the check (no number
// changed) that lists the clashes, every submitted enterprise clashing by
// its legal-person code; and how often the check moves its bar.
//
//   renumbering_bench [N] [S]   (default 80,000 and 20,000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/common/kfq1_workload.h"
#include "bench/common/survey_folder.h"
#include "exchange/renumbering.h"
#include "platform/db/query.h"

namespace fs = std::filesystem;
using namespace veltra;
using namespace veltra::bench;

int main(int argc, char** argv) {
  const int local = argc > 1 ? std::atoi(argv[1]) : 80000;
  const int submitted = argc > 2 ? std::atoi(argv[2]) : 20000;
  const bool renumber_all = argc > 3;
  const fs::path root = fs::temp_directory_path() / ("renumbering_bench_" + std::to_string(::getpid()));
  return RunReportingEngineErrors(argv[0], [&] {
    const SurveyWorkload workload = std::getenv("LONG_TEXTS") ? SurveyWorkload::LongTexts : SurveyWorkload::GeneratedRules;
    MakeSurveyFolder(root / "work", local, workload);
    MakeSurveyFolder(root / "in", submitted, workload);
    mainunit::MainUnit main(root / "work");
    db::Query clash(main.Database1);
    clash.SQL.Add("update \"" + (root / "in" / "kfq_1.db").string() + "\" set QA03 = substring(QA03 from 2 for 9)");
    clash.ExecSQL();
    main.OpenDialog1.file_name = (root / "in" / "kfq_1.db").string();
    exchange::Renumbering work(main);
    int steps = 0;
    work.OnProgress = [&] { ++steps; };
    auto start = std::chrono::steady_clock::now();
    work.Activate();
    std::printf("%d submitted against %d: copied and listed in %.2f s\n", submitted, local, SecondsSince(start));
    if (renumber_all) {
      work.List().Close();
      db::Query renumber(main.Database1);
      renumber.SQL.Add("update \"bhcl.DB\" set 修改后编号 = 'A' || substring(原报表编号 from 2 for 5)");
      renumber.ExecSQL();
      work.List().Open();
    }
    start = std::chrono::steady_clock::now();
    steps = 0;
    const bool clear = work.CheckAndApply();
    std::printf("checked in %.2f s (%s), the bar moved %d times\n", SecondsSince(start),
                clear ? "no clash" : "clashes listed", steps);
    work.Close();
    fs::remove_all(root);
    return 0;
  });
}
