/*
 * A window that shows either a table file picked in the shared open dialog or the rows of the
 * statement typed in the memo, in one grid fed through DataSource1. The result buttons act on
 * whichever data set is shown. They can save it as a table with the grid's titles and widths,
 * transpose it into a table that Query1 then shows, or save it as the printout's input and show
 * the printout. Packing and emptying apply only while the opened table is shown. Most actions
 * first call PostPendingEdit, so an unposted grid edit is written before the table is closed,
 * replaced or read.
 */
#include "dbtool/db_tool.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

#include "dbtool/grid_columns.h"
#include "dbtool/save_data_set_as_table.h"
#include "dbtool/save_file_name.h"
#include "dbtool/statement_runner.h"
#include "dbtool/table_maintenance.h"
#include "dbtool/transpose.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/event_handler.h"
#include "platform/ui/message_box.h"
#include "dbtool/change_c.h"
#include "dbtool/grid_layout.h"

namespace veltra::dbtool {

// Lays out the grid and navigator above the memo in a vertical splitter, with the button row
// below, and connects each event to its handler.
TF_db_tool::TF_db_tool(db::Database& database, ui::OpenDialog& open_dialog, ui::SaveDialog& save_dialog)
    : Form("F_db_tool"),
      Table1(database),
      Query1(database),
      database_(database),
      OpenDialog1(open_dialog),
      SaveDialog1(save_dialog) {
  SetCaption("数据库工具");
  SetClientSize(640, 420);
  SetCentred(true);
  // Its grid heads the columns with the fields' own names; its errors name them so.
  ui::ShowsFieldNames(*this);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  auto* upper = new QWidget(splitter);
  auto* upper_layout = new QVBoxLayout(upper);
  upper_layout->setContentsMargins(0, 0, 0, 0);
  DBGrid1.setParent(upper);
  DBNavigator1.setParent(upper);
  upper_layout->addWidget(&DBGrid1);
  upper_layout->addWidget(&DBNavigator1);
  Memo1.setParent(splitter);
  Memo1.setMinimumHeight(38);
  // The memo starts at its minimum height, and the grid takes the rest of the splitter.
  splitter->setSizes({380, 38});
  auto* buttons = new QHBoxLayout;
  // Buttons appear in the order of this list, not in the order of their numbers.
  for (ui::Button* button : {&Button1, &Button2, &Button6, &Button7, &Button8, &Button5, &Button3, &Button4}) {
    buttons->addWidget(button);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);
  layout->addLayout(buttons);

  DBGrid1.SetDataSource(&DataSource1);
  DBNavigator1.SetDataSource(&DataSource1);
  // These need something shown: they stay off until a table is opened or a statement returns rows.
  for (ui::Button* button : {&Button2, &Button6, &Button7, &Button8}) button->setEnabled(false);

  OnActivate = [this] { FormActivate(); };
  OnClose = [this](bool&) { FormClose(); };
  Button1.OnClick = [this] { OpenTableFile(); };
  Button2.OnClick = [this] { Button2Click(); };
  Button3.OnClick = [this] { Button3Click(); };
  Button4.OnClick = [this] { Close(); };
  Button5.OnClick = [this] { Button5Click(); };
  Button6.OnClick = [this] { Button6Click(); };
  Button7.OnClick = [this] { Button7Click(); };
  Button8.OnClick = [this] { Button8Click(); };
  DBGrid1.OnDblClick = [this] { DBGrid1DblClick(); };
  // A record saved here is on the disk itself when the post returns.
  Table1.AfterPost = [](db::DataSet& table) { table.FlushBuffers(); };
}

TF_db_tool::~TF_db_tool() = default;

void TF_db_tool::FormActivate() {
  // Recomputed on each activation; saving and the column editor both read it.
  GridCharWidth = GridCharWidthOf(DBGrid1);
  // Once something is shown, activating again keeps it; otherwise the view is reset and the user
  // is asked for a file at once.
  if (Table1.Active() || Query1.Active()) return;
  DataSource1.SetDataSet(nullptr);
  for (ui::Button* button : {&Button2, &Button6, &Button7, &Button8}) button->setEnabled(false);
  OpenTableFile();
}

void TF_db_tool::PostPendingEdit() {
  if (Table1.State() == db::DataSetState::Edit || Table1.State() == db::DataSetState::Insert) {
    Table1.Post();
  }
}

void TF_db_tool::OpenTableFile() {
  // Posting comes first because Table1 is closed below; a cancelled dialog still leaves the edit
  // posted and the view unchanged.
  PostPendingEdit();
  OpenDialog1.title = "请选择数据库文件";
  OpenDialog1.file_name.clear();  // the shared dialog may hold another window's choice
  if (!OpenDialog1.Execute()) return;
  // Closed before renaming, so the next Open reads the newly chosen file.
  Table1.Close();
  Table1.SetTableName(OpenDialog1.file_name);
  Table1.Open();
  DataSource1.SetDataSet(&Table1);
  EnableResultButtons();
  Button7.setEnabled(true);
  Button8.setEnabled(true);
}

void TF_db_tool::EnableResultButtons() {
  Button2.setEnabled(true);
  Button6.setEnabled(true);
}

db::DataSet& TF_db_tool::ShownDataSet() {
  if (ShowsTable()) return Table1;
  return Query1;
}

// The memo's lines replace Query1's statement. A statement that returns no rows only reports how
// many rows it changed, and the grid keeps what it showed before.
void TF_db_tool::Button5Click() {
  PostPendingEdit();
  Query1.SQL.Clear();
  for (const std::string& line : Memo1.Lines()) Query1.SQL.Add(line);
  // The busy cursor lives only inside this lambda, so it is gone before any notice appears.
  const StatementOutcome outcome = [this] {
    const ui::BusyCursor busy;
    return RunStatement(Query1);
  }();
  if (!outcome.has_rows) {
    ui::ShowNotice(RowsChangedNotice(outcome.rows_changed), kStatementNoticeTitle);
    return;
  }
  ShowQuery();
}

void TF_db_tool::ShowQuery() {
  DataSource1.SetDataSet(&Query1);
  EnableResultButtons();
  // Packing and emptying apply to an opened table only.
  Button7.setEnabled(false);
  Button8.setEnabled(false);
}

void TF_db_tool::SaveShown(const std::string& name) {
  PostPendingEdit();
  // The grid's titles and widths go with the data. SaveDataSetAsTable refuses the save when the
  // grid's column count differs from the data set's field count.
  const GridColumns columns = GridLayout(DBGrid1, GridCharWidth);
  SaveDataSetAsTable(database_, ShownDataSet(), &columns, name);
}

void TF_db_tool::Button2Click() {
  SaveDialog1.title = "请选择存盘文件名";
  SaveDialog1.file_name.clear();
  if (!SaveDialog1.Execute()) return;
  SaveDialog1.file_name = WithFilterExtension(SaveDialog1.file_name, SaveDialog1.filter_index);
  SaveShown(SaveDialog1.file_name);
}

// Query1's statement is replaced by a select on the transposed table, so running the memo again is
// needed to get the earlier rows back.
void TF_db_tool::Button6Click() {
  PostPendingEdit();
  TransposeToTable(database_, ShownDataSet());
  // What follows (另存, 打印) acts on the transposed rows.
  Query1.Close();
  Query1.SQL.Clear();
  Query1.SQL.Add("Select * from " + std::string(kTransposedTable));
  Query1.Open();
  ShowQuery();
}

void TF_db_tool::Button7Click() {
  // Also checked here, not only through the disabled buttons, so a query is never packed.
  if (ShowsTable()) PackOpenedTable(Table1);
}

void TF_db_tool::Button8Click() {
  // The question defaults to No, so only an explicit yes empties the table.
  if (ShowsTable() && ui::AskYesNo("是否真要清空数据库", "提示信息", ui::Answer::No)) EmptyOpenedTable(Table1);
}

void TF_db_tool::Button3Click() {
  // Saving under kPrintoutTable also rewrites the printout's column captions before the printout
  // is shown, if a viewer is set.
  SaveShown(std::string(kPrintoutTable));
  if (ShowPrintout) ShowPrintout();
}

void TF_db_tool::DBGrid1DblClick() {
  const int column = DBGrid1.SelectedColumn();
  // A negative or out-of-range selection, as when no column is selected, does nothing.
  if (column < 0 || column >= DBGrid1.ColumnCount()) return;
  // The column editor is created on first use and kept for later double clicks.
  if (!F_change_c) F_change_c = std::make_unique<TF_change_c>();
  F_change_c->EditColumn(DBGrid1.Column(column), GridCharWidth);
}

void TF_db_tool::FormClose() {
  PostPendingEdit();
  Table1.Close();
  Query1.Close();
}

}  // namespace veltra::dbtool
