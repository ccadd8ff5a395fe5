/*
 * Builds a data-entry window from the frame's description. Each page becomes a tab that holds
 * either a scrolling form of labelled edits laid out from schema placements, or one or two grids
 * for a detail table; a tool bar, a hidden progress bar and a status bar sit below. User actions
 * go to the frame, and the frame's OnViewChanged callback runs ApplyView, which copies the frame's
 * view state onto tabs, key edits, buttons, grids and bars. Edits and memos are kept in lists, so
 * EditOf, DetailEditOf and MemoOf find them by field name, ignoring ASCII case.
 */
#include "entry/entry_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "entry/change_r.h"
#include "mainunit/on_exit.h"
#include "platform/text/ascii.h"
#include "platform/ui/component.h"
#include "platform/ui/event_handler.h"
#include "platform/ui/ui_service.h"
#include "schema/schema.h"

namespace veltra::entry {

namespace {

// Label/edit pairs per grid row in a page's ordinary part; each pair takes two grid columns, so
// such a grid is four columns wide.
constexpr int kEditsPerRow = 2;

// Callers span the returned heading across every column of their grid.
QLabel* SectionTitle(QWidget* parent, const std::string& text) {
  auto* label = new QLabel(ui::ToQString(text), parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  // A heading over a narrow column of sections takes two lines.
  label->setWordWrap(true);
  return label;
}

// The fields of one section under one heading, sections in the order they
// first appear, fields in their order within each: a table may interleave
// two parallel sections (unit 1, unit 2) field by field.
std::vector<const schema::Placement*> GroupedBySection(std::vector<const schema::Placement*> places) {
  // Distinct sections in order of first appearance: sections A, B, A, B give [A, B]; the empty
  // section counts as one too.
  std::vector<std::string> order;
  for (const schema::Placement* place : places) {
    if (std::find(order.begin(), order.end(), place->section) == order.end()) order.push_back(place->section);
  }
  // A placement's rank is its section's index in order, found by linear search.
  const auto rank = [&order](const schema::Placement* place) {
    return std::find(order.begin(), order.end(), place->section) - order.begin();
  };
  // stable_sort keeps each section's own field order: a1 b1 a2 b2 becomes a1 a2 b1 b2.
  std::stable_sort(places.begin(), places.end(),
                   [&rank](const schema::Placement* a, const schema::Placement* b) { return rank(a) < rank(b); });
  return places;
}

}  // namespace

// Returns a function that makes a bold, italic, 20-pixel title label and, only when the subtitle
// is non-empty, a plain subtitle label, both owned by the page; BuildFormPage centres them at the
// top of the first page.
std::function<std::vector<QWidget*>(QWidget& page)> CoverHeading(std::string title, std::string subtitle) {
  return [title = std::move(title), subtitle = std::move(subtitle)](QWidget& page) {
    auto* heading = new QLabel(ui::ToQString(title), &page);
    QFont font = heading->font();
    font.setBold(true);
    font.setItalic(true);
    font.setPixelSize(20);
    heading->setFont(font);
    std::vector<QWidget*> lines{heading};
    if (!subtitle.empty()) lines.push_back(new QLabel(ui::ToQString(subtitle), &page));
    return lines;
  };
}

EntryWindow::EntryWindow(std::unique_ptr<EntryFrame> frame, EntryWindowParts parts)
    : ui::Form(parts.form_name), frame_(std::move(frame)), parts_(std::move(parts)) {
  SetClientSize(parts_.width, parts_.height);
  SetCentred(true);
  SetKeyPreview(true);
  SetFontHeight(14);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  PageControl1 = new ui::PageControl(this, "PageControl1");
  layout->addWidget(PageControl1, 1);
  // A page becomes grids only when it names a detail (detail >= 0) and an upper grid; every other
  // page is a form, and only index 0 gets the cover heading.
  const std::vector<PageDescription>& pages = frame_->Description().pages;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    auto* sheet = new ui::TabSheet(PageControl1, pages[i].name, pages[i].caption);
    TabSheets.push_back(sheet);
    if (pages[i].detail >= 0 && !pages[i].upper_grid.empty()) {
      detail_pages_.push_back(BuildDetailPage(*sheet, pages[i]));
    } else {
      BuildFormPage(*sheet, pages[i], i == 0);
    }
  }
  // A window of one scroll box has no tabs to pick.
  if (pages.size() == 1) PageControl1->tabBar()->hide();

