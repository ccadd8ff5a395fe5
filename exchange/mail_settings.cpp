/*
 * Binds the edit boxes of a mail settings window to the table mailinit.db and supplies helpers the
 * mail windows share. They enable the connect and disconnect buttons, connect or disconnect a
 * server while keeping the status bar text and the main unit's MailConnected flag in step, and lay
 * out edit rows, an attachment box and the window itself. Each edit made by BoundEdit writes
 * through DataSource2 into Table2, and SaveAndClose posts that record before closing.
 */
#include "exchange/mail_settings.h"

#include <QHBoxLayout>
#include <QLabel>

namespace veltra::exchange {

// The table name is set here, so Open only needs to activate the table.
MailSettings::MailSettings(db::Database& database) : Table2(database) { Table2.SetTableName("mailinit.db"); }

void MailSettings::Open() { Table2.Open(); }

ui::DBEdit* MailSettings::BoundEdit(QWidget* parent, const char* name, const char* field) {
  auto* edit = new ui::DBEdit(parent, name);
  edit->SetDataSource(&DataSource2);
  edit->SetDataField(field);
  return edit;
}

// An inactive table is left alone. Edit then Post on a non-empty table writes the current record
// with what the bound edits hold. An empty table has no record to post, so it is only closed.
void MailSettings::SaveAndClose() {
  if (!Table2.Active()) return;
  if (!Table2.IsEmpty()) {
    Table2.Edit();
    Table2.Post();
  }
  Table2.Close();
}

// The action button is enabled in both states, whatever `connected` is.
void ShowConnection(bool connected, ui::Button* connect, ui::Button* disconnect, ui::Button* action) {
  connect->setEnabled(!connected);
  disconnect->setEnabled(connected);
  action->setEnabled(true);
}

void DisableWhileBusy(std::initializer_list<ui::Button*> buttons) {
  for (ui::Button* button : buttons) button->setEnabled(false);
}

// A missing port is thrown as a MailError inside the try, so it takes the same path as a failed
// connect: failure text on the status bar and the flag cleared. Exceptions of other types pass
// through and leave the flag as it was.
void ConnectServer(mainunit::MainUnit& main, std::optional<int> port, const std::function<void(int)>& connect,
                   ui::StatusBar* status, const std::string& failure) {
  try {
    if (!port) throw mail::MailError("端口无效");
    connect(*port);
    status->SetSimpleText("服务器已连接");
    main.MailConnected = true;
  } catch (const mail::MailError& error) {
    status->SetSimpleText(FailureText(failure, error));
    main.MailConnected = false;
  }
}

// Only a MailCutOff adds its own text. For example, words "连接失败" and a cut-off error "x" give
// "连接失败：x", while any other MailError gives the words alone.
std::string FailureText(const std::string& words, const mail::MailError& error) {
  return dynamic_cast<const mail::MailCutOff*>(&error) != nullptr ? words + "：" + error.what() : words;
}

void DisconnectServer(mainunit::MainUnit& main, const std::function<void()>& disconnect, ui::StatusBar* status) {
  disconnect();
  status->SetSimpleText("服务器已断开");
  main.MailConnected = false;
}

// Each edit takes two cells: its caption label, then the edit. Two edits fill columns 0 to 3 of
// `row`. Each label gets its edit's parent.
void AddEditRow(QGridLayout* grid, int row, std::initializer_list<CaptionedEdit> edits) {
  int column = 0;
  for (const CaptionedEdit& edit : edits) {
    grid->addWidget(new QLabel(QString::fromUtf8(edit.caption), edit.edit->parentWidget()), row, column++);
    grid->addWidget(edit.edit, row, column++);
  }
}

QVBoxLayout* AttachmentBox(QWidget* parent, ui::ListBox* list, std::initializer_list<ui::Button*> buttons) {
  auto* box = new QVBoxLayout;
  box->addWidget(new QLabel(QStringLiteral("附件："), parent));
  box->addWidget(list);
  // With no buttons, no empty row layout is added under the list.
  if (buttons.size() > 0) {
    auto* row = new QHBoxLayout;
    for (ui::Button* button : buttons) row->addWidget(button);
    box->addLayout(row);
  }
  return box;
}

// The pages get stretch 1 and take all spare height. The status bar sits flush with the bottom
// edge.
void LayOutMailWindow(QWidget* window, QWidget* pages, ui::StatusBar* status) {
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(4, 4, 4, 0);
  layout->addWidget(pages, 1);
  layout->addWidget(status);
}

}  // namespace veltra::exchange
