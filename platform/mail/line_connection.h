#pragma once
// A TCP connection that speaks in CRLF-terminated lines, as SMTP and POP3
// do. A short reply must be whole by its deadline, so that a server sending
// a byte now and then cannot hold the caller; a transfer (a message's text,
// a list) may last as long as it keeps moving, as mail software lets it.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/mail/mail_error.h"

namespace veltra::mail {

// How long a server may take.
struct MailDeadlines {
  // A short reply (a greeting, the answer to a command) as a whole.
  std::chrono::milliseconds reply{20000};
  // A transfer is cut when fewer than `least_progress` bytes went either
  // way in the last `progress_window`, however long it has run.
  std::chrono::milliseconds progress_window{20000};
  std::size_t least_progress = 1024;
  // The reply to a whole message once it has left us: a server may check
  // and store it first (ten minutes, as the SMTP standard advises).
  std::chrono::milliseconds final_reply{std::chrono::minutes(10)};
};

class LineConnection {
 public:
  using Clock = std::chrono::steady_clock;

  // Watches one transfer: it may go on while it moves.
  class Transfer {
   public:
    explicit Transfer(const MailDeadlines& deadlines);
    void Moved(std::size_t bytes);
    // When it is cut unless enough has moved by then.
    Clock::time_point Deadline() const { return since_ + window_; }

   private:
    std::chrono::milliseconds window_;
    std::size_t least_;
    Clock::time_point since_;
    std::size_t moved_ = 0;  // since `since_`
  };

  // A moment by which a reply must be whole, and how long that gave it.
  struct Deadline {
    Clock::time_point at;
    std::chrono::milliseconds span;
  };

  explicit LineConnection(MailDeadlines deadlines) : deadlines_(deadlines) {}
  ~LineConnection() { Close(); }
  LineConnection(const LineConnection&) = delete;
  LineConnection& operator=(const LineConnection&) = delete;

  const MailDeadlines& Deadlines() const { return deadlines_; }
  void SetDeadlines(const MailDeadlines& deadlines) { deadlines_ = deadlines; }
  // When a short reply starting now must be whole.
  Deadline ReplyDeadline() const { return {Clock::now() + deadlines_.reply, deadlines_.reply}; }
  Deadline FinalReplyDeadline() const { return {Clock::now() + deadlines_.final_reply, deadlines_.final_reply}; }
  Transfer StartTransfer() const { return Transfer(deadlines_); }

  // Throws MailError when the host cannot be resolved or reached in time.
  void Open(const std::string& host, int port);
  void Close();
  bool IsOpen() const { return socket_ >= 0; }
  // We stopped waiting for or reading a reply: what the peer says next, if
  // anything, no longer answers what was asked.
  bool WasCutOff() const { return cut_off_; }
  // Gives up a reply the caller found too large, saying so in `reason`.
  [[noreturn]] void GiveUp(const std::string& reason);

  // Sends every byte by `deadline` or throws MailError.
  void Send(std::string_view bytes, Deadline deadline);
  // The same for a piece of a transfer.
  void Send(std::string_view bytes, Transfer& transfer);
  // Waits while what was sent still leaves us (the peer reads it) and the
  // transfer moves; returns early when the peer has a reply ready.
  void Drain(Transfer& transfer);
  // One line without its CR LF; throws MailError when `deadline` passes
  // first or the peer closes.
  std::string ReadLine(Deadline deadline);
  // The same for a line of a transfer.
  std::string ReadLine(Transfer& transfer);

 private:
  // Waits for `events` until `deadline`, or `transfer`'s when there is one;
  // false when that passed first.
  bool Ready(short events, Deadline deadline, const Transfer* transfer);
  void WaitFor(short events, Deadline deadline, const Transfer* transfer);
  [[noreturn]] void Stalled();
  void SendBy(std::string_view bytes, Deadline deadline, Transfer* transfer);
  std::string ReadLineBy(Deadline deadline, Transfer* transfer);

  MailDeadlines deadlines_;
  int socket_ = -1;
  bool cut_off_ = false;
  std::string buffer_;
};

}  // namespace veltra::mail
