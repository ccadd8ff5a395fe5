/*
 * Keeps one index of a RecordStore as a vector of record pointers in key order, built lazily by
 * Sort, beside a set of records inserted since then, which Merge folds in before LowerBound and
 * UpperBound search. Keys are compared field by field with CompareValues, and equal keys are told
 * apart by serial, so each record has one place. FindClash searches the sorted vector and the
 * added set separately, without merging.
 */
#include <algorithm>

#include "platform/db/key_bytes.h"
#include "platform/db/record_store.h"
#include "platform/db/value_order.h"
#include "platform/types/error.h"

namespace veltra::db {

// Resolves each listed field name to its position in the store's fields, in list order; an unknown
// name or an empty list throws, so key_fields_ is never empty afterwards.
RecordIndex::RecordIndex(IndexDef def, const RecordStore& store) : def_(std::move(def)), store_(store) {
  const FieldDefs& fields = store.fields();
  const std::string& table = store.name();
  for (const std::string& name : SplitFieldList(def_.fields)) {
    const int position = FindField(fields, name);
    if (position < 0) {
      throw EngineError(EngineError::Kind::NoSuchField,
                        table + ": index " + def_.name + " names field " + name +
                            ", which the table does not have");
    }
    key_fields_.push_back(position);
  }
  if (key_fields_.empty()) {
    throw EngineError(EngineError::Kind::NoSuchIndex,
                      table + ": index " + def_.name + " has no fields");
  }
}

namespace {

// A PackedRow unpacks the field into the caller's scratch, so each side of a comparison needs its
// own scratch for both references to stay valid at once.
const Value& FieldOf(const Row& row, std::size_t field, Value& /*scratch*/) { return row[field]; }
const Value& FieldOf(const PackedRow& row, std::size_t field, Value& scratch) { return row.At(field, scratch); }

}  // namespace

// Compares only the first `count` key fields, fewer if the index has fewer, and returns the first
// nonzero result, negated when descending; with count 1, keys sharing just their first field
// compare equal.
template <typename A, typename B>
int RecordIndex::CompareKeysOf(const A& a, const B& b, std::size_t count) const {
  count = std::min(count, key_fields_.size());
  Value scratch_a, scratch_b;
  for (std::size_t i = 0; i < count; ++i) {
    const auto field = static_cast<std::size_t>(key_fields_[i]);
    int order = CompareValues(FieldOf(a, field, scratch_a), FieldOf(b, field, scratch_b), def_.case_insensitive);
    if (order != 0) return def_.descending ? -order : order;
  }
  return 0;
}

int RecordIndex::CompareKeys(const Row& a, const Row& b, std::size_t count) const {
  return CompareKeysOf(a, b, count);
}

int RecordIndex::CompareKeys(const PackedRow& a, const Row& b, std::size_t count) const {
  return CompareKeysOf(a, b, count);
}

int RecordIndex::CompareKeys(const PackedRow& a, const PackedRow& b, std::size_t count) const {
  return CompareKeysOf(a, b, count);
}

// The serial tie-break means no two records compare equal, so Erase's search lands on the record
// itself.
bool RecordIndex::Less(const StoredRecord& a, const StoredRecord& b) const {
  const int order = CompareKeys(a.values, b.values, key_fields_.size());
  return order != 0 ? order < 0 : a.serial < b.serial;
}

// Sorts without merging, so added_ is not searched here; FindClash searches it on its own.
std::size_t RecordIndex::SortedLowerBound(const Row& key, std::size_t count) const {
  Sort();
  const auto it = std::lower_bound(ordered_.begin(), ordered_.end(), &key,
                                   [&](const StoredRecord* record, const Row* k) {
                                     return CompareKeys(record->values, *k, count) < 0;
                                   });
  return static_cast<std::size_t>(it - ordered_.begin());
}

std::size_t RecordIndex::LowerBound(const Row& key, std::size_t count) const {
  Merge();
  return SortedLowerBound(key, count);
}

// The comparator takes the key first, as upper_bound requires, so the result is one past the last
// record whose key prefix equals the key.
std::size_t RecordIndex::UpperBound(const Row& key, std::size_t count) const {
  Merge();
  const auto it = std::upper_bound(ordered_.begin(), ordered_.end(), &key,
                                   [&](const Row* k, const StoredRecord* record) {
                                     return CompareKeys(record->values, *k, count) > 0;
                                   });
  return static_cast<std::size_t>(it - ordered_.begin());
}

// `self`, the record being updated, is skipped so that it does not clash with its own old key.
const StoredRecord* RecordIndex::FindClash(const Row& values, const StoredRecord* self) const {
  if (!unique()) return nullptr;
  if (!def_.primary && std::all_of(key_fields_.begin(), key_fields_.end(),
                                   [&](int field) { return values[field].is_null(); })) {
    return nullptr;
  }
  const std::size_t count = key_fields_.size();
  for (std::size_t i = SortedLowerBound(values, count);
       i < ordered_.size() && CompareKeys(ordered_[i]->values, values, count) == 0; ++i) {
    if (ordered_[i] != self) return ordered_[i];
  }
  for (auto it = added_.lower_bound(KeyProbe{&values, count});
       it != added_.end() && CompareKeys((*it)->values, values, count) == 0; ++it) {
    if (*it != self) return *it;
  }
  return nullptr;
}

void RecordIndex::Reset() {
  ordered_.clear();
  added_.clear();
  sorted_ = false;
}

// Both the byte order and the stable sort keep equal keys in store order, which is serial order,
// matching Less.
void RecordIndex::Sort() const {
  if (sorted_) return;
  store_.DecodeFields(key_fields_);
  ordered_.clear();
  ordered_.reserve(store_.size());
  for (std::size_t i = 0; i < store_.size(); ++i) ordered_.push_back(store_.at(i).get());
  // A table is mostly kept in the order of its key already; else the keys
  // are sorted laid out together, and compared where they lie only when
  // they cannot be.
  const auto less = [&](const StoredRecord* a, const StoredRecord* b) { return Less(*a, *b); };
  if (!std::is_sorted(ordered_.begin(), ordered_.end(), less)) {
    const auto order = OrderByKeyBytes(
        store_.size(), [&](std::size_t position) -> const PackedRow& { return store_.at(position)->values; },
        {key_fields_, def_.descending, def_.case_insensitive});
    if (order) {
      for (std::size_t i = 0; i < order->size(); ++i) ordered_[i] = store_.at((*order)[i]).get();
    } else {
      std::stable_sort(ordered_.begin(), ordered_.end(), less);
    }
  }
  sorted_ = true;
}

// Each search starts where the last ended, which holds while added_ iterates in Less order. E.g.
// ordered_ [A,C,E] with added [B,D] gives places 1 and 2; from the back E moves to 4 and D goes to
// 3, then C moves to 2 and B goes to 1.
void RecordIndex::Merge() const {
  Sort();
  if (added_.empty()) return;
  const std::vector<StoredRecord*> added(added_.begin(), added_.end());
  const auto less = [&](const StoredRecord* a, const StoredRecord* b) { return Less(*a, *b); };
  std::vector<std::size_t> places;
  places.reserve(added.size());
  auto from = ordered_.begin();
  for (StoredRecord* record : added) {
    from = std::lower_bound(from, ordered_.end(), record, less);
    places.push_back(static_cast<std::size_t>(from - ordered_.begin()));
  }
  // From the back, each run of sorted records moves past the added ones after it.
  std::size_t end = ordered_.size();
  ordered_.resize(end + added.size());
  for (std::size_t i = added.size(); i-- > 0;) {
    const auto place = static_cast<std::ptrdiff_t>(places[i]);
    std::move_backward(ordered_.begin() + place, ordered_.begin() + static_cast<std::ptrdiff_t>(end),
                       ordered_.begin() + static_cast<std::ptrdiff_t>(end + i + 1));
    ordered_[places[i] + i] = added[i];
    end = places[i];
  }
  added_.clear();
}

void RecordIndex::Insert(StoredRecord* record) {
  Sort();  // before the record is among the store's, or it would be there twice
  added_.insert(record);
}

// A record in neither the added set nor the sorted vector is left alone.
void RecordIndex::Erase(StoredRecord* record) {
  if (added_.erase(record) > 0) return;
  Sort();
  const auto it = std::lower_bound(ordered_.begin(), ordered_.end(), record,
                                   [&](const StoredRecord* a, const StoredRecord* b) { return Less(*a, *b); });
  if (it != ordered_.end() && *it == record) ordered_.erase(it);
}

}  // namespace veltra::db
