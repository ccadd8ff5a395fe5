/*
 * Carries CRLF-terminated lines over a non-blocking TCP socket, and every wait goes through poll
 * so that a time limit bounds it. Open tries each resolved address in turn until one connects
 * within the reply deadline. SendBy and ReadLineBy loop over send and recv, and each waits in
 * WaitFor before the call. When a transfer is given, Ready waits until the transfer's moving
 * deadline instead of the fixed one, and Moved pushes that deadline forward. GiveUp marks the
 * connection cut off and drops any buffered bytes, and Close resets both.
 */
#include "platform/mail/line_connection.h"

#include <netdb.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>

#include "platform/mail/mail_error.h"

namespace veltra::mail {
namespace {

// ReadLineBy checks this before each recv while no CR LF is buffered, so the buffer can pass it by
// less than one 8192-byte chunk before the line is given up.
constexpr std::size_t kLongestLine = 1 << 20;  // a runaway server cannot fill memory
// How often a drain looks again at what the peer has not read yet.
constexpr std::chrono::milliseconds kDrainPoll{100};

// Rounds up, so 500 ms reads "1" and 20000 ms reads "20".
std::string Seconds(std::chrono::milliseconds span) {
  return std::to_string(std::chrono::ceil<std::chrono::seconds>(span).count());
}

// Bytes handed to the kernel that the peer has not taken yet.
std::size_t Unsent(int socket) {
  // The ioctl's count comes from SIOCOUTQ. A failed call or a negative count reads as 0, which
  // lets Drain return at once.
  int unsent = 0;
  return ioctl(socket, SIOCOUTQ, &unsent) == 0 && unsent > 0 ? static_cast<std::size_t>(unsent) : 0;
}

}  // namespace

// The first window starts at construction, so time spent before the first byte moves counts
// against it.
LineConnection::Transfer::Transfer(const MailDeadlines& deadlines)
    : window_(deadlines.progress_window), least_(deadlines.least_progress), since_(Clock::now()) {}

// Bytes add up across calls until they reach least_. For example, with least_ 1024, moves of 600
// and then 500 reach 1100. The window then restarts at zero, and the 76 bytes over the threshold
// are not carried into it.
void LineConnection::Transfer::Moved(std::size_t bytes) {
  moved_ += bytes;
  // Enough in this window: the next one starts now.
  if (moved_ >= least_) {
    since_ = Clock::now();
    moved_ = 0;
  }
}

// Closing first means a reused object starts with an empty buffer and cut_off_ cleared. Each
// address that fails replaces `failure`, so the final throw reports the last fault seen.
void LineConnection::Open(const std::string& host, int port) {
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr)
    throw MailError("找不到服务器 " + host);
  std::string failure = "无法连接服务器 " + host + ":" + std::to_string(port);
  for (addrinfo* address = found; address != nullptr && socket_ < 0; address = address->ai_next) {
    const int fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
    if (fd < 0) continue;
    // Non-blocking, so connect returns EINPROGRESS and poll bounds the wait with the reply
    // deadline.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Set before connecting so that WaitFor polls this descriptor and the Close in the catch
    // releases it.
    socket_ = fd;
    try {
      if (connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
        if (errno != EINPROGRESS) throw MailError(failure);
        // A timeout here throws MailCutOff, which is a MailError and is caught below. Close then
        // clears the cut_off_ flag it set, and the next address is tried.
        WaitFor(POLLOUT, ReplyDeadline(), nullptr);
        int error = 0;
        socklen_t length = sizeof error;
        // Once the socket is writable, SO_ERROR holds the outcome of the pending connect.
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) throw MailError(failure + ":" + std::strerror(error));
      }
    } catch (const MailError& e) {
      failure = e.what();
      Close();
    }
  }
  freeaddrinfo(found);
  if (socket_ < 0) throw MailError(failure);
}

void LineConnection::Close() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  cut_off_ = false;
  buffer_.clear();
}

// Dropping the buffer keeps a partial reply from being joined to bytes read later.
void LineConnection::GiveUp(const std::string& reason) {
  cut_off_ = true;
  buffer_.clear();
  throw MailCutOff(reason);
}

void LineConnection::Stalled() {
  GiveUp("服务器在 " + Seconds(deadlines_.progress_window) + " 秒内传送的数据不足 " +
         std::to_string(deadlines_.least_progress) + " 字节");
}

