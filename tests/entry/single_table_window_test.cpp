// The one-table entry windows as a user drives them on an installed folder.
#include <QFrame>

#include <functional>

#include "entry/change_r.h"
#include "entry/kfqzh.h"
#include "entry/sjgxq.h"
#include "entry/tsjd.h"
#include "entry/tzjg.h"
#include "platform/text/ascii.h"
#include "tests/entry/installed_window_fixture.h"
#include "tests/support/render_path.h"

namespace veltra::entry {
namespace {

using ui::MessageKind;
using ui::testing::Find;

// One entry per coded one-table window that the loop tests run over. A field holds either what the
// window must show, such as the duplicate-code message, the order after a locate and the append
// dialog's title and question, or what the test must type or read back, such as the codes, the
// required name field and the id and counter columns.
struct CodedWindow {
  std::string table;
  testing::MakeWindow create;
  // code_a must sort before code_b in order_after_search: the locate test expects an unknown key
  // to land on code_a.
  std::string code_a, code_b;  // as the code's edit mask takes them
  std::string name_field;      // required by the installed rules
  std::string id_field, counter_field;
  std::string duplicate_message;
  // True where the window has ComboBox1. The import test then chooses "校验关闭" and expects the
  // master's constraints to stay disabled.
  bool has_switch;
  // Compared in lower case against the master's IndexFieldNames after a locate or an append.
  std::string order_after_search;
  std::string append_title, append_question;  // 数据追加's file dialog and its question
};

using testing::Make;

// Built once, on the first call, and shared by three tests, which visit the windows in this order.
const std::vector<CodedWindow>& CodedWindows() {
  static const std::vector<CodedWindow> windows = {
      {"tsjd.db", Make<TF_tsjd>, "000001", "000002", "TDF911", "Id", "Tsjd_one", "数据错误:计划编号重复", true, "id",
       "请选择特色产业基地数据库  文件名:tsjd.db", "是否特色产业基地数据库"},
      {"sjgxq.db", Make<TF_sjgxq>, "0001", "0002", "Mc", "Id", "Sjgxq_one", "数据错误:编号重复", false, "code",
       "请选择省级高新技术产业开发区情况数据库  文件名:sjgxq.db", "是否清空省级高新技术产业开发区情况数据库"},
      {"tzjg.db", Make<TF_tzjg>, "0001", "0002", "KZ00", "ID", "tzjg_one", "数据错误:编号重复", true, "code",
       "请选择国家高新区创业投资机构情况数据库  文件名:tzjg.db", "是否清空国家高新区创业投资机构情况数据库"},
  };
  return windows;
}

class SingleTableWindowTest : public testing::InstalledWindowTest {
 protected:
  // ToolButton5 starts a new record and ToolButton7 stores it. The name is typed as well because
  // the installed rules require it, so a second KeyIn with the same code is refused for the code
  // and not for a blank name.
  void KeyIn(EntryWindow& form, const CodedWindow& w, const std::string& code, const std::string& name) {
    Press("ToolButton5");
    ui::testing::Type(*form.DBEdit1, code);
    ui::testing::Type(*form.EditOf(w.name_field), name);
    Press("ToolButton7");
  }
};

// Each pass stores a record, has a second record with the same code refused, then deletes the
// record and presses ToolButton10. Because every window is reset at the end of its pass, the next
// entry of CodedWindows() opens on its own.
TEST_F(SingleTableWindowTest, CodedWindowsKeyInRefuseADuplicateCodeAndPackAfterADelete) {
  // kfq_1.db's row stays registered throughout, while the row added for each window's own table
  // must be gone once its first record is stored.
  AddRowsTo("sendname.db", {{{"id", "2"}, {"name", "kfq_1.db"}}});
  for (const CodedWindow& w : CodedWindows()) {
    SCOPED_TRACE(w.table);
    AddRowsTo("sendname.db", {{{"id", "2"}, {"name", w.table}}});
    EntryWindow& form = OpenMade(w.create);
    EXPECT_EQ(Has("ComboBox1"), w.has_switch);
    // The last page stays visible even while the table is still empty.
    EXPECT_TRUE(form.TabSheets.back()->TabVisible());  // pages stay whatever the table holds

    KeyIn(form, w, w.code_a, "甲");
    EXPECT_EQ(Values(w.table, w.id_field), std::vector<std::string>{w.code_a});
    // The first stored record gets counter 1.
    EXPECT_EQ(Values(w.table, w.counter_field), std::vector<std::string>{"1"});
    EXPECT_EQ(Values("sendname.db", "name"), std::vector<std::string>{"kfq_1.db"});
    EXPECT_EQ(form.StatusBar1->SimpleText(), "当前记录:1  总记录:1  未修改");
    // The ".db" suffix (3 characters) is cut off, so "tsjd.db" renders to "tsjd_cover.png".
    ASSERT_TRUE(form.grab().save(veltra::testing::RenderPath(w.table.substr(0, w.table.size() - 3) + "_cover.png")));

    // The expectation is armed before the duplicate is keyed in; the refused record then stays
    // modified until it is abandoned.
    ui_.ExpectException(w.duplicate_message);
    KeyIn(form, w, w.code_a, "乙");
    EXPECT_TRUE(form.StatusBar1->SimpleText().ends_with("  已修改"));
    ui_.ExpectMessage(MessageKind::Question, "提示", "是否放弃当前记录的修改", ui::Answer::Yes);
    Press("ToolButton8");

    ui_.ExpectMessage(MessageKind::Question, "提示", "是否删除当前记录", ui::Answer::Yes);
    Press("ToolButton6");
    EXPECT_TRUE(Values(w.table, w.id_field).empty());
    // Deleting here sets RecordsDeleted. The zone report test expects the opposite after its
    // delete.
    EXPECT_TRUE(unit->RecordsDeleted);
    Press("ToolButton10");
    // After ToolButton10 the master table is no longer active.
    EXPECT_FALSE(form.Frame().Master().Active());
    // Destroying the window leaves `form` dangling, so it is not used after this line.
    window.reset();
  }
}

// Where an edit stands on its form, in the form's own coordinates.
QPoint PlaceOf(EntryWindow& form, const std::string& field) {
  ui::DBEdit* edit = form.EditOf(field);
  EXPECT_NE(edit, nullptr) << field;
  // When the field has no edit, the failure is recorded and (0,0) is returned, so the callers'
  // comparisons still run.
  return edit ? edit->mapTo(&form, QPoint(0, 0)) : QPoint();
}

TEST_F(SingleTableWindowTest, FormsStandAsTheirPaperFormsAndToolButtonsAre63Wide) {
  struct Check {
    testing::MakeWindow create;
    std::vector<std::string> row;                              // side by side, left to right
    std::vector<std::pair<std::string, std::string>> under;  // field, the field it stands under
    bool dividing_line;
  };
  // Only sjgxq has a dividing line. tsjd and kfqzh are checked only for button width and for the
  // line's absence.
  for (const Check& c : {Check{Make<TF_sjgxq>, {"S01", "S02", "S03"}, {{"S04", "S01"}}, true},
                         // The sections side by side, the fourth under the third.
                         Check{Make<TF_tzjg>, {"KZ10", "KZ20", "KZ30"}, {{"KZ40", "KZ36"}}, false},
                         Check{Make<TF_tsjd>, {}, {}, false}, Check{Make<TF_kfqzh>, {}, {}, false}}) {
    EntryWindow& form = OpenMade(c.create);
    SCOPED_TRACE(form.objectName().toStdString());
    for (ui::ToolButton* button : form.ToolBar1->findChildren<ui::ToolButton*>()) {
      EXPECT_EQ(button->width(), 63) << button->objectName().toStdString();
    }
    EXPECT_EQ(form.findChild<QFrame*>("DividingLine") != nullptr, c.dividing_line);
    // Each field after the first shares the first field's row and stands right of its neighbour.
    // For S01, S02, S03: S02.y == S01.y and S02.x > S01.x, then S03.y == S01.y and S03.x > S02.x.
    for (std::size_t i = 1; i < c.row.size(); ++i) {
      EXPECT_EQ(PlaceOf(form, c.row[i]).y(), PlaceOf(form, c.row[0]).y()) << c.row[i];
      EXPECT_GT(PlaceOf(form, c.row[i]).x(), PlaceOf(form, c.row[i - 1]).x()) << c.row[i];
    }
    // A field under another shares its x and lies below it, as KZ40 does under KZ36.
    for (const auto& [field, above] : c.under) {
      EXPECT_EQ(PlaceOf(form, field).x(), PlaceOf(form, above).x()) << field;
      EXPECT_GT(PlaceOf(form, field).y(), PlaceOf(form, above).y()) << field;
    }
    window.reset();
  }
}

TEST_F(SingleTableWindowTest, ZoneReportHasFourButtonsAndNeverPacks) {
  TF_kfqzh& form = Open<TF_kfqzh>();
  // The zone report lacks the insert, append and switch controls, so the record is started by
  // typing alone.
  for (const char* absent : {"ToolButton1", "ToolButton4", "ToolButton5", "ToolButton9", "ComboBox1"}) {
    EXPECT_FALSE(Has(absent)) << absent;
  }
  // Typing starts the one record; empty numbers are stored as 0.
  ui::testing::Type(*form.EditOf("KA01"), "示例管委会");
  Press("ToolButton7");
  EXPECT_EQ(Values("kfqzh.db", "KA01"), std::vector<std::string>{"示例管委会"});
  // KD35 was never typed, yet it is stored as 0.
  EXPECT_EQ(Values("kfqzh.db", "KD35"), std::vector<std::string>{"0"});
  EXPECT_EQ(form.StatusBar1->SimpleText(), "当前记录:1  总记录:1  未修改");
  ASSERT_TRUE(form.grab().save(veltra::testing::RenderPath("kfqzh_cover.png")));
  form.Frame().ShowPage(3);
  ASSERT_TRUE(form.grab().save(veltra::testing::RenderPath("kfqzh_services.png")));

  // The rule's message is armed first. The negative value is then written straight into the master
  // in edit state, so the post through ToolButton7 is refused.
  ui_.ExpectException("数据错误:高新区实际开发面积不能为负数");
  form.Frame().Master().Edit();
  form.Frame().Master().FieldByName("Kb01").SetAsString("-1");
  Press("ToolButton7");
  ui_.ExpectMessage(MessageKind::Question, "提示", "是否放弃当前记录的修改", ui::Answer::Yes);
  Press("ToolButton8");

  ui_.ExpectMessage(MessageKind::Question, "提示", "是否删除当前记录", ui::Answer::Yes);
  Press("ToolButton6");
  EXPECT_TRUE(Values("kfqzh.db", "KA01").empty());
  // The table is empty after the delete, but unlike the coded windows RecordsDeleted stays false.
  EXPECT_FALSE(unit->RecordsDeleted);
}

TEST_F(SingleTableWindowTest, ImportUpdatesByCodeAndLeavesTheSwitchAsItWas) {
  for (const CodedWindow& w : CodedWindows()) {
    SCOPED_TRACE(w.table);
    // One numeric field per table, used to show that a null in the source overwrites a stored 5
    // with 0.
    const std::string number = w.table == "tsjd.db" ? "TDF9A00" : w.table == "sjgxq.db" ? "S09" : "KZ10";
    AddRowsTo(w.table, {{{w.id_field, w.code_a}, {"code", w.code_a}, {w.name_field, "旧"}, {number, "5"}}});
    // The source file is created empty from w.table; its rows carry only code and name, so their
    // numbers are null.
    CreateEmpty("work/in_" + w.table, w.table);
    // The source's numbers are null.
    AddRowsTo("in_" + w.table, {{{"code", w.code_a}, {w.name_field, "新"}}, {{"code", w.code_b}, {w.name_field, "丙"}}});
    EntryWindow& form = OpenMade(w.create);
    if (w.has_switch) ui::testing::ChooseItem(*form.ComboBox1, "校验关闭");

    ui_.ExpectFileDialog(w.append_title, (work / ("in_" + w.table)).string());
    // The append's question is answered No, and the append goes ahead: code_a's row is updated in
    // place and code_b's is added.
    ui_.ExpectMessage(MessageKind::Question, "", w.append_question, ui::Answer::No);
    Press("ToolButton9");
    EXPECT_EQ(Values(w.table, w.name_field), (std::vector<std::string>{"新", "丙"}));
    EXPECT_EQ(Values(w.table, number), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(Values(w.table, w.id_field), (std::vector<std::string>{w.code_a, w.code_b}));
    // Both rows, the updated one and the new one, carry counter 1.
    EXPECT_EQ(Values(w.table, w.counter_field), (std::vector<std::string>{"1", "1"}));
    db::Table& table = form.Frame().Master();
    EXPECT_EQ(text::ToAsciiLower(table.IndexFieldNames()), w.order_after_search);
    // Where the window has the switch, the "校验关闭" chosen before the append is still in force
    // afterwards.
    EXPECT_EQ(table.ConstraintsDisabled(), w.has_switch);
    EXPECT_FALSE(form.ProgressBar1->isVisible());
    form.Close();
    window.reset();
  }
}

TEST_F(SingleTableWindowTest, ValidationLocateAndStatusLineLocateFindTheCode) {
  for (const CodedWindow& w : CodedWindows()) {
    SCOPED_TRACE(w.table);
    // code_b is inserted before code_a, so landing on code_b shows the locate worked and not
    // merely the first row.
    AddRowsTo(w.table, {{{w.id_field, w.code_b}, {"code", w.code_b}}, {{w.id_field, w.code_a}, {"code", w.code_a}}});
    // These must be set before the window opens, since opening is what performs the locate.
    unit->OpenedFromCheck = true;
    unit->LocateKeyField = "code";
    unit->LocateKeyValue = w.code_b;
    EntryWindow& form = OpenMade(w.create);
    db::Table& table = form.Frame().Master();
    EXPECT_EQ(table.FieldByName("code").AsString(), w.code_b);
    EXPECT_EQ(text::ToAsciiLower(table.IndexFieldNames()), w.order_after_search);
    form.Close();

    // An unknown value leaves the window on the first record in order_after_search, which is
    // code_a.
    unit->LocateKeyValue = "9999";  // unknown: the first record in that order
    Open<EntryWindow>();
    EXPECT_EQ(table.FieldByName("code").AsString(), w.code_a);

    // Double-clicking the status line opens F_change_r. The handler picks RadioButton2, types
    // code_b and confirms with Enter.
    ui_.OnModal("F_change_r", [&w](ui::Form& dialog) {
      ASSERT_TRUE(ui::testing::Click(Find<ui::RadioButton>(dialog, "RadioButton2")));
      ui::testing::Type(Find<ui::Edit>(dialog, "Edit1"), w.code_b);
      ui::testing::PressEnter();
    }, ui::kModalOk);
    ui::testing::DoubleClick(*form.StatusBar1);
    EXPECT_EQ(table.FieldByName("code").AsString(), w.code_b);
    // The index name is the table name less ".db".
    EXPECT_EQ(unit->LocateIndexName, w.table.substr(0, w.table.size() - 3));
    form.Close();
    window.reset();
  }
}

TEST_F(SingleTableWindowTest, EnterBreaksTheRemarkLineAndMovesOnFromAnEdit) {
  TF_sjgxq& form = Open<TF_sjgxq>();
  ui::DBMemo* remark = form.MemoOf("Bz");
  ASSERT_NE(remark, nullptr);
  ui::testing::Type(*remark, "第一行");
  // Inside the remark memo, Enter breaks the line and focus stays in the memo.
  ui::testing::PressEnter();
  ui::testing::Type(*remark, "第二行");
  EXPECT_EQ(remark->Text(), "第一行\n第二行");
  EXPECT_EQ(ui::testing::FocusedName(), "DBMemo_Bz");

  ui::testing::Type(*form.DBEdit1, "0001");
  // In an ordinary edit, Enter moves focus on to the next control.
  ui::testing::PressEnter();
  EXPECT_NE(ui::testing::FocusedName(), "DBEdit1");
}

}  // namespace
}  // namespace veltra::entry