  // Added after the page control, so the tool bar, progress bar and status bar stack under the
  // pages in that order.
  BuildToolBar();
  layout->addWidget(ToolBar1);
  ProgressBar1 = new ui::ProgressBar(this, "ProgressBar1");
  // Hidden until ApplyView finds view.progress.visible set.
  ProgressBar1->hide();
  layout->addWidget(ProgressBar1);
  StatusBar1 = new ui::StatusBar(this, "StatusBar1");
  layout->addWidget(StatusBar1);

  PageControl1->OnChange = [this] { PageControl1Change(); };
  StatusBar1->OnDblClick = [this] { StatusBar1DblClick(); };
  OnActivate = [this] { FormActivate(); };
  OnClose = [this](bool& allow) { FormClose(allow); };
  OnKeyPress = [this](int& key) { FormKeyPress(key); };
  // The frame calls OnViewChanged for any change of its view; OnProgress only moves the bar's
  // position and leaves the rest of the window as it is.
  frame_->OnViewChanged = [this] { ApplyView(); };
  frame_->OnProgress = [this] { ProgressBar1->SetPosition(frame_->View().progress.position); };
}

// Both callbacks capture this; clearing them keeps the frame from calling into a window whose
// destructor has begun.
EntryWindow::~EntryWindow() {
  frame_->OnViewChanged = nullptr;
  frame_->OnProgress = nullptr;
}

// Master edits are stored with detail -1, so this finds only edits of the master table.
ui::DBEdit* EntryWindow::EditOf(const std::string& field) const { return FindEdit(-1, field); }

ui::DBEdit* EntryWindow::DetailEditOf(int detail, const std::string& field) const { return FindEdit(detail, field); }

// Memos are stored by field name alone, so the first memo with a matching name is returned,
// whichever table it edits; null when none matches.
ui::DBMemo* EntryWindow::MemoOf(const std::string& field) const {
  for (const auto& [name, memo] : memos_) {
    if (text::EqualsIgnoreAsciiCase(name, field)) return memo;
  }
  return nullptr;
}

// Linear search over every bound edit; the first match of both detail and field wins, and null
// means none.
ui::DBEdit* EntryWindow::FindEdit(int detail, const std::string& field) const {
  for (const BoundEdit& bound : edits_) {
    if (bound.detail == detail && text::EqualsIgnoreAsciiCase(bound.field, field)) return bound.edit;
  }
  return nullptr;
}

void EntryWindow::BuildFormPage(ui::TabSheet& sheet, const PageDescription& page, bool cover) {
  const EntryDescription& description = frame_->Description();
  const int detail = page.detail;
  // A negative detail means the master table; otherwise detail indexes description.details.
  const std::string& file = detail < 0 ? description.master.file : description.details[detail].file;
  auto* outer = new QVBoxLayout(&sheet);
  auto* scroll = new QScrollArea(&sheet);
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll);
  auto* content = new QWidget(scroll);
  scroll->setWidget(content);
  auto* column = new QVBoxLayout(content);
  if (cover && parts_.cover_heading) {
    for (QWidget* line : parts_.cover_heading(*content)) column->addWidget(line, 0, Qt::AlignHCenter);
  }
  // Every placement the table's schema puts on this page, regrouped so each section is contiguous.
  std::vector<const schema::Placement*> places = GroupedBySection(schema::FindTable(file)->PlacementsOn(page.name));
  // What stands above a dividing line or beside the sections in columns.
  const FormLayout& form = parts_.form_layout;
  // The first placement of the figures_from field starts the part under the dividing line; when
  // figures_from is empty or never found, figures is end and no line is drawn.
  const auto figures = std::find_if(places.begin(), places.end(), [&form](const schema::Placement* place) {
    return !form.figures_from.empty() && text::EqualsIgnoreAsciiCase(place->field, form.figures_from);
  });
  // Only when section_columns is above 1 does the first sectioned placement ahead of figures start
  // the column layout; otherwise sections equals figures.
  const auto sections = std::find_if(places.begin(), figures, [&form](const schema::Placement* place) {
    return form.section_columns > 1 && !place->section.empty();
  });
  // head is everything before the columns; with no columns it is every placement ahead of figures.
  const std::vector<const schema::Placement*> head(places.begin(), sections);
  // Column layout: head in a group box at two pairs a row, then each section one pair a row in its
  // own column.
  if (sections != figures) {
    auto* box = new QGroupBox(content);
    AddEdits(*box, *new QGridLayout(box), 0, kEditsPerRow, detail, head);
    column->addWidget(box);
    auto* columns = new QHBoxLayout();
    std::vector<std::pair<QGridLayout*, int>> stacks;  // each column's grid and its next row
    for (int i = 0; i < form.section_columns; ++i) {
      stacks.emplace_back(new QGridLayout(), 0);
      columns->addLayout(stacks.back().first, 1);
    }
    // One section a column; those beyond the last column stand under it.
    int section = -1;
    // Because places are grouped, [from, to) is one whole section.
    for (auto from = sections; from != figures;) {
      const auto to = std::find_if(from, figures, [from](const schema::Placement* p) { return p->section != (*from)->section; });
      // With three columns and five sections, sections 0, 1 and 2 take columns 0, 1 and 2, while
      // sections 3 and 4 stack under section 2 in the last column.
      auto& [grid, row] = stacks[std::min(++section, form.section_columns - 1)];
      row = AddEdits(*content, *grid, row, 1, detail, {from, to});
      from = to;
    }
    // A stretching row after each column's last row keeps short columns at the top rather than
    // spread out.
    for (auto& [grid, row] : stacks) grid->setRowStretch(row, 1);
    column->addLayout(columns);
  } else {
    auto* grid = new QGridLayout();
    AddEdits(*content, *grid, 0, kEditsPerRow, detail, head);
    column->addLayout(grid);
  }
  // Figures use form.figures_per_row pairs a row instead of kEditsPerRow.
  if (figures != places.end()) {
    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setObjectName("DividingLine");
    column->addWidget(line);
    auto* grid = new QGridLayout();
    AddEdits(*content, *grid, 0, form.figures_per_row, detail, {figures, places.end()});
    column->addLayout(grid);
  }
  // Keeps the form at the top of the scroll area when it is shorter than the view.
  column->addStretch(1);
}

