// The preview of a long printout shaped like the validation result (a
// ruled row of six fields a record, A4 portrait): its first and last page
// as the preview lays them out when shown, beside the whole document laid
// out beforehand, as the preview once did; and its first P pages saved as
// PDF, bare and with the bar that the preview shows. Offscreen; times and
// the growth of the process's peak memory.
//
//   preview_bench [N] [P]   (records, default 955,350; pages, default 2,000)
#include <QApplication>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/band_report.h"
#include "platform/print/output_progress.h"
#include "platform/print/page_output.h"

using namespace veltra;
using namespace veltra::print;

namespace {

// Each name here is both a field name of the generated records and the label over its column; the
// order must match the cases of ResultRows::FieldValue, 0 to 5.
constexpr const char* kFields[] = {"序号", "状态", "编号", "字段名", "字段值", "错误信息"};

// Holds no rows: MoveTo only stores the index, and FieldValue derives each field from it. For
// index 25 that gives 序号 "26", 状态 "警告" (25 % 3 is 1), 编号 "100002" (25 / 12 is 2), 字段名 "qc25" and
// 字段值 24; indexes 0, 3, 6… get "错误".
class ResultRows : public RecordSource {
 public:
  explicit ResultRows(int count) : count_(count) {}
  std::vector<std::string> FieldNames() const override { return {std::begin(kFields), std::end(kFields)}; }
  int RecordCount() const override { return count_; }
  void MoveTo(int index) override { current_ = index; }
  Value FieldValue(int field) const override {
    switch (field) {
      case 0: return Value::Text(std::to_string(current_ + 1));
      case 1: return Value::Text(current_ % 3 ? "警告" : "错误");
      case 2: return Value::Text(std::to_string(100000 + current_ / 12));
      case 3: return Value::Text("qc" + std::to_string(current_ % 90));
      case 4: return Value::Float(current_ % 1000 - 1);
      default: return Value::Text("总收入应大于等于产品销售收入之和");
    }
  }

 private:
  int count_;
  int current_ = 0;
};

// Positions are given in screen pixels and turned into report units by UnitsFromPixels.
BandReport ResultReport(ResultRows& rows) {
  BandReport report;
  report.data_set = &rows;
  const auto text_at = [](int x) { return TextBox{UnitsFromPixels(x), UnitsFromPixels(6)}; };
  report.title.height = UnitsFromPixels(40);
  report.title.items = {Label{TextBox{UnitsFromPixels(304), 0, 0, Alignment::Left, {QStringLiteral("黑体"), 16}},
                              QStringLiteral("校验表")}};
  // The column header and the detail get the same frame and rules, so the header cells line up
  // with the data. The height is set first because the frame and the rules are sized from
  // band->height.
  for (Band* band : {&report.column_header, &report.detail}) {
    band->height = UnitsFromPixels(27);
    band->items.push_back(FrameShape{QRect(UnitsFromPixels(8), 0, UnitsFromPixels(711), band->height)});
    // These five rules split the frame, which runs from 8 to 719 pixels, into six columns.
    for (int x : {48, 80, 160, 224, 328})
      band->items.push_back(RuleShape{QLine(UnitsFromPixels(x), 0, UnitsFromPixels(x), band->height)});
  }
  // Each text starts 8 pixels right of its column's left edge: 16 = 8 + 8, 56 = 48 + 8, and so on
  // up to 336 = 328 + 8.
  const int columns[] = {16, 56, 88, 168, 232, 336};
  for (int i = 0; i < 6; ++i) {
    report.column_header.items.push_back(Label{text_at(columns[i]), QString::fromUtf8(kFields[i])});
    // A detail text names its field by kFields[i], which is how it finds the matching column among
    // ResultRows::FieldNames.
    report.detail.items.push_back(DataText{text_at(columns[i]), kFields[i], ""});
  }
  report.page_footer.height = UnitsFromPixels(28);
  report.page_footer.items.push_back(PageNumberText{text_at(312), QStringLiteral("{page}/{pages}")});
  return report;
}

// ru_maxrss is in kilobytes on Linux. It never falls, so every figure below is growth over
// start_peak, and each measure includes the peaks of the measures before it.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform the caller has already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const int records = argc > 1 ? std::atoi(argv[1]) : 955350;
  ResultRows rows(records);
  BandReport report = ResultReport(rows);
  const double start_peak = PeakMegabytes();

  auto start = std::chrono::steady_clock::now();
  // The first page's time includes LayOut itself. The last page is timed on its own to show what
  // reaching the end of the document costs.
  std::unique_ptr<PageSource> pages = report.LayOut();
  RenderPageImage(pages->Setup(), pages->PageAt(0), 96);
  const double first_page = SecondsSince(start);
  start = std::chrono::steady_clock::now();
  RenderPageImage(pages->Setup(), pages->PageAt(pages->PageCount() - 1), 96);
  const double last_page = SecondsSince(start);
  const double shown_peak = PeakMegabytes();
  std::printf("%d records, %d pages; laid out as shown: first page %.2f s, last page %.3f s, peak +%.0f MB\n",
              records, pages->PageCount(), first_page, last_page, shown_peak - start_peak);

  // The page count is capped at the document's own, so a short document gives fewer pages than P.
  const int pdf_pages = std::min(pages->PageCount(), argc > 2 ? std::atoi(argv[2]) : 2000);
  const std::filesystem::path pdf = std::filesystem::temp_directory_path() / "preview_bench.pdf";
  // The bare PDF is written first and then the one with the bar, both to the same file. Each
  // reported peak also covers the passes before it.
  for (const bool shown : {false, true}) {
    start = std::chrono::steady_clock::now();
    if (shown) {
      // The progress object belongs to this branch, so it goes away as soon as the PDF has been
      // written.
      OutputProgress progress(nullptr, QStringLiteral("正在存为PDF文件"), pdf_pages);
      WritePdf(*pages, pdf, {0, pdf_pages - 1}, progress.Steps());
    } else {
      WritePdf(*pages, pdf, {0, pdf_pages - 1});
    }
    const double seconds = SecondsSince(start);
    std::printf("PDF of %d pages%s: %.2f s (%.2f ms a page), %.1f MB, peak +%.0f MB\n", pdf_pages,
                shown ? " with its bar" : "", seconds, seconds * 1000 / pdf_pages,
                std::filesystem::file_size(pdf) / 1048576.0, PeakMegabytes() - start_peak);
  }
  std::filesystem::remove(pdf);

  // Laying out the whole document in advance comes last, because its peak memory would otherwise
  // inflate every peak measured after it.
  start = std::chrono::steady_clock::now();
  const Document document = report.Prepare();
  RenderPageImage(document, 0, 96);
  std::printf("laid out beforehand: first page %.2f s, peak +%.0f MB\n", SecondsSince(start),
              PeakMegabytes() - start_peak);
  return 0;
}
