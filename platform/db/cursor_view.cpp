/*
 * Keeps the records a cursor shows as a list of runs of pointers, and starts_ gives the first view
 * index of each run. Rebuild fills the runs from the store, in the order's sequence or in file
 * order, and keeps only the records that Matches accepts. After that, Erase and InsertSorted patch
 * single records, so a post or delete need not rebuild the view. RunOf maps a view index to its
 * run and remembers the last run it found, so sequential reads skip the binary search.
 */
#include "platform/db/cursor_view.h"

#include <algorithm>

#include "platform/db/value_order.h"

namespace veltra::db {
namespace {

// A run is split in two when it grows past twice this.
constexpr std::size_t kRunLength = 512;

}  // namespace

void CursorView::Rebuild(const RecordStore& store, CursorSpec spec) {
  spec_ = std::move(spec);
  runs_.clear();
  starts_.clear();
  size_ = 0;
  last_run_ = 0;
  version_ = store.version();
  // A filter, or a range the order does not lead with, reads every record.
  if (spec_.filter || (!spec_.range_fields.empty() && !spec_.range_on_order)) store.LoadAll();
  auto take = [&](StoredRecord* record) {
    if (!Matches(*record)) return;
    // Rebuild fills each run to exactly kRunLength. Only later inserts let a run grow toward twice
    // that before it is split.
    if (runs_.empty() || runs_.back().size() == kRunLength) {
      runs_.emplace_back().reserve(kRunLength);
      starts_.push_back(size_);
    }
    runs_.back().push_back(record);
    ++size_;
  };
  if (!spec_.order) {
    // Without an order, the store's own sequence is the view's order.
    for (std::size_t i = 0; i < store.size(); ++i) take(store.at(i).get());
    return;
  }
  const auto& ordered = spec_.order->ordered();
  std::size_t first = 0;
  std::size_t last = ordered.size();
  // When the range leads the order, only the span between the two bounds is walked. Matches still
  // checks the filter on each record in that span.
  if (spec_.range_on_order) {
    first = spec_.order->LowerBound(spec_.range_key, spec_.range_fields.size());
    last = spec_.order->UpperBound(spec_.range_key, spec_.range_fields.size());
  }
  for (std::size_t i = first; i < last; ++i) take(ordered[i]);
}

std::size_t CursorView::RunOf(std::size_t index) const {
  // The subtraction is unsigned, so an index before the cached run wraps to a huge value, fails
  // the size test and falls through to the search.
  if (last_run_ < runs_.size() && index - starts_[last_run_] < runs_[last_run_].size()) return last_run_;
  // upper_bound finds the first run that starts after index, and the run before it holds index.
  // For example, with starts 0, 512 and 1024 and index 700, it points at 1024, so the result is
  // run 1.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), index);
  last_run_ = static_cast<std::size_t>(after - starts_.begin()) - 1;
  return last_run_;
}

void CursorView::ShiftStarts(std::size_t run, std::ptrdiff_t by) {
  // Goes through a signed type so that by can be -1.
  for (std::size_t r = run; r < starts_.size(); ++r) starts_[r] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(starts_[r]) + by);
}

bool CursorView::Matches(const StoredRecord& record) const {
  const PackedRow& values = record.values;
  if (spec_.range_on_order) {
    if (spec_.order->CompareKeys(values, spec_.range_key, spec_.range_fields.size()) != 0) return false;
  } else {
    // Without an order search, range_key is a full row indexed by field number, and each range
    // field is compared against its own column.
    Value scratch;
    for (int field : spec_.range_fields) {
      if (CompareValues(values.At(field, scratch), spec_.range_key[field], false) != 0) return false;
    }
  }
  if (!spec_.filter) return true;
  // Unpacks into the mutable scratch row, so one buffer is reused across calls. Only a true result
  // passes; false and unknown both drop the record.
  values.UnpackInto(filtered_);
  return spec_.filter->Evaluate(filtered_) == sql::Truth::True;
}

bool CursorView::Before(const StoredRecord& a, const StoredRecord& b) const {
  // Without an order, serial numbers give file order.
  return spec_.order ? spec_.order->Less(a, b) : a.serial < b.serial;
}

std::size_t CursorView::LowerBound(const StoredRecord& record) const {
  // The first run whose last record is not before it, then within that run.
  const auto run = std::partition_point(runs_.begin(), runs_.end(), [&](const std::vector<StoredRecord*>& r) {
    return Before(*r.back(), record);
  });
  // The record sorts after every run's last record, so it belongs at the end.
  if (run == runs_.end()) return size_;
  const auto it = std::lower_bound(run->begin(), run->end(), &record,
                                   [&](const StoredRecord* a, const StoredRecord* b) { return Before(*a, *b); });
  return starts_[static_cast<std::size_t>(run - runs_.begin())] + static_cast<std::size_t>(it - run->begin());
}

bool CursorView::InPlace(std::size_t index) const {
  const StoredRecord& record = *at(index);
  // Before is strict, so a record that neither precedes nor follows a neighbour counts as out of
  // place and gets moved.
  return (index == 0 || Before(*at(index - 1), record)) && (index + 1 == size_ || Before(record, *at(index + 1)));
}

void CursorView::Erase(std::size_t index) {
  const std::size_t run = RunOf(index);
  std::vector<StoredRecord*>& records = runs_[run];
  records.erase(records.begin() + static_cast<std::ptrdiff_t>(index - starts_[run]));
  --size_;
  ShiftStarts(run + 1, -1);
  // An emptied run is removed, so that no run is ever empty and RunOf's search over starts_ stays
  // correct.
  if (records.empty()) {
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(run));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(run));
  }
}

std::size_t CursorView::InsertSorted(StoredRecord* record) {
  const std::size_t index = LowerBound(*record);
  if (runs_.empty()) {
    runs_.emplace_back();
    starts_.push_back(0);
  }
  // At the end, it joins the last run.
  const std::size_t run = index == size_ ? runs_.size() - 1 : RunOf(index);
  std::vector<StoredRecord*>& records = runs_[run];
  records.insert(records.begin() + static_cast<std::ptrdiff_t>(index - starts_[run]), record);
  ++size_;
  ShiftStarts(run + 1, 1);
  // Splits an oversized run in half. For example, a run of 1025 keeps its first 512 records, and a
  // new run of 513 starts at the old start plus 512.
  if (records.size() > 2 * kRunLength) {
    std::vector<StoredRecord*> back(records.begin() + kRunLength, records.end());
    records.resize(kRunLength);
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(run + 1), std::move(back));
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(run + 1), starts_[run] + kRunLength);
  }
  return index;
}

}  // namespace veltra::db
