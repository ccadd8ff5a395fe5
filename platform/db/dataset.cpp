/*
 * Implements the data set cursor. It opens a shared store, builds a CursorView of the records it
 * shows, and holds the current record as a shared pointer together with its position in that view.
 * Most reads call Sync first, which rebuilds the view once the store's version has moved; Relocate
 * then finds the current record again. Edits go into buffer_ between Edit or Insert and Post. When
 * the store's version rose by exactly one, a post or delete adjusts the view in place; otherwise
 * the view is rebuilt. Attached DataSources are told of state changes, moves and edits.
 */
#include "platform/db/dataset.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "platform/db/cursor_view.h"
#include "platform/db/data_source.h"
#include "platform/db/field_value.h"
#include "platform/db/record_store.h"
#include "platform/text/ascii.h"

namespace veltra::db {
namespace {

bool Editing(DataSetState state) { return state == DataSetState::Edit || state == DataSetState::Insert; }

const Value& NullValue() {
  static const Value null;
  return null;
}

// Values a file stores alike: a float's sign of zero counts.
bool StoredAlike(const Value& a, const Value& b) {
  // Floats are compared by their bits, so writing 0.0 over -0.0 marks the field as changed, and a
  // NaN matches itself.
  if (a.kind() == Value::Kind::Float && b.kind() == Value::Kind::Float) {
    return std::bit_cast<std::uint64_t>(a.float_value()) == std::bit_cast<std::uint64_t>(b.float_value());
  }
  return a == b;
}

}  // namespace

DataSet::DataSet() = default;

// Each source is told the data set is gone.
DataSet::~DataSet() { DetachSources(); }

void DataSet::DetachSources() {
  for (DataSource* source : sources_) source->DataSetDestroyed();
  sources_.clear();
}

// The base data set shows every record of the store in file order, with no range or filter, and
// checks nothing before a write.
CursorSpec DataSet::ViewSpec() { return {}; }

void DataSet::CheckRecord(const Row&) {}

void DataSet::CheckActive() const {
  if (!Active()) {
    throw EngineError(EngineError::Kind::State, DisplayName() + ": the data set is not open", {DisplayName()});
  }
}

void DataSet::CheckInactive(std::string_view operation) const {
  if (Active()) {
    throw EngineError(EngineError::Kind::State,
                      DisplayName() + ": cannot " + std::string(operation) + " while the table is open");
  }
}

CursorView& DataSet::view() {
  Sync();
  return *view_;
}

// ---- opening and closing

void DataSet::Open() {
  if (Active()) return;
  store_ = OpenStore();
  // Any failure after OpenStore gives the store back and clears the half-built fields and view, so
  // the data set stays closed and the error propagates.
  try {
    fields_.clear();
    for (int i = 0; i < static_cast<int>(store_->fields().size()); ++i) {
      fields_.push_back(std::make_unique<Field>(*this, i));
      fields_by_name_.emplace(store_->fields()[i].name, fields_.back().get());
    }
    view_ = std::make_unique<CursorView>();
    view_->Rebuild(*store_, ViewSpec());
  } catch (...) {
    ReleaseStore();
    store_.reset();
    fields_.clear();
    fields_by_name_.clear();
    view_.reset();
    throw;
  }
  state_ = DataSetState::Browse;
  ScrollTo(0);
  // The flags are set after ScrollTo. eof is true only when the view is empty.
  bof_ = true;
  eof_ = view_->size() == 0;
  for (DataSource* source : sources_) source->NotifyActiveChanged();
  for (DataSource* source : sources_) source->UpdateState();
  FireAfterScroll();
}

void DataSet::Close() {
  if (!Active()) return;
  // exchange clears the flag before syncing, so a sync that fails here is not tried again by a
  // later close.
  if (std::exchange(posts_held_, false)) {
    try {
      store_->Sync();
    } catch (const EngineError&) {
      // Closing cannot fail; the held records stay on the disk uncounted,
      // as after a kill.
    }
  }
  state_ = DataSetState::Inactive;
  buffer_.clear();
  key_buffer_.clear();
  modified_ = false;
  current_.reset();
  editing_.reset();
  ReleaseStore();
  store_.reset();
  view_.reset();
  current_values_ = {};
  record_at_ = {};
  fields_.clear();
  fields_by_name_.clear();
  bof_ = eof_ = true;
  for (DataSource* source : sources_) source->NotifyActiveChanged();
  for (DataSource* source : sources_) source->UpdateState();
}

// ---- the view and the current record

std::shared_ptr<StoredRecord> DataSet::RefOf(StoredRecord* record) const {
  // The view holds raw pointers, and the shared reference comes from the store by position, so
  // current_ can keep the record alive after it leaves the view.
  return store_->at(store_->PositionOf(*record));
}

void DataSet::Sync() {
  if (view_->version() != store_->version()) Rebuild();
}

void DataSet::Rebuild() {
  view_->Rebuild(*store_, ViewSpec());
  Relocate();
}

void DataSet::Relocate() {
  const std::size_t size = view_->size();
  if (size == 0) {
    current_.reset();
    position_ = 0;
    return;
  }
  if (!current_) {
    ScrollTo(0);
    return;
  }
  // Fast path: the record is still at its old index.
  if (position_ < size && view_->at(position_) == current_.get()) return;
  // Otherwise the cursor goes to where the record sorts now, or to the last record if it sorts
  // past the end. For example, in a view of 5 where it would sort after all the others, it goes to
  // index 4.
  const std::size_t at = view_->LowerBound(*current_);
  ScrollTo(at < size ? at : size - 1);
}

void DataSet::ScrollTo(std::size_t index) {
  if (view_->size() == 0) {
    current_.reset();
    position_ = 0;
    return;
  }
  position_ = index;
  current_ = RefOf(view_->at(index));
}

void DataSet::InvalidateView(bool to_first) {
  if (!Active()) return;
  NotifyLeavingRecord();
  CheckBrowseMode();
  view_->Rebuild(*store_, ViewSpec());
  if (to_first) {
    ScrollTo(0);
    bof_ = true;
    eof_ = view_->size() == 0;
  } else {
    Relocate();
  }
  NotifyDataSetChanged();
  // Only a move to the first record fires AfterScroll; a relocation stays silent.
  if (to_first) FireAfterScroll();
}

void DataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  Sync();
  NotifyDataSetChanged();
}

