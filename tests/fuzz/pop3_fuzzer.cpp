// Plays arbitrary bytes as a POP3 server's side of a session and lets the
// client do what the receiving window does: log in, read the count and the
// unique ids, look at the first message, fetch it and delete it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/mail/mail_error.h"
#include "platform/mail/pop3_session.h"

namespace {

// A loopback listener made once; each input is served to one connection.
int Listener(int& port) {
  static int fd = -1;
  static int bound_port = 0;
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 4);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    bound_port = ntohs(address.sin_port);
  }
  port = bound_port;
  return fd;
}

// Sends the script, says it has no more, and drains the client until it goes.
void Serve(int listener, std::string script) {
  const int peer = ::accept(listener, nullptr, nullptr);
  if (peer < 0) return;
  for (std::size_t sent = 0; sent < script.size();) {
    const ssize_t n = ::send(peer, script.data() + sent, script.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(peer, SHUT_WR);
  char sink[4096];
  while (::recv(peer, sink, sizeof sink, 0) > 0) {
  }
  ::close(peer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path folder = [] {
    auto d = fs::temp_directory_path() / ("veltra_pop3_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  int port = 0;
  const int listener = Listener(port);
  std::thread server(Serve, listener, std::string(reinterpret_cast<const char*>(data), size));
  veltra::mail::Pop3Session session(std::chrono::seconds(2));
  try {
    session.Connect("127.0.0.1", port, "user", "password");
    if (session.MessageCount() > 0) {
      session.GetSummary(1);
      session.UniqueId(1);
      session.GetMailMessage(1, folder);
      session.DeleteMessage(1);
    }
  } catch (const veltra::mail::MailError&) {
  }
  session.Disconnect();
  server.join();
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  return 0;
}
