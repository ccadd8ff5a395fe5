// Feeds arbitrary bytes to the reader of received mail: the message's MIME
// structure, its header texts and the names of its attachments, which must
// stay inside the attachment folder whatever the sender wrote.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/mail/mail_error.h"
#include "platform/mail/mime_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path folder = [] {
    auto d = fs::temp_directory_path() / ("veltra_mime_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(d / "attach");
    return d / "attach";
  }();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  veltra::mail::DecodeHeaderText(bytes);
  const std::string name = veltra::mail::SafeAttachmentName(bytes);
  if (name.find('/') != std::string::npos || name == "." || name == "..") std::abort();
  try {
    veltra::mail::ReadMimeMessage(bytes, folder);
  } catch (const veltra::mail::MailError&) {
  }
  // Every saved attachment must have landed in the folder itself.
  for (const auto& entry : fs::directory_iterator(folder.parent_path()))
    if (entry.path() != folder) std::abort();
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  return 0;
}