const Row& DataSet::RecordAt(std::size_t index) {
  CheckActive();
  Sync();
  if (index >= view_->size()) {
    throw EngineError(EngineError::Kind::State, DisplayName() + ": there is no record number " +
                                                    std::to_string(index + 1));
  }
  return record_at_.Of(*view_->at(index), *store_);
}

const Row& DataSet::Unpacked::Of(const StoredRecord& from, const RecordStore& store) {
  // Cached by record and store version, so repeated reads of one unchanged record unpack it once.
  if (record != &from || version != store.version()) {
    store.Loaded(from).UnpackInto(values);
    record = &from;
    version = store.version();
  }
  return values;
}

// ---- navigation

void DataSet::First() {
  CheckActive();
  NotifyLeavingRecord();
  CheckBrowseMode();
  Sync();
  ScrollTo(0);
  bof_ = true;
  eof_ = view_->size() == 0;
  NotifyDataSetChanged();
  FireAfterScroll();
}

void DataSet::Last() {
  CheckActive();
  NotifyLeavingRecord();
  CheckBrowseMode();
  Sync();
  ScrollTo(view_->size() == 0 ? 0 : view_->size() - 1);
  eof_ = true;
  bof_ = view_->size() == 0;
  NotifyDataSetChanged();
  FireAfterScroll();
}

void DataSet::Next() { MoveBy(1); }

void DataSet::Prior() { MoveBy(-1); }

int DataSet::MoveBy(int distance) {
  CheckActive();
  NotifyLeavingRecord();
  CheckBrowseMode();
  Sync();
  // Moving outward at an edge does nothing and returns 0, without notifying anyone.
  if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
  const long size = static_cast<long>(view_->size());
  // For example, with size 10, position 8 and distance 5, the target 13 is clamped to 9, eof is
  // set and moved is 1.
  long target = static_cast<long>(position_) + distance;
  if (target >= size) {
    target = size - 1;
    eof_ = true;
  } else {
    eof_ = false;
  }
  if (target < 0) {
    target = 0;
    bof_ = true;
  } else {
    // bof stays true only when the view is empty.
    bof_ = size == 0;
  }
  const int moved = static_cast<int>(target - static_cast<long>(position_));
  // In an empty view, target became -1 above and 0 here; ScrollTo then clears the current record.
  ScrollTo(static_cast<std::size_t>(target < 0 ? 0 : target));
  NotifyDataSetChanged();
  FireAfterScroll();
  return moved;
}

