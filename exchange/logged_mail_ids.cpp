/*
 * Keeps a file of handled mail ids, one "id owner" line each, for one mailbox. Lines owned by
 * other mailboxes are held as read and written back ahead of this mailbox's ids. Logged and Add
 * mark each id they see as met; ForgetUnmet then drops this mailbox's ids not met since
 * construction. Each change rewrites the whole file atomically.
 */
#include "exchange/logged_mail_ids.h"

#include "platform/formats/file_io.h"
#include "platform/mail/mime_message.h"

namespace veltra::exchange {
namespace {

// Whether `owner` names `mailbox` ("user@host"), also as older lines
// wrote it, with ":port" after the host.
bool SameMailbox(std::string_view owner, std::string_view mailbox) {
  // For mailbox "a@h": "a@h" and "a@h:110" match, while "a@h:", "a@h:x" and "a@hx" do not.
  if (!owner.starts_with(mailbox)) return false;
  const std::string_view port = owner.substr(mailbox.size());
  if (port.empty()) return true;
  return port.size() > 1 && port[0] == ':' && port.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

}  // namespace

LoggedMailIds::LoggedMailIds(std::filesystem::path file, std::string mailbox)
    : file_(std::move(file)), mailbox_(mail::OneLine(mailbox)) {
  std::error_code error;
  // A missing file leaves both lists empty.
  if (!std::filesystem::exists(file_, error)) return;
  const std::string text = formats::ReadWholeFile(file_);
  for (std::size_t start = 0; start < text.size();) {
    // A last line without a newline still counts.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // Ids are printable ASCII without blanks, so the first blank ends one.
    const std::size_t blank = line.find(' ');
    // Lines that start with a blank or have none are dropped and not written back on Save.
    if (blank == 0 || blank == std::string::npos) continue;
    std::string id = line.substr(0, blank);
    std::string owner = line.substr(blank + 1);
    if (SameMailbox(owner, mailbox_)) {
      ids_.insert(std::move(id));
    } else {
      other_mailboxes_.emplace_back(std::move(id), std::move(owner));
    }
  }
}

// Looking an id up also marks it met, so ForgetUnmet keeps it.
bool LoggedMailIds::Logged(const std::string& id) {
  met_.insert(id);
  return ids_.contains(id);
}

void LoggedMailIds::Add(const std::string& id) {
  met_.insert(id);
  // The file is rewritten only when the id is new.
  if (ids_.insert(id).second) Save();
}

void LoggedMailIds::ForgetUnmet() {
  const std::size_t before = ids_.size();
  std::erase_if(ids_, [&](const std::string& id) { return !met_.contains(id); });
  if (ids_.size() != before) Save();
}

void LoggedMailIds::Save() const {
  std::string text;
  for (const auto& [id, owner] : other_mailboxes_) text += id + " " + owner + "\n";
  for (const std::string& id : ids_) text += id + " " + mailbox_ + "\n";
  formats::WriteFileAtomically(file_, text);
}

}  // namespace veltra::exchange
