/*
 * Google Test cases that drive PreviewWindow and PrinterSetupDialog the way a user would, finding
 * child widgets by object name and clicking or typing into them. A ScriptedUser in each test
 * supplies file-dialog answers and modal results, and records errors and question counts.
 * Documents come from NumberedPages, whose per-page text is searched in the written PDF to prove
 * which pages were output.
 */
#include "platform/print/preview_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/print/page_canvas.h"
#include "platform/print/printer_setup_dialog.h"
#include "print_test_support.h"

namespace veltra::print {
namespace {

using testing::ScriptedUser;

// NewPage runs only between pages, so count pages are produced, each carrying its own number for
// PdfText searches.
Document NumberedPages(int count) {
  PageCanvas canvas(PageSetup{});
  for (int page = 1; page <= count; ++page) {
    if (page > 1) canvas.NewPage();
    canvas.TextOut(200, 200, QStringLiteral("第%1页 企业").arg(page));
  }
  return canvas.TakeDocument();
}

// Uses EXPECT rather than ASSERT so the test continues, and a missing widget is reported by its
// object name.
template <typename Widget>
Widget* Child(QWidget& parent, const char* name) {
  auto* child = parent.findChild<Widget*>(QLatin1String(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Checks the button is enabled first, because click() on a disabled button does nothing and the
// test would go on silently.
void Click(QWidget& window, const char* name) {
  QPushButton* button = Child<QPushButton>(window, name);
  ASSERT_TRUE(button->isEnabled()) << name;
  button->click();
}

TEST(PreviewWindow, DefaultShowBlocksUntilTheWindowCloses) {
  bool closed_by_user = false;
  // A zero-delay timer runs once ShowPreview's modal loop processes events, so finding the preview
  // as the active modal widget shows ShowPreview is still blocked.
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_NE(qobject_cast<PreviewWindow*>(window), nullptr);
    closed_by_user = true;
    Click(*window, "close");
  });
  ShowPreview(NumberedPages(1));
  EXPECT_TRUE(closed_by_user);
}

TEST(PreviewWindow, NavigatesWithinThePages) {
  PreviewWindow preview(NumberedPages(3));
  // currentPage is zero-based, while the label and the page field show one-based numbers.
  EXPECT_EQ(preview.currentPage(), 0);
  EXPECT_FALSE(Child<QPushButton>(preview, "priorPage")->isEnabled());
  EXPECT_EQ(Child<QLabel>(preview, "pageCount")->text(), QStringLiteral("/ 3"));
  Click(preview, "nextPage");
  EXPECT_EQ(preview.currentPage(), 1);
  Click(preview, "lastPage");
  EXPECT_EQ(preview.currentPage(), 2);
  EXPECT_FALSE(Child<QPushButton>(preview, "nextPage")->isEnabled());
  Click(preview, "firstPage");
  EXPECT_EQ(preview.currentPage(), 0);

  QLineEdit* page = Child<QLineEdit>(preview, "pageNumber");
  for (const auto& [typed, expected] :
       std::vector<std::pair<QString, int>>{{"3", 2}, {"4", 2}, {"0", 2}, {"x", 2}, {"2", 1}}) {
    page->setText(typed);
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_EQ(preview.currentPage(), expected) << typed.toStdString();
    EXPECT_EQ(page->text(), QString::number(expected + 1));
  }
}

TEST(PreviewWindow, ZoomScalesThePageImage) {
  PreviewWindow preview(NumberedPages(1));
  QLabel* image = Child<QLabel>(preview, "pageImage");
  EXPECT_EQ(image->pixmap().width(), 793);
  QComboBox* zoom = Child<QComboBox>(preview, "zoom");
  // findData selects the zoom entry by its item data, not its visible text.
  zoom->setCurrentIndex(zoom->findData(200));
  EXPECT_EQ(image->pixmap().width(), 1587);
}

TEST(PreviewWindow, WithoutPagesOffersNothingToPrint) {
  PreviewWindow preview(Document{});
  // An empty document has no current page, reported as -1.
  EXPECT_EQ(preview.currentPage(), -1);
  EXPECT_FALSE(Child<QPushButton>(preview, "print")->isEnabled());
  EXPECT_FALSE(Child<QPushButton>(preview, "savePdf")->isEnabled());
  EXPECT_FALSE(Child<QPushButton>(preview, "nextPage")->isEnabled());
}

TEST(PreviewWindow, SavesAllPagesAsPdfAndReportsAFailure) {
  ScriptedUser user;
  const auto pdf = testing::OutputPath("preview_saved.pdf");
  std::filesystem::remove(pdf);
  // Answers are consumed in order: a writable path, then a file in a missing directory. The third
  // click finds no answer left and counts as a cancel.
  user.file_answers = {pdf, testing::OutputPath("no_such_dir") / "x.pdf"};
  PreviewWindow preview(NumberedPages(2));
  Click(preview, "savePdf");
  const std::string text = testing::PdfText(pdf);
  EXPECT_NE(text.find("第1页 企业"), std::string::npos) << text;
  EXPECT_NE(text.find("第2页 企业"), std::string::npos) << text;
  EXPECT_TRUE(user.errors.empty());
  Click(preview, "savePdf");
  ASSERT_EQ(user.errors.size(), 1u);
  EXPECT_TRUE(user.errors[0].contains(QStringLiteral("no_such_dir"))) << user.errors[0].toStdString();
  Click(preview, "savePdf");  // cancelled: nothing happens
  EXPECT_EQ(user.errors.size(), 1u);
  EXPECT_EQ(user.file_questions, 3);
}

// The user watches the bar of a long save, presses 停止 once it has gone a
// little way, and then saves again to the end.
TEST(PreviewWindow, SavingAsPdfStepsItsBarAndStopsWhenTheUserSaysSo) {
  ScriptedUser user;
  const auto pdf = testing::OutputPath("preview_long.pdf");
  std::filesystem::remove(pdf);
  user.file_answers = {pdf, pdf};
  // Forty pages make the save long enough for the timer to observe several progress values.
  constexpr int kPages = 40;
  PreviewWindow preview(NumberedPages(kPages));
  std::vector<int> seen;
  bool busy = true;
  int stop_at = 0;
  QTimer user_looks;
  // A zero-interval timer fires whenever the event loop is idle, so it runs only while the save
  // processes events. seen keeps distinct consecutive values, and busy stays true only if every
  // look found the wait cursor.
  QObject::connect(&user_looks, &QTimer::timeout, [&] {
    auto* progress = preview.findChild<QProgressDialog*>(QStringLiteral("outputProgress"));
    if (progress == nullptr || !progress->isVisible()) return;
    if (seen.empty() || seen.back() != progress->value()) seen.push_back(progress->value());
    busy = busy && QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    // Once the bar reaches stop_at, a screenshot of the dialog is saved and its stop button is
    // pressed.
    if (stop_at > 0 && progress->value() >= stop_at) {
      progress->grab().save(QString::fromStdString(testing::OutputPath("pdf_progress.png").string()));
      QTest::mouseClick(Child<QPushButton>(*progress, "stopOutput"), Qt::LeftButton);
    }
  });
  user_looks.start(0);

  stop_at = 10;
  Click(preview, "savePdf");
  ASSERT_FALSE(seen.empty());
  EXPECT_LT(seen.back(), kPages);
  // The directory scan also checks that no partial or temporary file bearing the name remains.
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "a stopped file is not left as if it were whole";
  for (const auto& entry : std::filesystem::directory_iterator(pdf.parent_path()))
    EXPECT_EQ(entry.path().filename().string().find("preview_long"), std::string::npos) << entry.path();

  // With stop_at 0 the timer never stops the save, so the same path is written to the end.
  stop_at = 0;
  seen.clear();
  Click(preview, "savePdf");
  EXPECT_GT(seen.size(), 3u) << "the bar steps while the pages are written";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_TRUE(busy);
  // The wait cursor must be restored once the save finishes.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_NE(testing::PdfText(pdf).find("第40页 企业"), std::string::npos);
  EXPECT_TRUE(user.errors.empty());
}

TEST(PreviewWindow, PrintGoesThroughTheSetupDialog) {
  ScriptedUser user;
  const auto pdf = testing::OutputPath("preview_printed.pdf");
  std::filesystem::remove(pdf);
  // Answers the one modal dialog, expected to be the printer setup, by choosing the last printer
  // entry and filling in the file name.
  user.on_modal = [&](QDialog& dialog) {
    auto* setup = qobject_cast<PrinterSetupDialog*>(&dialog);
    EXPECT_NE(setup, nullptr);
    if (setup == nullptr) return int(QDialog::Rejected);
    QComboBox* printer = Child<QComboBox>(dialog, "printer");
    printer->setCurrentIndex(printer->count() - 1);  // the PDF file
    // The page is laid out already: paper and orientation are not offered.
    EXPECT_FALSE(Child<QComboBox>(dialog, "paper")->isEnabled());
    Child<QLineEdit>(dialog, "pdfFile")->setText(QString::fromStdString(pdf.string()));
    return int(QDialog::Accepted);
  };
  PreviewWindow preview(NumberedPages(2));
  Click(preview, "print");
  EXPECT_EQ(user.modal_count, 1);
  EXPECT_NE(testing::PdfText(pdf).find("第2页 企业"), std::string::npos);
}

TEST(PrinterSetupDialog, PdfTargetNeedsAFileAndPageChoicesComeBack) {
  ScriptedUser user;
  const auto pdf = testing::OutputPath("chosen.pdf");
  user.file_answers = {pdf};
  // The left margin of 15 is expected back unchanged in choice().
  PrinterSetupDialog dialog(PageSetup{Paper::A4, Orientation::Portrait, {15, 10, 10, 10}}, true);
  QComboBox* printer = Child<QComboBox>(dialog, "printer");
  printer->setCurrentIndex(printer->count() - 1);
  EXPECT_EQ(printer->currentText(), QStringLiteral("PDF 文件"));
  // With no installed printers, the PDF file entry is the only one.
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    EXPECT_EQ(printer->count(), 1);
  }
  // OK stays disabled until browse fills in the file from file_answers.
  EXPECT_FALSE(Child<QPushButton>(dialog, "ok")->isEnabled());
  Click(dialog, "browse");
  EXPECT_TRUE(Child<QPushButton>(dialog, "ok")->isEnabled());
  QComboBox* paper = Child<QComboBox>(dialog, "paper");
  paper->setCurrentIndex(paper->findText(QStringLiteral("A3")));
  Child<QRadioButton>(dialog, "landscape")->setChecked(true);
  const PrintSetup choice = dialog.choice();
  EXPECT_EQ(choice.target.pdf_file, pdf);
  EXPECT_TRUE(choice.target.ToPdf());
  EXPECT_EQ(choice.page.paper, Paper::A3);
  EXPECT_EQ(choice.page.orientation, Orientation::Landscape);
  EXPECT_EQ(choice.page.margins.left_mm, 15);
}

TEST(PrinterSetupDialog, CancelGivesNoChoice) {
  ScriptedUser user;
  // No on_modal script is set, so the single modal is answered without acceptance and no setup
  // comes back.
  EXPECT_FALSE(AskPrintSetup(PageSetup{}, true).has_value());
  EXPECT_EQ(user.modal_count, 1);
}

}  // namespace
}  // namespace veltra::print
