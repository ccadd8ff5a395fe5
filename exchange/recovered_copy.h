#pragma once
// A table copied byte for byte is copied as the next open would see it,
// never with a group of writes half done.
#include <filesystem>

namespace veltra::exchange {

// Repairs what a killed writer left beside `table`, in the working
// folder (journal, intent, temporaries); a repair that fails is refused
// naming the table.
void RecoverBeforeCopy(const std::filesystem::path& table);

// Copies `source` from a folder from elsewhere to `target` as its next
// open would see it, writing nothing beside the source; refused in the
// same words.
void CopyRecovered(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace veltra::exchange