void DataSet::MoveToViewIndex(std::size_t index) {
  // The caller must pass an index below the view size, since ScrollTo does not check it.
  ScrollTo(index);
  bof_ = eof_ = false;
  NotifyDataSetChanged();
  FireAfterScroll();
}

int DataSet::RecNo() {
  CheckActive();
  Sync();
  // A record being inserted has no number.
  if (state_ == DataSetState::Insert || !current_) return 0;
  return static_cast<int>(position_) + 1;
}

int DataSet::RecordCount() {
  CheckActive();
  Sync();
  return static_cast<int>(view_->size());
}

bool DataSet::IsEmpty() {
  if (!Active()) return true;
  Sync();
  // A data set in Insert mode is not empty, even with no stored records.
  return view_->size() == 0 && state_ != DataSetState::Insert;
}

// ---- editing

void DataSet::SetState(DataSetState state) {
  state_ = state;
  for (DataSource* source : sources_) source->UpdateState();
}

void DataSet::RefuseReadOnly() const {
  throw EngineError(EngineError::Kind::State, DisplayName() + " is read-only",
                    {DisplayName(), "", "", 0, 0, "只能查看，不能修改"});
}

void DataSet::CheckBrowseMode() {
  // Pending edits are posted if any field was set and dropped otherwise. A key being entered is
  // abandoned.
  if (Editing(state_)) {
    NotifyUpdateRecord();
    if (modified_) {
      Post();
    } else {
      Cancel();
    }
  } else if (state_ == DataSetState::SetKey) {
    Cancel();
  }
}

void DataSet::StartNewRecord() {
  CheckActive();
  if (ReadOnly()) RefuseReadOnly();
  NotifyLeavingRecord();
  CheckBrowseMode();
  // Every field starts null, and no stored record backs the buffer, so WriteBuffer's was_shown
  // test is false for an insert.
  buffer_.assign(fields_.size(), Value());
  modified_ = false;
  editing_.reset();
  SetState(DataSetState::Insert);
  NotifyDataSetChanged();
  FireAfterScroll();
}

void DataSet::Append() { StartNewRecord(); }

void DataSet::Insert() { StartNewRecord(); }

void DataSet::Edit() {
  CheckActive();
  if (Editing(state_)) return;
  if (ReadOnly()) RefuseReadOnly();
  CheckBrowseMode();
  Sync();
  // Editing an empty view starts a new record instead.
  if (!current_) {
    StartNewRecord();
    return;
  }
  editing_ = current_;
  buffer_ = store_->Loaded(*current_).Unpack();
  // changed_ and edit_version_ let a post write only the fields set here, as long as nothing else
  // changed the store since Edit.
  changed_.assign(fields_.size(), false);
  edit_version_ = store_->version();
  modified_ = false;
  SetState(DataSetState::Edit);
}

void DataSet::Post() {
  CheckActive();
  if (!Editing(state_)) return;
  NotifyUpdateRecord();
  if (BeforePost) BeforePost(*this);
  // BeforePost may itself post or cancel the record, which leaves nothing to write.
  if (!Editing(state_)) return;
  for (;;) {
    try {
      WriteBuffer();
      break;
    } catch (const EngineError& refusal) {
      if (!OnPostError) throw;
      PostError error{refusal.kind(), refusal.what(), refusal.subject()};
      PostErrorAction action = PostErrorAction::Fail;
      OnPostError(*this, error, action);
      // Retry writes the buffer again, for example after the handler corrected a value. It loops
      // until the write succeeds or the handler chooses another action.
      if (action == PostErrorAction::Retry && Editing(state_)) continue;
      // Abort leaves the edit state and buffer as they were and throws SilentAbort.
      if (action == PostErrorAction::Abort) throw SilentAbort();
      // A message the handler rewrote is about what the handler says.
      if (error.message != refusal.what()) throw EngineError(error.kind, EngineError::Words{error.message});
      throw;
    }
  }
  buffer_.clear();
  modified_ = false;
  editing_.reset();
  bof_ = eof_ = false;
  SetState(DataSetState::Browse);
  NotifyDataSetChanged();
  if (AfterPost) AfterPost(*this);
}

