/*
 * Drives a data-entry window over one master table and a list of detail tables. Each detail is
 * linked to its owner, the master or another detail, through the owner's data source and the chain
 * of owner key fields. The constructor wires every table's post, scroll and error events. Activate
 * runs SetUp, which links the tables, loads their rules, opens them and locates the requested
 * record. Page and scope changes set current_table_ and current_source_, which the status bar
 * reads. Levels are either kMasterLevel or a detail index. OwnedBy, OwnerChain and OwnerKeyFields
 * derive the hierarchy from each detail's owner field.
 */
#include "entry/entry_frame.h"

#include <algorithm>
#include <utility>

#include "entry/frame_parts.h"
#include "entry/schema_tables.h"
#include "mainunit/dataset_helpers.h"
#include "mainunit/on_exit.h"
#include "platform/text/ascii.h"
#include "platform/types/error.h"
#include "platform/ui/error_text.h"
#include "schema/schema.h"

namespace veltra::entry {

// Pairs a detail table with the data source that feeds it. details_ holds each pair through a
// unique_ptr, so a source's address stays put as more are added; SetMasterSource keeps such
// addresses.
struct EntryFrame::DetailTable {
  explicit DetailTable(db::Database& database) : table(std::make_unique<db::Table>(database)) {}
  std::unique_ptr<db::Table> table;
  // Initialized after table by declaration order, so it receives the already created table.
  db::DataSource source{table.get()};
};

EntryFrame::EntryFrame(mainunit::MainUnit& main, mainunit::Prompts& prompts, EntryDescription description)
    : main_(main), prompts_(prompts), description_(std::move(description)), master_(main.Database1) {
  master_.BeforePost = [this](db::DataSet&) { MasterBeforePost(); };
  master_.AfterPost = [this](db::DataSet&) { MasterAfterPost(); };
  master_.AfterScroll = [this](db::DataSet&) { MasterAfterScroll(); };
  master_.OnPostError = [this](db::DataSet&, db::PostError& error, db::PostErrorAction& action) {
    MasterPostError(error);
    // Once the handler has shown the error, the post fails rather than being retried.
    action = db::PostErrorAction::Fail;
  };
  master_source_.OnStateChange = [this](db::DataSource&) { MasterStateChange(); };

  // scopes, detail_key_editable and saved_detail_keys_ grow in step with details_, so one index i
  // serves all of them.
  for (int i = 0; i < static_cast<int>(description_.details.size()); ++i) {
    auto detail = std::make_unique<DetailTable>(main.Database1);
    db::Table& table = *detail->table;
    // Each handler captures the detail's index, not the table, and looks up its description by
    // that index.
    table.BeforePost = [this, i](db::DataSet&) { DetailBeforePost(i); };
    // Detail posts reach the file at once; nothing more to flush.
    table.AfterPost = [this, i](db::DataSet&) { DetailAfterPost(i); };
    table.AfterScroll = [this, i](db::DataSet&) { DetailAfterScroll(i); };
    table.OnPostError = [this, i](db::DataSet&, db::PostError& error, db::PostErrorAction& action) {
      DetailPostError(i, error);
      action = db::PostErrorAction::Fail;
    };
    detail->source.OnStateChange = [this, i](db::DataSource&) { DetailStateChange(i); };
    details_.push_back(std::move(detail));
    view_.scopes.push_back(DetailScope::CurrentEnterprise);
    view_.detail_key_editable.push_back(true);
    saved_detail_keys_.emplace_back();
  }
  // Errors name the fields as the entry windows caption them.
  ui::SetFieldCaptionLookup([](const std::string& table, const std::string& field) {
    const schema::TableDef* def = schema::FindTable(table);
    const schema::Placement* place = def != nullptr ? def->PlacementOf(field) : nullptr;
    if (place == nullptr) return std::string();
    // A field is named by its label's words, without the label's colon.
    std::string caption = place->caption;
    for (const std::string colon : {"：", ":"}) {
      if (caption.ends_with(colon)) caption.resize(caption.size() - colon.size());
    }
    return caption;
  });
}

EntryFrame::~EntryFrame() = default;

db::Table& EntryFrame::Detail(int i) { return *details_[i]->table; }
db::DataSource& EntryFrame::DetailSource(int i) { return details_[i]->source; }

void EntryFrame::Changed() {
  // Suppressed while importing, so a bulk load does not refresh the view on every row.
  if (OnViewChanged && !importing_) OnViewChanged();
}

void EntryFrame::ShowErrorAndAbort(const std::string& text) {
  prompts_.Error(text, frame::kErrorTitle);
  // Throws after showing the message, so the caller's action unwinds at once.
  throw SilentAbort();
}

// --- activation and closing -------------------------------------------------

bool EntryFrame::Activate() {
  // Returns false when the tables are already open, after only refreshing the status bar; returns
  // true after a fresh SetUp.
  if (master_.Active()) {
    UpdateStatusBar();
    return false;
  }
  try {
    SetUp();
  } catch (...) {
    // A half set-up window must not look ready: the next opening starts over.
    CloseTables();
    throw;
  }
  return true;
}

void EntryFrame::CloseTables() {
  // Details close in reverse order, before the master their links read from.
  for (int i = DetailCount() - 1; i >= 0; --i) Detail(i).Close();
  master_.Close();
}

void EntryFrame::SetUp() {
  const std::string& prefix = main_.DataDirPrefix;
  DefineTable(master_, prefix + description_.master.file);
  master_.SetIndexFieldNames(description_.master.id_field);
  for (int i = 0; i < DetailCount(); ++i) {
    db::Table& detail = Detail(i);
    DefineTable(detail, prefix + description_.details[i].file);
    detail.SetIndexName(description_.details[i].index);
    const int owner = description_.details[i].owner;
    // A detail follows its owner's source, so a nested detail moves with its owner detail's
    // current row.
    detail.SetMasterSource(owner == kMasterLevel ? &master_source_ : &DetailSource(owner));
    detail.SetMasterFields(LinkFields(i));
    view_.scopes[i] = DetailScope::CurrentEnterprise;
  }
  // Reset so that packing at Close reflects only deletions made in this opening.
  main_.RecordsDeleted = false;
  main_.SendMarksCleared = false;

  // LoadRules also opens each table, so the master and details open only after all of them are
  // linked.
  LoadRules(master_, description_.master.rule_table);
  for (int i = 0; i < DetailCount(); ++i) LoadRules(Detail(i), description_.details[i].rule_table);

  current_table_ = &master_;
  current_source_ = &master_source_;
  AfterTablesOpened();
  LocateOnOpen();
  // Taken after locating, so later key-change checks compare against the record actually shown.
  saved_report_no_ = MasterKey();

  view_.page = 0;
  // Has an effect only when validation_on_ differs from true, since SetValidation returns early
  // otherwise.
  SetValidation(true);
  SyncPageState();
  LocateDetailOnOpen();
  HideDetailPagesIfEmpty();
}

// Borrows the shared main_.Table1. Rules whose status equals the error marker become constraints
// before the table opens, and edit masks are set after it opens, because fields exist only then.
void EntryFrame::LoadRules(db::Table& table, const std::string& rule_table) {
  db::Table& rules = main_.Table1;
  rules.Close();
  rules.SetTableName(rule_table);
  // Cleared so that index definitions left from the last table this shared cursor held are not
  // carried over.
  rules.GetIndexDefs().clear();
  rules.Open();
  mainunit::OnExit close_rules([&rules] { rules.Close(); });

  db::ConstraintList& constraints = table.Constraints();
  constraints.BeginUpdate();
  constraints.Clear();
  for (rules.First(); !rules.Eof(); rules.Next()) {
    if (rules.FieldByName("status").AsString() == "错误") {
      constraints.Add(rules.FieldByName("field_value").AsString(), rules.FieldByName("field_text").AsString());
    }
  }
  constraints.EndUpdate();
  table.Open();
  for (rules.First(); !rules.Eof(); rules.Next()) {
    const std::string mask = rules.FieldByName("field_mask").AsString();
    if (!mask.empty()) table.FieldByName(rules.FieldByName("field_name").AsString()).SetEditMask(mask);
  }
}

std::string EntryFrame::MasterKey() {
  const std::string& key_field = description_.master.key_field;
  // A master without a key field reports an empty key.
  return key_field.empty() ? std::string() : master_.FieldByName(key_field).AsString();
}

std::string EntryFrame::RestingOrderAfterKeySearch() const {
  const MasterDescription& m = description_.master;
  return m.order_after_key_search.empty() ? m.id_field : m.order_after_key_search;
}

void EntryFrame::LocateOnOpen() {
  // Runs only when the window is opened from a check and the master has a key index. The OnExit
  // restores the resting order even when GotoKey fails or throws.
  if (!main_.OpenedFromCheck || description_.master.key_index.empty()) return;
  master_.SetIndexFieldNames("");
  master_.SetIndexName(description_.master.key_index);
  mainunit::OnExit resting_order([this] {
    master_.SetIndexName("");
    master_.SetIndexFieldNames(RestingOrderAfterKeySearch());
  });
  master_.SetKey();
  master_.FieldByName(main_.LocateKeyField).SetAsString(main_.LocateKeyValue);
  master_.GotoKey();
}

void EntryFrame::LocateDetailOnOpen() {
  if (!main_.OpenedFromCheck || main_.LocateKeyValue2.empty()) return;
  // The fault's row is in a detail of the master: the one that has the
  // faulty field, else the first that has the row.
  std::vector<int> candidates = OwnedBy(kMasterLevel);
  // Only details owned directly by the master can be searched with the master's key alone.
  std::erase_if(candidates, [this](int i) { return description_.details[i].owner != kMasterLevel; });
  // Details with the faulty field come first, keeping description order within each group; for
  // example [0,2,3] with the field only in 2 becomes [2,0,3].
  std::stable_partition(candidates.begin(), candidates.end(), [this](int i) {
    return !main_.LocateFaultField.empty() && Detail(i).FindField(main_.LocateFaultField) != nullptr;
  });
  // The row key is consumed before any early return, so a later opening never sees it.
  const std::string row_key = std::exchange(main_.LocateKeyValue2, std::string());
  if (candidates.empty()) return;
  // When no detail finds the row, the first candidate's page is still shown.
  int located = candidates.front();
  for (int i : candidates) {
    db::Table& detail = Detail(i);
    detail.SetKey();
    detail.FieldByName(description_.master.key_field).SetAsString(main_.LocateKeyValue);
    detail.FieldByName(description_.details[i].sequence_field).SetAsString(row_key);
    if (detail.GotoKey()) {
      located = i;
      break;
    }
  }
  // When no page shows the located detail, the current page stays.
  for (int page = 0; page < static_cast<int>(description_.pages.size()); ++page) {
    if (description_.pages[page].detail == located) {
      ShowPage(page);
      return;
    }
  }
}

void EntryFrame::Close() {
  // Pending edits are posted through the usual rules before closing; a refused post throws and
  // leaves the tables open.
  if (frame::Editing(master_source_.State())) ForcePost(master_);
  for (int i = 0; i < DetailCount(); ++i) {
    if (frame::Editing(DetailSource(i).State())) ForcePost(Detail(i));
  }
  CloseTables();
  // Packing happens only when the description asks for it and this session deleted records.
  if (description_.pack_after_delete && main_.RecordsDeleted) {
    mainunit::PackTable(main_.Database1, master_.TableName());
    for (int i = 0; i < DetailCount(); ++i) mainunit::PackTable(main_.Database1, Detail(i).TableName());
  }
}

// --- switches, pages and scope ---------------------------------------------

void EntryFrame::SetValidation(bool on) {
  // Switching to the current state does nothing, so the constraints are not toggled twice.
  if (on == validation_on_) return;
  validation_on_ = on;
  auto apply = [on](db::Table& table) { on ? table.EnableConstraints() : table.DisableConstraints(); };
  apply(master_);
  for (int i = 0; i < DetailCount(); ++i) apply(Detail(i));
}

void EntryFrame::ShowPage(int page) {
  // A detail page needs its owners stored; one that is refused keeps the
  // user on the page where it can be put right.
  const int detail = description_.pages[page].detail;
  if (detail >= 0) PostEditedOwnerKeys(detail);
  view_.page = page;
  SyncPageState();
}

bool EntryFrame::RowsBeingEdited(int level) {
  for (int i : OwnedBy(level)) {
    if (frame::Editing(DetailSource(i).State())) return true;
  }
  return false;
}

void EntryFrame::UnlockKeysNoLongerEdited() {
  // This only unlocks keys; locking them again is left to SyncPageState.
  if (!RowsBeingEdited(kMasterLevel)) view_.key_editable = true;
  for (int i = 0; i < DetailCount(); ++i) {
    if (!RowsBeingEdited(i)) view_.detail_key_editable[i] = true;
  }
}

void EntryFrame::SyncPageState() {
  const PageDescription& page = description_.pages[view_.page];
  const bool cover_only = description_.actions_on_cover_only;
  // A key stays editable only while no row it owns, directly or through nested details, is in edit
  // or insert.
  view_.key_editable = !RowsBeingEdited(kMasterLevel);
  for (int i = 0; i < DetailCount(); ++i) view_.detail_key_editable[i] = !RowsBeingEdited(i);
  if (page.detail >= 0) {
    const int i = page.detail;
    current_table_ = &Detail(i);
    current_source_ = &DetailSource(i);
    view_.scopes[i] = DetailScope::CurrentEnterprise;
    view_.insert_enabled = true;
    // A detail page may always insert, but it appends only when actions are not confined to the
    // cover.
    view_.append_enabled = !cover_only;
    // Setting the link again would move the rows to their first.
    if (Detail(i).MasterFields() != LinkFields(i)) Detail(i).SetMasterFields(LinkFields(i));
  } else {
    current_table_ = &master_;
    current_source_ = &master_source_;
    const bool cover = view_.page == 0;
    view_.insert_enabled = cover || !cover_only;
    view_.append_enabled = cover || !cover_only;
    // Back on the cover, any detail that was unlinked for an all-enterprises scope is relinked to
    // its owner.
    if (cover) {
      for (int i = 0; i < DetailCount(); ++i) {
        if (Detail(i).MasterFields() != LinkFields(i)) Detail(i).SetMasterFields(LinkFields(i));
      }
    }
  }
  UpdateStatusBar();
}

void EntryFrame::HideDetailPagesIfEmpty() {
  // Applies only when the window is on the master and the master has no records.
  if (!description_.hide_pages_when_empty || current_table_ != &master_ || !master_.IsEmpty()) return;
  view_.master_pages_shown = false;
  ShowPage(0);
}

void EntryFrame::SetDetailScope(int detail, DetailScope scope) {
  db::Table& table = Detail(detail);
  if (scope == DetailScope::AllEnterprises) {
    // Posted first because unlinking moves the detail's cursor off the edited row.
    if (frame::Editing(DetailSource(detail).State())) ForcePost(table);
    // With no master fields, the detail shows the rows of every owner, and inserting is turned off
    // because a new row would have no owner.
    table.SetMasterFields("");
    view_.insert_enabled = false;
    table.First();
  } else {
    table.SetMasterFields(LinkFields(detail));
    view_.insert_enabled = true;
  }
  view_.scopes[detail] = scope;
  UpdateStatusBar();
}

void EntryFrame::SetCurrentTable(int kind) {
  // Kind 0 is the master and kind k is detail k-1, matching what KindOf returns.
  current_table_ = kind == 0 ? &master_ : &Detail(kind - 1);
  current_source_ = kind == 0 ? &master_source_ : &DetailSource(kind - 1);
}

void EntryFrame::UpdateStatusBar() {
  // Skipped while importing, and while the current table is closed, since RecNo and RecordCount
  // need an open table.
  if (!current_table_->Active() || importing_) return;
  db::Table& table = *current_table_;
  const StatusLineForm& form = description_.status_line;
  const std::string colon = form.blank_after_colon ? ": " : ":";
  std::string status;
  if (!form.key_label.empty()) {
    // A row shown under its owner carries the owner's number, a new one
    // before it is stored too.
    db::Table& keyed = table.MasterFields().empty() ? table : master_;
    const db::Field* key = keyed.FindField(description_.master.key_field);
    status = form.key_label + colon + (key ? key->AsString() : std::string()) + "  ";
  }
  // Example: "当前记录:3  总记录:12  未修改" plus the key label when the description has one, and the
  // suffix.
  view_.status = status + "当前记录" + colon + std::to_string(table.RecNo()) +
                 "  总记录" + colon + std::to_string(table.RecordCount()) +
                 (frame::Editing(current_source_->State()) ? "  已修改" : "  未修改") + StatusSuffix();
  Changed();
}

void EntryFrame::LocateDialog(const std::function<void()>& dialog) {
  db::Table& table = description_.locate_on_master_always ? master_ : *current_table_;
  // A table without a key has nothing to locate by.
  if (!table.MasterFields().empty() || description_.master.key_index.empty()) return;
  main_.LocateTable = &table;
  // The key field is handed over in lower case.
  main_.LocateKeyField = text::ToAsciiLower(description_.master.key_field);
  main_.LocateKeyValue.clear();
  main_.LocateIndexName = description_.master.key_index;
  dialog();
  // The dialog may have moved the master, so the saved key follows the record now shown.
  saved_report_no_ = MasterKey();
  UpdateStatusBar();
}

// --- levels: which detail owns which, and the keys a row takes ------------

db::Table& EntryFrame::LevelTable(int level) { return level == kMasterLevel ? master_ : Detail(level); }

const std::string& EntryFrame::LevelKeyField(int level) const {
  // A level's key is the master's key field for the master and the sequence field for a detail.
  return level == kMasterLevel ? description_.master.key_field : description_.details[level].sequence_field;
}

std::string& EntryFrame::SavedKey(int level) {
  return level == kMasterLevel ? saved_report_no_ : saved_detail_keys_[level];
}

// Walks each detail's owner links up to the level or the master, so nested details count too. With
// 1 owned by 0 and 2 by 1, OwnedBy(0) gives [1,2], and OwnedBy(kMasterLevel) gives every detail.
// Owner links must end at the master, or this loop never stops.
std::vector<int> EntryFrame::OwnedBy(int level) const {
  std::vector<int> owned;
  for (int i = 0; i < DetailCount(); ++i) {
    int owner = description_.details[i].owner;
    while (owner != level && owner != kMasterLevel) owner = description_.details[owner].owner;
    if (owner == level) owned.push_back(i);
  }
  return owned;
}

// Lists the owners from the master down, without the detail itself; for detail 2 under 1 under 0,
// the result is [kMasterLevel,0,1].
std::vector<int> EntryFrame::OwnerChain(int detail) const {
  std::vector<int> owners;
  for (int owner = description_.details[detail].owner; owner != kMasterLevel; owner = description_.details[owner].owner) {
    owners.insert(owners.begin(), owner);
  }
  owners.insert(owners.begin(), kMasterLevel);
  return owners;
}

// Built recursively: the master's key field, then each intermediate owner's sequence field; for
// detail 2 above, the result is [master key, seq of 0, seq of 1].
std::vector<std::string> EntryFrame::OwnerKeyFields(int detail) const {
  const int owner = description_.details[detail].owner;
  if (owner == kMasterLevel) return {description_.master.key_field};
  std::vector<std::string> fields = OwnerKeyFields(owner);
  fields.push_back(description_.details[owner].sequence_field);
  return fields;
}

std::string EntryFrame::LinkFields(int detail) const {
  std::string link;
  // The fields are joined with semicolons, as in "key;seq0;seq1", the form SetMasterFields takes.
  for (const std::string& field : OwnerKeyFields(detail)) link += (link.empty() ? "" : ";") + field;
  return link;
}

bool EntryFrame::IsDetailOf(const db::Table& table) const { return KindOf(table) > 0; }

// Returns i+1 for detail i, and 0 for the master or any table this frame does not hold.
int EntryFrame::KindOf(const db::Table& table) const {
  for (int i = 0; i < DetailCount(); ++i) {
    if (details_[i]->table.get() == &table) return i + 1;
  }
  return 0;
}

}  // namespace veltra::entry
