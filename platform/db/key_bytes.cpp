#include "platform/db/key_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "platform/text/gbk.h"

namespace veltra::db {
namespace {

// Kinds whose values compare with one another.
enum class Family : std::uint8_t { Unknown, Number, Text, Boolean, Date, Time, DateTime, Bytes, Other };

Family FamilyOf(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Float:
    case Value::Kind::Integer: return Family::Number;
    case Value::Kind::Text: return Family::Text;
    case Value::Kind::Boolean: return Family::Boolean;
    case Value::Kind::Date: return Family::Date;
    case Value::Kind::Time: return Family::Time;
    case Value::Kind::DateTime: return Family::DateTime;
    case Value::Kind::Bytes: return Family::Bytes;
    default: return Family::Other;
  }
}

// Integers beyond this lose digits as doubles, and mixed numbers compare as doubles.
constexpr std::int64_t kExactInDouble = std::int64_t{1} << 53;

template <typename Unsigned>
void PutBigEndian(std::string& out, Unsigned bits) {
  for (int shift = static_cast<int>(sizeof(Unsigned) * 8) - 8; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>(bits >> shift));
  }
}

// With the sign bit flipped, signed numbers sort as unsigned ones.
void PutInt32(std::string& out, std::int32_t value) {
  PutBigEndian(out, static_cast<std::uint32_t>(value) ^ 0x80000000u);
}

void PutDouble(std::string& out, double value) {
  if (value == 0) value = 0;  // -0 equals 0
  auto bits = std::bit_cast<std::uint64_t>(value);
  bits = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
  PutBigEndian(out, bits);
}

// A zero byte within becomes 0 FF and 0 0 ends the value, so that no
// value's bytes begin another's and the fields after it line up.
void PutEscaped(std::string& out, std::string_view bytes) {
  for (std::size_t zero = bytes.find('\0'); zero != std::string_view::npos; zero = bytes.find('\0')) {
    out.append(bytes.substr(0, zero + 1));
    out.push_back('\xFF');
    bytes.remove_prefix(zero + 1);
  }
  out.append(bytes);
  out.append(2, '\0');
}

class KeyWriter {
 public:
  explicit KeyWriter(const KeyOrder& order) : order_(order), families_(order.fields.size(), Family::Unknown) {}

  // Appends the key of `row`; false when it cannot be laid out as bytes.
  bool Append(const PackedRow& row, std::string& out) {
    const std::size_t start = out.size();
    for (std::size_t column = 0; column < order_.fields.size(); ++column) {
      if (!Put(column, row.At(static_cast<std::size_t>(order_.fields[column]), scratch_), out)) return false;
    }
    if (order_.descending) {
      for (std::size_t i = start; i < out.size(); ++i) out[i] = static_cast<char>(~out[i]);
    }
    return true;
  }

 private:
  bool Put(std::size_t column, const Value& value, std::string& out) {
    if (value.is_null()) {
      out.push_back('\0');
      return true;
    }
    const Family family = FamilyOf(value.kind());
    if (families_[column] == Family::Unknown) families_[column] = family;
    if (families_[column] != family) return false;
    out.push_back('\1');
    switch (value.kind()) {
      case Value::Kind::Text:
        text_.clear();
        text::AppendGbkOrderBytes(value.text(), order_.case_insensitive, text_);
        PutEscaped(out, text_);
        return true;
      case Value::Kind::Integer:
        if (value.integer() > kExactInDouble || value.integer() < -kExactInDouble) return false;
        PutDouble(out, static_cast<double>(value.integer()));
        return true;
      case Value::Kind::Float: PutDouble(out, value.float_value()); return true;
      case Value::Kind::Boolean: out.push_back(value.boolean() ? '\1' : '\0'); return true;
      case Value::Kind::Date: PutInt32(out, value.date().day); return true;
      case Value::Kind::Time: PutInt32(out, value.time().millisecond); return true;
      case Value::Kind::DateTime:
        PutInt32(out, value.date_time().date.day);
        PutInt32(out, value.date_time().time.millisecond);
        return true;
      case Value::Kind::Bytes: PutEscaped(out, value.bytes()); return true;
      default: return false;
    }
  }

  const KeyOrder& order_;
  std::vector<Family> families_;  // by key column, from its first value that is not null
  Value scratch_;
  std::string text_;
};

// The key's first sixteen bytes as two big-endian numbers (zeros after a
// shorter key) decide most comparisons without reaching for the rest.
constexpr std::size_t kHeadBytes = 16;

struct Entry {
  std::uint64_t head[2];
  std::uint64_t offset;  // of the key in the keys' bytes
  std::uint32_t length;
  std::uint32_t position;
};

void SetHead(Entry& entry, std::string_view key) {
  for (std::size_t i = 0; i < kHeadBytes; ++i) {
    std::uint64_t& half = entry.head[i / 8];
    half = half << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  }
}

}  // namespace

std::optional<std::vector<std::uint32_t>> OrderByKeyBytes(std::size_t count,
                                                          const std::function<const PackedRow&(std::size_t)>& row,
                                                          const KeyOrder& order) {
  if (count > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  KeyWriter writer(order);
  std::string keys;
  keys.reserve(count * kHeadBytes);
  std::vector<Entry> entries;
  entries.reserve(count);
  for (std::size_t position = 0; position < count; ++position) {
    const std::size_t start = keys.size();
    if (!writer.Append(row(position), keys)) return std::nullopt;
    const std::string_view key(keys.data() + start, keys.size() - start);
    Entry& entry = entries.emplace_back(Entry{{0, 0}, start, static_cast<std::uint32_t>(key.size()),
                                              static_cast<std::uint32_t>(position)});
    SetHead(entry, key);
  }
  // No key is the start of another, so the bytes both have decide.
  const char* bytes = keys.data();
  const auto less = [bytes](const Entry& a, const Entry& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    const std::uint32_t common = std::min(a.length, b.length);
    if (common > kHeadBytes) {
      const int order = std::memcmp(bytes + a.offset + kHeadBytes, bytes + b.offset + kHeadBytes, common - kHeadBytes);
      if (order != 0) return order < 0;
    }
    return a.position < b.position;
  };
  std::sort(entries.begin(), entries.end(), less);
  std::vector<std::uint32_t> positions;
  positions.reserve(count);
  for (const Entry& entry : entries) positions.push_back(entry.position);
  return positions;
}

}  // namespace veltra::db