void DataSet::WriteBuffer() {
  CheckRecord(buffer_);
  Sync();
  const std::uint64_t before = store_->version();
  std::shared_ptr<StoredRecord> written;
  // Whether the record being edited sits at the current position, so that its old slot can be
  // taken out of the view.
  const bool was_shown = editing_ && position_ < view_->size() && view_->at(position_) == editing_.get();
  if (state_ == DataSetState::Insert) {
    written = store_->Insert(buffer_);
  } else {
    // Another change since Edit may have touched the fields this one left alone.
    store_->Update(editing_, buffer_, before == edit_version_ ? &changed_ : nullptr);
    written = editing_;
  }
  current_ = written;
  // Exactly one version step means only this write happened. Any other change forces a full
  // rebuild.
  if (store_->version() != before + 1) {
    Rebuild();
    return;
  }
  // Only our own change happened: adjust the view instead of re-reading it.
  view_->set_version(store_->version());
  const bool matches = view_->Matches(*written);
  // The record still matches and still sorts between its neighbours, so the view needs no change.
  if (was_shown && matches && view_->InPlace(position_)) return;
  if (was_shown) view_->Erase(position_);
  if (matches) {
    position_ = view_->InsertSorted(written.get());
  } else {
    // The record no longer passes the range or filter. Setting position past the end skips
    // Relocate's fast path, so it finds where the record would sort, which lands on a neighbouring
    // record.
    position_ = view_->size();
    Relocate();
  }
}

void DataSet::Cancel() {
  if (!Active()) return;
  if (!Editing(state_) && state_ != DataSetState::SetKey) return;
  NotifyLeavingRecord();
  const bool was_insert = state_ == DataSetState::Insert;
  buffer_.clear();
  key_buffer_.clear();
  modified_ = false;
  editing_.reset();
  SetState(DataSetState::Browse);
  NotifyDataSetChanged();
  if (was_insert) FireAfterScroll();
}

void DataSet::Delete() {
  CheckActive();
  // Deleting an unsaved new record or a key being entered just cancels it.
  if (state_ == DataSetState::Insert || state_ == DataSetState::SetKey) {
    Cancel();
    return;
  }
  if (ReadOnly()) RefuseReadOnly();
  NotifyLeavingRecord();
  Sync();
  // The record under edit is deleted when there is one, and the current record otherwise.
  std::shared_ptr<StoredRecord> target = editing_ ? editing_ : current_;
  if (!target) {
    throw EngineError(EngineError::Kind::State, DisplayName() + ": there is no record to delete",
                      {DisplayName(), "", "", 0, 0, "中没有可删除的记录"});
  }
  const std::uint64_t before = store_->version();
  const bool was_shown = position_ < view_->size() && view_->at(position_) == target.get();
  store_->Remove(target);
  if (store_->version() == before + 1 && was_shown) {
    view_->Erase(position_);
    view_->set_version(store_->version());
    // current_ keeps the removed record, so Relocate lands where it stood: on the record that
    // followed it, or on the last one.
    current_ = target;
    Relocate();
  } else {
    current_ = target;
    Rebuild();
  }
  buffer_.clear();
  modified_ = false;
  editing_.reset();
  bof_ = eof_ = view_->size() == 0;
  if (state_ != DataSetState::Browse) SetState(DataSetState::Browse);
  NotifyDataSetChanged();
  FireAfterScroll();
}

void DataSet::ClearFields() {
  CheckActive();
  if (!Editing(state_)) {
    throw EngineError(EngineError::Kind::State, DisplayName() + ": not in edit or insert mode");
  }
  buffer_.assign(fields_.size(), Value());
  // Every field counts as changed, so a post writes all of them as null.
  changed_.assign(fields_.size(), true);
  modified_ = true;
  NotifyRecordChanged(nullptr);
}

void DataSet::FlushBuffers() {
  CheckActive();
  CheckBrowseMode();
  // A flush that failed was told; closing does not make it good unseen.
  posts_held_ = false;
  store_->Sync();
}

void DataSet::HoldPostsUntilFlush() {
  CheckActive();
  // The store holds appends until FlushBuffers syncs it, or until Close syncs it once.
  store_->HoldAppendsUntilSync();
  posts_held_ = true;
}

// ---- key buffer

void DataSet::BeginSetKey() {
  CheckActive();
  NotifyLeavingRecord();
  CheckBrowseMode();
  key_buffer_.assign(fields_.size(), Value());
  // key_assigned_ marks the fields a key value was set for.
  key_assigned_.assign(fields_.size(), false);
  SetState(DataSetState::SetKey);
}

void DataSet::EndSetKey() {
  if (state_ == DataSetState::SetKey) SetState(DataSetState::Browse);
}

// ---- fields