// Lays out places from grid row row, per_row label/edit pairs a row, bound to the master or detail
// source, and returns the next free row. Example: per_row 2, three plain edits from row 0 fill
// (0,0), (0,1), (1,0); column ends at 1, so row 2 is returned.
int EntryWindow::AddEdits(QWidget& content, QGridLayout& grid, int row, int per_row, int detail,
                          const std::vector<const schema::Placement*>& places) {
  const EntryDescription& description = frame_->Description();
  const std::string& file = detail < 0 ? description.master.file : description.details[detail].file;
  const schema::TableDef* table = schema::FindTable(file);
  db::DataSource* source = detail < 0 ? &frame_->MasterSource() : &frame_->DetailSource(detail);
  // Starts empty, so placements without a section get no heading, while the first named section
  // gets one.
  std::string section;
  int column = 0;
  for (const schema::Placement* place : places) {
    if (place->section != section) {
      section = place->section;
      // A new section starts on a fresh row, leaving a partly filled row as it is.
      if (column != 0) ++row;
      column = 0;
      if (!section.empty()) grid.addWidget(SectionTitle(&content, section), row++, 0, 1, 2 * per_row);
    }
    auto* label = new QLabel(ui::ToQString(place->caption), &content);
    // A field missing from the table gives -1 and falls through to a plain edit.
    const int field = FindField(table->fields, place->field);
    if (field >= 0 && table->fields[field].type == FieldType::Memo) {
      // A memo takes a row of its own.
      if (column != 0) ++row;
      auto* memo = new ui::DBMemo(&content, "DBMemo_" + place->field);
      memo->SetDataSource(source);
      memo->SetDataField(place->field);
      memos_.emplace_back(place->field, memo);
      grid.addWidget(label, row, 0);
      // The memo fills from grid column 1 to the end: 2 * per_row - 1 columns, three when per_row
      // is 2.
      grid.addWidget(memo, row++, 1, 1, 2 * per_row - 1);
      column = 0;
      continue;
    }
    // Only the master table's key field is the key; detail fields never are.
    const bool key = detail < 0 && text::EqualsIgnoreAsciiCase(place->field, description.master.key_field);
    auto* edit = new ui::DBEdit(&content, key ? "DBEdit1" : "DBEdit_" + place->field);
    if (key) {
      label->setObjectName("Label2");
      Label2 = label;
      DBEdit1 = edit;
      // Kept so ApplyView can restore the caption after showing the read-only one.
      key_caption_ = label->text();
    }
    edit->SetDataSource(source);
    edit->SetDataField(place->field);
    edits_.push_back({place->field, detail, edit});
    grid.addWidget(label, row, 2 * column);
    grid.addWidget(edit, row, 2 * column + 1);
    // A full row wraps to the next one.
    if (++column == per_row) {
      column = 0;
      ++row;
    }
    // A field with codes gets them listed under its edit, as a row of its own.
    const std::string& codes = table->CodesOf(place->field);
    if (!codes.empty()) {
      // The form prints the codes beside the edit; here they take a line of their own.
      if (column != 0) ++row;
      column = 0;
      // Users key codes from it: plain readable text, its wrapped lines spaced apart.
      auto* list = new QLabel(&content);
      list->setTextFormat(Qt::RichText);
      // The caption and codes are HTML-escaped, so they show literally inside the rich-text
      // paragraph that sets the line spacing.
      list->setText("<p style=\"line-height:130%\">" + ui::ToQString(place->caption + ": " + codes).toHtmlEscaped() + "</p>");
      list->setObjectName(ui::ToQString("Codes_" + place->field));
      list->setWordWrap(true);
      list->setTextInteractionFlags(Qt::TextSelectableByMouse);
      grid.addWidget(list, row++, 0, 1, 2 * per_row);
    }
  }
  // A partly filled last row counts as used.
  return column != 0 ? row + 1 : row;
}

