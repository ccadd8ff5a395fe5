#pragma once
// A POP3 client driven step by step, as the receiving window does:
// connect (USER, PASS, STAT), look at one message's size and subject
// (LIST n, TOP n 0), retrieve it (RETR n), delete it (DELE n), disconnect
// (QUIT). Deletion is its own step so that the caller deletes a message
// only once it has kept it. A message is known across sessions by its
// unique id (UIDL), since only QUIT makes deletions take effect.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/mail/line_connection.h"
#include "platform/mail/mime_message.h"

namespace veltra::mail {

// The largest message taken, whatever size the server announces: one
// message is held in memory whole while its attachments are saved.
inline constexpr std::size_t kLargestMessageBytes = std::size_t{128} << 20;

class Pop3Session {
 public:
  // `reply` is the deadline of each short reply of the server.
  explicit Pop3Session(std::chrono::milliseconds reply = std::chrono::seconds(20))
      : connection_(MailDeadlines{.reply = reply}) {}
  const MailDeadlines& Deadlines() const { return connection_.Deadlines(); }
  void SetDeadlines(const MailDeadlines& deadlines) { connection_.SetDeadlines(deadlines); }

  struct Summary {
    std::string subject;  // the text after "Subject:", decoded, leading blank kept
    double bytes = 0;
  };

  // Throws MailError when the server cannot be reached or refuses the login.
  void Connect(const std::string& host, int port, const std::string& user, const std::string& password);
  // Messages in the mailbox when the session connected.
  int MessageCount() const { return count_; }
  // The mailbox connected to, as "user@host": unique ids are its own,
  // whichever port reaches it.
  const std::string& Mailbox() const { return mailbox_; }
  Summary GetSummary(int number);
  // What stays the message's own in this mailbox from session to session:
  // the server's unique id or, from a server that keeps none, a digest of
  // the message's text, which is then retrieved for it (once).
  std::string UniqueId(int number);
  // Retrieves the message and saves its attachments into `attach_folder`.
  ReceivedMessage GetMailMessage(int number, const std::filesystem::path& attach_folder);
  void DeleteMessage(int number);
  // Says goodbye when it can (the server then removes deleted messages); never throws.
  void Disconnect();
  bool Connected() const { return connection_.IsOpen(); }

 private:
  std::string Ask(const std::string& command);
  std::string Expect(const std::string& command, const std::string& step);
  // Hands `take` the lines of a multi-line answer, dots unstuffed, up to
  // the lone "."; cut off when they outgrow `bound` bytes, naming `what`.
  void ReadBlock(std::size_t bound, const std::string& what, const std::function<void(std::string&)>& take);
  std::vector<std::string> ReadBlockLines(std::size_t bound, const std::string& what);
  // The size the server announced for the message (LIST n).
  double AnnouncedSize(int number);
  // The most a message's text (or its header) may take before it is cut.
  std::size_t MessageBound(int number);
  const std::string& Retrieve(int number);
  // What the last session left, gone before the next one.
  void Forget();

  LineConnection connection_;
  int count_ = 0;
  std::string mailbox_;
  std::map<int, std::string> unique_ids_;  // by number; empty from a server without UIDL
  std::map<int, double> sizes_;           // by number, as LIST announced them
  struct Retrieved {
    int number = 0;
    std::string text;
  } retrieved_;
};

}  // namespace veltra::mail
