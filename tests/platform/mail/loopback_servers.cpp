#include "loopback_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace veltra::mail::testing {
namespace {

// Casts through unsigned char because std::tolower is undefined for negative char values.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The message with dots stuffed and the terminating line, as POP3 sends it.
std::string Stuffed(const std::string& message) {
  // Example: "a\r\n.b\r\n" becomes "a\r\n..b\r\n.\r\n". line_start begins true, so a dot at the
  // very start of the message is doubled too; only '\n' starts a new line.
  std::string out;
  bool line_start = true;
  for (char c : message) {
    if (line_start && c == '.') out += '.';
    out += c;
    line_start = c == '\n';
  }
  return out + ".\r\n";
}

}  // namespace

// The connection owns its fd, so the client sees end of stream as soon as the session returns and
// the stack object is destroyed.
ServerConnection::~ServerConnection() { ::close(fd_); }

// Returns one line without its CRLF. Bytes after it stay in buffer_ for the next call, so
// pipelined commands are not lost. Returns false on end of stream or recv error.
bool ServerConnection::ReadLine(std::string& line) {
  for (;;) {
    const std::size_t end = buffer_.find("\r\n");
    if (end != std::string::npos) {
      line = buffer_.substr(0, end);
      buffer_.erase(0, end + 2);
      return true;
    }
    char chunk[4096];
    // In slow mode, each recv waits 50 ms and takes at most read_piece_ bytes (capped at 4096).
    // Combined with a small receive buffer, this makes the client's writes block.
    if (read_piece_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const ssize_t n = ::recv(fd_, chunk, read_piece_ > 0 ? std::min(read_piece_, sizeof chunk) : sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

// MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE in the
// test process.
void ServerConnection::Send(const std::string& text) { (void)::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }

// piece must be nonzero, since at advances by piece. Example: the 20-byte SMTP greeting with piece
// 1 takes 20 sends and 19 pauses, about 950 ms.
void ServerConnection::SendPaced(const std::string& text, std::size_t piece) {
  for (std::size_t at = 0; at < text.size(); at += piece) {
    if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A failed send means the peer has gone, so the rest is dropped.
    if (::send(fd_, text.data() + at, std::min(piece, text.size() - at), MSG_NOSIGNAL) < 0) return;
  }
}

// Builds one 78,000-byte block (1000 lines of 78 bytes) and resends it. The deadline is checked
// only between sends, so a send blocked by a client that stops reading can outlast the 3 s.
void ServerConnection::SendEndlessly() {
  const std::string lines = [] {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += std::string(76, 'A') + "\r\n";
    return text;
  }();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end && ::send(fd_, lines.data(), lines.size(), MSG_NOSIGNAL) >= 0) {
  }
}

LoopbackServer::LoopbackServer(std::function<void(ServerConnection&)> session, int receive_buffer) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Set before listening, so that accepted connections advertise the small window.
  if (receive_buffer > 0) ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  // sin_port stays 0 from value-initialisation, so bind picks a free port, which getsockname then
  // reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0)
    throw std::runtime_error("loopback server cannot listen");
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // The 50 ms poll timeout lets an idle thread see stopping_ quickly. A session already running is
  // not interrupted, and the destructor's join waits for it to return.
  thread_ = std::thread([this, session = std::move(session)] {
    while (!stopping_) {
      pollfd fd{listener_, POLLIN, 0};
      if (::poll(&fd, 1, 50) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      // Clients are served strictly in turn; a second client waits in the listen backlog of 4
      // until the current session ends.
      ServerConnection connection(client);
      session(connection);
    }
  });
}

// The listener is closed only after the join, so the thread never polls a closed descriptor.
LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

// Declaration order matters. faults_ is initialised before server_ starts the thread that reads
// it, and server_, declared last, is destroyed first, joining the thread before the mutex and
// vectors go away. A 4096-byte receive buffer is requested only for slow DATA reading.
FakeSmtpServer::FakeSmtpServer(SmtpFaults faults)
    : faults_(std::move(faults)),
      server_([this](ServerConnection& c) { Serve(c); }, faults_.slow_data_reading > 0 ? 4096 : 0) {}

std::vector<FakeSmtpServer::Received> FakeSmtpServer::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<std::string> FakeSmtpServer::commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

void FakeSmtpServer::Serve(ServerConnection& connection) {
  // A piece of 1024 sends the greeting in one go; trickling sends one byte per 50 ms.
  connection.SendPaced("220 loopback ESMTP\r\n", faults_.trickled_greeting ? 1 : 1024);
  // Collects one transaction; it is reset after each DATA and on RSET.
  Received current;
  std::string line;
  while (connection.ReadLine(line)) {
    {
      std::lock_guard lock(mutex_);
      // Only command lines are recorded here; DATA body lines are read in the inner loop and never
      // reach commands_.
      commands_.push_back(line);
    }
    // Lines shorter than four characters yield the whole line, so they fall through to the 500
    // reply.
    const std::string verb = Lower(line.substr(0, 4));
    if (verb == "ehlo") {
      connection.Send(faults_.refuse_ehlo ? "502 not implemented\r\n" : "250-loopback\r\n250 8BITMIME\r\n");
      current.helo = line.substr(5);
    } else if (verb == "helo") {
      connection.Send("250 loopback\r\n");
      current.helo = line.substr(5);
    } else if (verb == "mail") {
      // Skips "MAIL FROM:" and keeps the angle brackets, e.g. "MAIL FROM:<a@b>" stores "<a@b>".
      current.mail_from = line.substr(10);
      connection.Send("250 ok\r\n");
    } else if (verb == "rcpt") {
      // Skips "RCPT TO:<" and drops the last character. Example: "RCPT TO:<x@y>" (13 chars) gives
      // substr(9, 3) = "x@y", so refused_recipients are listed without brackets.
      const std::string recipient = line.substr(9, line.size() - 10);
      if (std::find(faults_.refused_recipients.begin(), faults_.refused_recipients.end(), recipient) !=
          faults_.refused_recipients.end()) {
        connection.Send("550 no such user\r\n");
      } else {
        current.recipients.push_back(recipient);
        connection.Send("250 ok\r\n");
      }
    } else if (verb == "data") {
      connection.Send("354 go ahead\r\n");
      // Slow reading applies only to the message body; it is reset after the lone dot so later
      // commands are read at full speed.
      connection.ReadSlowly(faults_.slow_data_reading);
      std::string data;
      while (connection.ReadLine(line) && line != ".") {
        data += line + "\r\n";
        // Closes after the first body line, so the message is never stored.
        if (faults_.drop_during_data) return;
      }
      current.data = data;
      {
        std::lock_guard lock(mutex_);
        messages_.push_back(current);
      }
      // helo is cleared too, so a second message on the same connection records no helo unless the
      // client greets again.
      current = {};
      connection.ReadSlowly(0);
      connection.Send("250 queued\r\n");
    } else if (verb == "rset") {
      current = {};
      connection.Send("250 ok\r\n");
    } else if (verb == "quit") {
      connection.Send("221 bye\r\n");
      return;
    } else {
      connection.Send("500 unknown\r\n");
    }
  }
}

FakePop3Server::FakePop3Server(std::vector<std::string> messages, Pop3Faults faults)
    : faults_(std::move(faults)), messages_(std::move(messages)), server_([this](ServerConnection& c) { Serve(c); }) {
  // Ids follow initial positions ("uid-1", "uid-2", …). They are erased in step with messages at
  // QUIT, so a message keeps its id while its number shifts. Example: deleting 1 of 3 leaves uid-2
  // and uid-3 as numbers 1 and 2.
  for (std::size_t i = 0; i < messages_.size(); ++i) unique_ids_.push_back("uid-" + std::to_string(i + 1));
}

void FakePop3Server::set_faults(Pop3Faults faults) {
  std::lock_guard lock(mutex_);
  faults_ = std::move(faults);
}

std::vector<std::string> FakePop3Server::mailbox() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<std::string> FakePop3Server::commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

void FakePop3Server::Serve(ServerConnection& connection) {
  // No greeting is sent. The session holds the accept thread for 600 ms and then closes.
  if (faults_.silent) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return;
  }
  connection.Send("+OK loopback POP3\r\n");
  // Deletions are per session: a connection that ends without QUIT removes nothing.
  std::set<int> deleted;
  bool stalled = false;
  std::string line;
  while (connection.ReadLine(line)) {
    // The lock is held while handling each command, sends included, so set_faults and mailbox wait
    // for it.
    std::lock_guard lock(mutex_);
    commands_.push_back(line);
    // After a stalled RETR, lines are still recorded but never answered.
    if (stalled) continue;
    const std::string verb = Lower(line.substr(0, 4));
    const std::size_t space = line.find(' ');
    // atoi yields 0 for a missing or non-numeric argument, which makes valid false. Example: "RETR
    // 2" gives 2; bare "LIST" gives 0 and falls through to -ERR.
    const int n = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
    const bool valid = n >= 1 && n <= static_cast<int>(messages_.size());
    if (verb == "user") {
      connection.Send("+OK\r\n");
    } else if (verb == "pass") {
      connection.Send(faults_.refuse_password ? "-ERR bad password\r\n" : "+OK\r\n");
    } else if (verb == "stat") {
      connection.Send("+OK " + std::to_string(messages_.size()) + " 0\r\n");
    } else if (verb == "list" && valid) {
      connection.Send("+OK " + std::to_string(n) + " " + std::to_string(messages_[n - 1].size()) + "\r\n");
    } else if (verb == "top " && valid) {
      const std::string& message = messages_[n - 1];
      connection.Send("+OK\r\n" + Stuffed(message.substr(0, message.find("\r\n\r\n") + 2)));
    } else if (verb == "uidl" && !faults_.no_uidl) {
      std::string list = "+OK\r\n";
      for (std::size_t i = 0; i < unique_ids_.size(); ++i) list += std::to_string(i + 1) + " " + unique_ids_[i] + "\r\n";
      connection.Send(list + ".\r\n");
    } else if (verb == "retr" && faults_.stalled_retrievals.count(n) != 0) {
      stalled = true;
    } else if (verb == "retr" && faults_.dropped_retrievals.count(n) != 0) {
      return;
    } else if (verb == "retr" && valid && faults_.endless_retrievals.count(n) != 0) {
      connection.Send("+OK\r\n");
      connection.SendEndlessly();
      return;
    } else if (verb == "retr" && valid && faults_.paced_retrievals.count(n) != 0) {
      connection.SendPaced("+OK\r\n" + Stuffed(messages_[n - 1]), faults_.paced_retrievals.at(n));
    } else if (verb == "retr" && valid && faults_.refused_retrievals.count(n) == 0) {
      connection.Send("+OK\r\n" + Stuffed(messages_[n - 1]));
    } else if (verb == "dele" && valid) {
      deleted.insert(n);
      connection.Send("+OK\r\n");
    } else if (verb == "quit") {
      // Erasing from the highest number down keeps the lower positions unchanged. Example: {1,3}
      // erases index 2, then index 0.
      for (auto it = deleted.rbegin(); it != deleted.rend(); ++it) {
        messages_.erase(messages_.begin() + (*it - 1));
        unique_ids_.erase(unique_ids_.begin() + (*it - 1));
      }
      connection.Send("+OK bye\r\n");
      return;
    } else {
      connection.Send("-ERR\r\n");
    }
  }
}

}  // namespace veltra::mail::testing