// Builds a detail page: an optional scope box, the upper grid, and an optional lower grid, all
// bound to the detail's source. Columns come from the page's placements in schema order.
EntryWindow::DetailPage EntryWindow::BuildDetailPage(ui::TabSheet& sheet, const PageDescription& description) {
  const int detail = description.detail;
  auto* layout = new QVBoxLayout(&sheet);
  DetailPage page{detail, nullptr, nullptr, nullptr};
  if (!description.scope_box.empty()) {
    page.scope = new ui::ComboBox(&sheet, description.scope_box, {kScopeCurrent, kScopeAll});
    layout->addWidget(page.scope, 0, Qt::AlignLeft);
    page.scope->OnChange = [this, detail] { ScopeChange(detail); };
  }
  page.upper = new ui::DBGrid(&sheet, description.upper_grid);
  layout->addWidget(page.upper, 1);
  if (!description.lower_grid.empty()) {
    page.lower = new ui::DBGrid(&sheet, description.lower_grid);
    layout->addWidget(page.lower, 1);
  }
  const schema::TableDef* table = schema::FindTable(frame_->Description().details[detail].file);
  for (const schema::Placement* place : table->PlacementsOn(description.name)) {
    // A placement goes to the lower grid unless its section names the upper grid or there is no
    // lower grid.
    ui::DBGrid* grid = place->section == description.upper_grid || !page.lower ? page.upper : page.lower;
    // A width of zero or less is passed on as -1.
    grid->AddColumn(place->field, place->caption, place->width > 0 ? place->width : -1);
  }
  for (ui::DBGrid* grid : {page.upper, page.lower}) {
    if (grid) grid->SetDataSource(&frame_->DetailSource(detail));
  }
  return page;
}

// Matches the grid's object name exactly, case included, unlike the edit lookups.
ui::DBGrid* EntryWindow::Grid(const std::string& name) const {
  for (const DetailPage& page : detail_pages_) {
    for (ui::DBGrid* grid : {page.upper, page.lower}) {
      if (grid && grid->objectName().toStdString() == name) return grid;
    }
  }
  return nullptr;
}

void EntryWindow::FocusFirstCell() {
  for (DetailPage& page : detail_pages_) {
    // Only the page whose detail is the frame's current table and whose upper grid is on screen
    // takes focus.
    if (&frame_->Detail(page.detail) != frame_->CurrentTable() || !page.upper->isVisible()) continue;
    // A new row is keyed in from its sequence number on.
    page.upper->SetSelectedColumn(0);
    page.upper->setFocus(Qt::OtherFocusReason);
  }
}