// The time left is recomputed on each pass, so a retry after EINTR does not extend the wait. Once
// the time has passed, poll is skipped and the result is false. Rounding up makes 0.4 ms left into
// a 1 ms poll instead of a busy spin.
bool LineConnection::Ready(short events, Deadline deadline, const Transfer* transfer) {
  const Clock::time_point until = transfer != nullptr ? transfer->Deadline() : deadline.at;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    pollfd fd{socket_, events, 0};
    const int ready = left.count() > 0 ? poll(&fd, 1, static_cast<int>(left.count())) : 0;
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) throw MailError(std::string("网络错误:") + std::strerror(errno));
  }
}

void LineConnection::WaitFor(short events, Deadline deadline, const Transfer* transfer) {
  if (Ready(events, deadline, transfer)) return;
  // Stalled never returns, so the reply-deadline message is used only when there is no transfer.
  if (transfer != nullptr) Stalled();
  GiveUp("服务器超过 " + Seconds(deadline.span) + " 秒没有完成应答");
}

// After a partial send, only the bytes sent are removed, and the rest waits for POLLOUT again.
// MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
void LineConnection::SendBy(std::string_view bytes, Deadline deadline, Transfer* transfer) {
  if (socket_ < 0) throw MailError("未连接服务器");
  while (!bytes.empty()) {
    WaitFor(POLLOUT, deadline, transfer);
    const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      throw MailError(std::string("发送中断:") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
    if (transfer != nullptr) transfer->Moved(static_cast<std::size_t>(sent));
  }
}

void LineConnection::Send(std::string_view bytes, Deadline deadline) { SendBy(bytes, deadline, nullptr); }

void LineConnection::Send(std::string_view bytes, Transfer& transfer) { SendBy(bytes, {}, &transfer); }

// Checks for a reply every kDrainPoll. Between checks, the drop in the kernel's send queue counts
// as progress: 50000 queued, then 48000, gives Moved(2000), and a growing queue counts 0. It ends
// when the queue empties, when a reply is readable, or by Stalled once the transfer's deadline
// passes with bytes still queued.
void LineConnection::Drain(Transfer& transfer) {
  if (socket_ < 0) throw MailError("未连接服务器");
  for (std::size_t unsent = Unsent(socket_); unsent > 0;) {
    // Each poll is capped at the transfer's deadline, and the step has no transfer attached, so a
    // timeout only returns false.
    const Deadline step{std::min(Clock::now() + kDrainPoll, transfer.Deadline()), kDrainPoll};
    if (Ready(POLLIN, step, nullptr)) return;  // the peer answers already
    const std::size_t left = Unsent(socket_);
    transfer.Moved(unsent > left ? unsent - left : 0);
    unsent = left;
    if (unsent > 0 && Clock::now() >= transfer.Deadline()) Stalled();
  }
}

std::string LineConnection::ReadLine(Deadline deadline) { return ReadLineBy(deadline, nullptr); }

std::string LineConnection::ReadLine(Transfer& transfer) { return ReadLineBy({}, &transfer); }

// Lines are served from buffer_ first, so bytes beyond the first line stay for the next call. For
// example, "+OK\r\n.\r\n" returns "+OK" and keeps ".\r\n". Only CR LF ends a line, and a lone LF
// stays in it. A recv of 0 means the peer closed, which is a plain MailError rather than a
// cut-off.
std::string LineConnection::ReadLineBy(Deadline deadline, Transfer* transfer) {
  if (socket_ < 0) throw MailError("未连接服务器");
  for (;;) {
    const std::size_t end = buffer_.find("\r\n");
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 2);
      return line;
    }
    if (buffer_.size() > kLongestLine) GiveUp("服务器发来的一行超过 " + std::to_string(kLongestLine) + " 字节");
    WaitFor(POLLIN, deadline, transfer);
    char chunk[8192];
    const ssize_t received = ::recv(socket_, chunk, sizeof chunk, 0);
    if (received == 0) throw MailError("服务器断开了连接");
    if (received < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      throw MailError(std::string("接收中断:") + std::strerror(errno));
    }
    buffer_.append(chunk, static_cast<std::size_t>(received));
    if (transfer != nullptr) transfer->Moved(static_cast<std::size_t>(received));
  }
}

}  // namespace veltra::mail
