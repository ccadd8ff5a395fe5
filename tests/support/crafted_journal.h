#pragma once
// Journals as a killed writer of the first journal version leaves them,
// byte-wise checksums and all, to craft folders from elsewhere.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace veltra::testing {

inline std::string LittleEndian(std::uint64_t v, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

inline std::string FirstVersionEntry(const std::string& payload) {
  std::uint32_t hash = 2166136261u;
  for (char c : payload) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return LittleEndian(payload.size(), 4) + LittleEndian(hash, 4) + payload;
}

// `file` had `size` bytes and these old pages (offset, bytes) before the group.
inline std::string CraftedJournal(const std::string& file, std::uint64_t size,
                                  const std::vector<std::pair<std::uint64_t, std::string>>& pages = {}) {
  std::string journal = "VLTRJRN1" + FirstVersionEntry(std::string("F") + '\0' + LittleEndian(size, 8) + file);
  for (const auto& [offset, bytes] : pages) journal += FirstVersionEntry(std::string("P") + '\0' + LittleEndian(offset, 8) + bytes);
  return journal;
}

}  // namespace veltra::testing