void EntryWindow::BuildToolBar() {
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  // Eleven captioned buttons and the switch must fit the window's width.
  ToolBar1->setStyleSheet("QToolButton { padding: 0px 1px; }");
  QFont small = ToolBar1->font();
  small.setPixelSize(12);
  ToolBar1->setFont(small);
  // Every button runs its action and then refreshes the status bar, whatever the action was.
  const auto button = [this](const char* name, const char* caption, std::function<void()> click) {
    auto* b = new ui::ToolButton(ToolBar1, name, caption);
    // A non-positive width leaves the button its natural size.
    if (parts_.tool_button_width > 0) b->setFixedWidth(parts_.tool_button_width);
    b->OnClick = [this, click = std::move(click)] {
      click();
      frame_->UpdateStatusBar();
    };
    return b;
  };
  const ToolBarButtons& offer = frame_->Description().tool_bar;
  if (offer.navigation) {
    button("ToolButton1", "上一记录", [this] { frame_->Prior(); });
    button("ToolButton2", "下一记录", [this] { frame_->Next(); });
    button("ToolButton3", "记录头", [this] { frame_->First(); });
    button("ToolButton4", "记录尾", [this] { frame_->Last(); });
  }
  if (offer.insert) {
    // ToolButton5 and ToolButton9 are kept so ApplyView can enable or disable them; both stay null
    // when the description does not offer them.
    ToolButton5 = button("ToolButton5", "插入记录", [this] {
      frame_->InsertRecord();
      FocusFirstCell();
    });
  }
  button("ToolButton6", "删除记录", [this] { frame_->DeleteRecord(); });
  button("ToolButton7", "存盘", [this] { frame_->SaveRecord(); });
  button("ToolButton8", "取消修改", [this] { frame_->CancelChanges(); });
  if (parts_.import_submission) ToolButton11 = button("ToolButton11", "数据入库", parts_.import_submission);
  if (offer.append) ToolButton9 = button("ToolButton9", "数据追加", [this] { frame_->AppendFromFiles(); });
  button("ToolButton10", "返回", [this] { Close(); });
  // Without the validation switch, ComboBox1 stays null, which FormActivate checks.
  if (!offer.validation_switch) return;
  auto* panel = new QWidget(ToolBar1);
  panel->setObjectName("Panel2");
  auto* panel_layout = new QVBoxLayout(panel);
  panel_layout->setContentsMargins(4, 0, 0, 0);
  ComboBox1 = new ui::ComboBox(panel, "ComboBox1", {kValidationOn, kValidationOff});
  panel_layout->addWidget(ComboBox1);
  ToolBar1->addWidget(panel);
  // Item 0 is kValidationOn, so index 0 turns validation on and any other index turns it off.
  ComboBox1->OnChange = [this] { frame_->SetValidation(ComboBox1->ItemIndex() == 0); };
}

void EntryWindow::ApplyView() {
  const EntryViewState& view = frame_->View();
  // The first tab always stays; every later one shows only while master_pages_shown is set.
  for (std::size_t i = 1; i < TabSheets.size(); ++i) TabSheets[i]->SetTabVisible(view.master_pages_shown);
  PageControl1->SetActivePage(TabSheets[view.page]);
  const EntryDescription& description = frame_->Description();
  if (DBEdit1 != nullptr) {
    const std::string& read_only = description.read_only_key_caption;
    // The read-only caption replaces the stored one only when the key is locked and a read-only
    // caption is given.
    Label2->setText(view.key_editable || read_only.empty() ? key_caption_ : ui::ToQString(read_only));
    DBEdit1->setEnabled(view.key_editable);
  }
  // Each detail's sequence-field edit, where a form page has one, follows that detail's own
  // editable flag.
  for (int i = 0; i < frame_->DetailCount(); ++i) {
    if (ui::DBEdit* key = DetailEditOf(i, description.details[i].sequence_field)) {
      key->setEnabled(view.detail_key_editable[i]);
    }
  }
  if (ToolButton5 != nullptr) ToolButton5->setEnabled(view.insert_enabled);
  if (ToolButton9 != nullptr) ToolButton9->setEnabled(view.append_enabled);
  for (DetailPage& page : detail_pages_) {
    // Viewing all enterprises makes both grids read-only and puts the scope box on item 1.
    const bool all = view.scopes[page.detail] == DetailScope::AllEnterprises;
    if (page.scope) page.scope->SetItemIndex(all ? 1 : 0);
    for (ui::DBGrid* grid : {page.upper, page.lower}) {
      if (grid) grid->SetReadOnly(all);
    }
  }
  ProgressBar1->setVisible(view.progress.visible);
  ProgressBar1->SetMax(view.progress.maximum);
  ProgressBar1->SetPosition(view.progress.position);
  TabSheets[0]->setCursor(view.busy ? Qt::WaitCursor : Qt::ArrowCursor);
  StatusBar1->SetSimpleText(view.status);
  // The subclass hook runs last, after all shared state is shown.
  ApplyOwnView();
}