Field& DataSet::Fields(int index) {
  CheckActive();
  if (index < 0 || index >= FieldCount()) {
    throw EngineError(EngineError::Kind::NoSuchField,
                      DisplayName() + ": there is no field number " + std::to_string(index));
  }
  return *fields_[index];
}

Field* DataSet::FindField(std::string_view name) {
  const auto it = fields_by_name_.find(name);
  return it == fields_by_name_.end() ? nullptr : it->second;
}

Field& DataSet::FieldByName(std::string_view name) {
  CheckActive();
  Field* field = FindField(name);
  if (!field) {
    throw EngineError(EngineError::Kind::NoSuchField,
                      DisplayName() + ": field " + std::string(name) + " not found",
                      {DisplayName(), std::string(name)});
  }
  return *field;
}

const FieldDefs& DataSet::FieldLayout() const {
  CheckActive();
  return store_->fields();
}

formats::CodePage DataSet::TextCodePage() const {
  CheckActive();
  return store_->code_page();
}

const Value& DataSet::FieldValue(int index) {
  // The answer depends on the state: the key buffer while a key is entered, the edit buffer while
  // editing, and otherwise the current record's cached unpacked values.
  switch (state_) {
    case DataSetState::SetKey: return key_buffer_[index];
    case DataSetState::Edit:
    case DataSetState::Insert: return buffer_[index];
    case DataSetState::Browse:
      Sync();
      return current_ ? current_values_.Of(*current_, *store_)[index] : NullValue();
    case DataSetState::Inactive: break;
  }
  // Only the Inactive state reaches here, so CheckActive throws.
  CheckActive();
  return NullValue();
}

void DataSet::SetFieldValue(int index, Value value) {
  CheckActive();
  const FieldDef& def = store_->fields()[index];
  // The name is built only for a value that needs converting, which may be refused.
  if (!HeldAsIs(value, def)) value = ConvertToField(value, def, DisplayName(), store_->code_page());
  if (state_ == DataSetState::SetKey) {
    key_buffer_[index] = std::move(value);
    key_assigned_[index] = true;
    return;
  }
  if (!Editing(state_)) {
    throw EngineError(EngineError::Kind::State,
                      DisplayName() + ": field " + def.name + " cannot be set: not in edit or insert mode");
  }
  // A field is marked once and stays marked, even if its old value is set back later.
  if (state_ == DataSetState::Edit && !changed_[index] && !StoredAlike(buffer_[index], value)) changed_[index] = true;
  buffer_[index] = std::move(value);
  modified_ = true;
  NotifyRecordChanged(fields_[index].get());
}

const std::string& DataSet::EditMaskOf(int index) const {
  static const std::string none;
  // Masks are keyed by the upper-cased field name, so a mask ignores ASCII case, and masks are not
  // cleared on Close.
  const auto it = edit_masks_.find(text::ToAsciiUpper(store_->fields()[index].name));
  return it == edit_masks_.end() ? none : it->second;
}

void DataSet::SetEditMaskOf(int index, std::string mask) {
  edit_masks_[text::ToAsciiUpper(store_->fields()[index].name)] = std::move(mask);
}

// ---- notifications

void DataSet::FireAfterScroll() {
  if (AfterScroll) AfterScroll(*this);
}

void DataSet::EnableControls() {
  // Disabling nests: only the call that brings the count to zero notifies, and calls made at zero
  // do nothing.
  if (controls_disabled_ == 0 || --controls_disabled_ > 0) return;
  // Iterates over a copy of the list, so a source may detach itself during the notice.
  for (DataSource* source : std::vector<DataSource*>(sources_)) source->NotifyControlsEnabled();
}

void DataSet::NotifyDataSetChanged() {
  if (ControlsDisabled()) return;
  for (DataSource* source : std::vector<DataSource*>(sources_)) source->NotifyDataSetChanged();
}

void DataSet::NotifyRecordChanged(const Field* field) {
  // Called for every field set: a data set nobody shows copies no list.
  if (ControlsDisabled() || sources_.empty()) return;
  for (DataSource* source : std::vector<DataSource*>(sources_)) source->NotifyRecordChanged(field);
}

void DataSet::NotifyUpdateRecord() {
  // Unlike the change notices above, update and leaving notices are sent even while controls are
  // disabled.
  for (DataSource* source : std::vector<DataSource*>(sources_)) source->NotifyUpdateRecord();
}

void DataSet::NotifyLeavingRecord() {
  for (DataSource* source : std::vector<DataSource*>(sources_)) source->NotifyLeavingRecord();
}

}  // namespace veltra::db