void EntryWindow::FormActivate() {
  // On a screen narrower than 801 pixels, a window whose master table is not yet open moves to the
  // top left corner.
  if (!frame_->Master().Active() && ui::Ui().ScreenWidth() < 801) move(0, 0);
  bool set_up = false;
  // RunHandler returns false when Activate fails.
  if (!ui::RunHandler([&] { set_up = frame_->Activate(); })) {
    // The error is shown; a window without its tables is of no use.
    Close();
    return;
  }
  // When Activate reports a fresh set-up, the validation switch returns to its first item.
  if (set_up && ComboBox1 != nullptr) ComboBox1->SetItemIndex(0);
  ApplyView();
}

void EntryWindow::FormClose(bool& allow) {
  // The window closes only when the frame's Close ran without error.
  allow = ui::RunHandler([this] { frame_->Close(); });
}

void EntryWindow::PageControl1Change() {
  // A page that is not one of TabSheets is ignored.
  const auto wanted = std::find(TabSheets.begin(), TabSheets.end(), PageControl1->ActivePage());
  if (wanted == TabSheets.end()) return;
  // The tab turned before anything was drawn: it stays on the page shown
  // until the frame lets the new one show, so a refusal shows over the
  // page it is about.
  PageControl1->SetActivePage(TabSheets[frame_->View().page]);
  const int page = static_cast<int>(wanted - TabSheets.begin());
  // The frame decides; ApplyView then shows whichever page the view holds, the new one or, on
  // refusal, the old one.
  ui::RunHandler([this, page] { frame_->ShowPage(page); });
  ApplyView();
}

void EntryWindow::ScopeChange(int detail) {
  DetailPage& page = *std::find_if(detail_pages_.begin(), detail_pages_.end(),
                                   [detail](const DetailPage& p) { return p.detail == detail; });
  // Item 1 is all enterprises; any other index is the current one.
  const DetailScope scope = page.scope->ItemIndex() == 1 ? DetailScope::AllEnterprises : DetailScope::CurrentEnterprise;
  // The grids are detached while the link changes under them.
  const auto attach = [&page](db::DataSource* source) {
    for (ui::DBGrid* grid : {page.upper, page.lower}) {
      if (grid) grid->SetDataSource(source);
    }
  };
  attach(nullptr);
  // The guard reattaches the grids to the detail's source when this function is left, after
  // SetDetailScope.
  mainunit::OnExit reattach([&attach, this, detail] { attach(&frame_->DetailSource(detail)); });
  frame_->SetDetailScope(detail, scope);
}

void EntryWindow::StatusBar1DblClick() {
  // The parts' own locate dialog wins; otherwise one TF_change_r is made on first use and kept for
  // later double-clicks.
  frame_->LocateDialog([this] {
    if (parts_.locate_dialog) {
      parts_.locate_dialog();
      return;
    }
    if (!f_change_r_) f_change_r_ = std::make_unique<TF_change_r>(frame_->Main());
    f_change_r_->ShowModal();
  });
}

void EntryWindow::FormKeyPress(int& key) {
  // Only Enter (13) is handled; other keys pass through.
  if (key != 13) return;
  QWidget* focus = focusWidget();
  // Enter in a memo starts a new line of its text.
  if (qobject_cast<ui::DBMemo*>(focus) != nullptr) return;
  // Consumes Enter so it only moves focus.
  key = 0;
  for (DetailPage& page : detail_pages_) {
    // Enter in an upper grid moves to its next column; past the last column, focus goes to the
    // lower grid's first column if there is one.
    if (page.upper->Focused()) {
      if (!page.upper->SelectNextColumn() && page.lower) {
        page.lower->SetSelectedColumn(0);
        page.lower->setFocus(Qt::TabFocusReason);
      }
      return;
    }
    if (page.lower && page.lower->Focused()) {
      page.lower->SelectNextColumn();
      return;
    }
  }
  // Outside the grids, Enter acts like moving to the next control.
  FocusNextControl();
}

}  // namespace veltra::entry
