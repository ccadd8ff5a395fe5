/*
 * Drives one SMTP conversation over a LineConnection. Connect reads the 220 greeting and says
 * EHLO, or HELO if EHLO is refused. SendMail then walks through MAIL FROM, one RCPT TO per
 * recipient, DATA and the text. Each short command gets a fresh reply deadline for its send and
 * another for its reply. The message text instead goes as a transfer bounded by progress, and its
 * verdict gets the final-reply deadline. Replies are judged by the first digit of their code.
 */
#include "platform/mail/smtp_session.h"

#include <algorithm>
#include <cstdlib>

#include "platform/mail/mail_error.h"

namespace veltra::mail {
namespace {

// The text goes 4096 bytes per Send, so a 10000-byte text reports progress at 4096, 8192 and
// 10000.
constexpr std::size_t kPacketSize = 4096;

std::string Brackets(const std::string& address) { return "<" + OneLine(address) + ">"; }

}  // namespace

// A line starts at the first byte or after an LF, so "a\r\n.b" becomes "a\r\n..b\r\n.\r\n". Text
// that does not end in LF gets a CR LF so the terminator stands on its own line. An empty message
// yields ".\r\n" alone.
std::string DotStuffed(const std::string& message) {
  std::string out;
  out.reserve(message.size() + 8);
  bool line_start = true;
  for (char c : message) {
    if (line_start && c == '.') out += '.';
    out += c;
    line_start = c == '\n';
  }
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  return out + ".\r\n";
}

void SmtpSession::Status(const std::string& text) {
  if (OnStatus) OnStatus(text);
}

// Only the last line's code and text are kept. For example, "250-SIZE" followed by "250 OK"
// returns 250 with "OK". A bare "250" ends the reply with empty text. A code that is not digits
// parses as 0, which Expect rejects.
SmtpSession::Reply SmtpSession::ReadReply(LineConnection::Deadline deadline) {
  // Multi-line replies continue while the fourth character is '-'; the
  // deadline covers them all.
  Reply reply;
  for (;;) {
    const std::string line = connection_.ReadLine(deadline);
    if (line.size() < 3) throw MailError("服务器的应答无法识别:" + line);
    reply.code = std::atoi(line.substr(0, 3).c_str());
    reply.text = line.size() > 4 ? line.substr(4) : "";
    if (line.size() < 4 || line[3] != '-') return reply;
  }
}

SmtpSession::Reply SmtpSession::Command(const std::string& line) {
  connection_.Send(line + "\r\n", connection_.ReplyDeadline());
  return ReadReply(connection_.ReplyDeadline());
}

// The first digit is compared by dividing the code by 100, so DATA's 354 passes with 3.
SmtpSession::Reply SmtpSession::Expect(const std::string& line, int first_digit, const std::string& step) {
  const Reply reply = Command(line);
  if (reply.code / 100 != first_digit)
    throw MailError(step + "被服务器拒绝:" + std::to_string(reply.code) + " " + reply.text);
  return reply;
}

void SmtpSession::Connect(const std::string& host, int port, const std::string& user_id) {
  // Any failure closes the socket, so a half-open session never reports Connected.
  try {
    Status("正在连接 " + host);
    connection_.Open(host, port);
    const Reply greeting = ReadReply(connection_.ReplyDeadline());
    if (greeting.code != 220) throw MailError("服务器拒绝连接:" + std::to_string(greeting.code) + " " + greeting.text);
    const std::string name = OneLine(user_id);
    // A refused EHLO falls back to HELO, and only a refused HELO throws.
    if (Command("EHLO " + name).code / 100 != 2) Expect("HELO " + name, 2, "问候");
    Status("已连接 " + host);
  } catch (...) {
    connection_.Close();
    throw;
  }
}

void SmtpSession::SendMail(const OutgoingMessage& message) {
  if (!connection_.IsOpen()) throw MailError("未连接服务器");
  if (OnSendStart) OnSendStart();
  // The message is encoded and stuffed before MAIL FROM, so the encode events come before any
  // command goes out.
  const std::string text = DotStuffed(WriteMimeMessage(message, {OnEncodeStart, OnEncodeEnd}));
  Expect("MAIL FROM:" + Brackets(message.from_address), 2, "发件人");
  int accepted = 0;
  for (const auto* list : {&message.to, &message.cc, &message.bcc}) {
    for (const std::string& recipient : *list) {
      // Blank recipients are skipped and are neither counted nor reported.
      if (OneLine(recipient).empty()) continue;
      if (Command("RCPT TO:" + Brackets(recipient)).code / 100 == 2) {
        ++accepted;
      } else if (OnRecipientNotFound) {
        OnRecipientNotFound(recipient);
      }
    }
  }
  if (accepted == 0) {
    // RSET clears the started transaction so the connection can carry the next message. Its own
    // reply is not checked.
    Command("RSET");
    throw MailError("没有可以接收邮件的收件人");
  }
  Expect("DATA", 3, "邮件正文");
  const Reply reply = SendText(text);
  if (reply.code / 100 != 2) throw MailError("邮件被服务器拒绝:" + std::to_string(reply.code) + " " + reply.text);
  Status("邮件已发送");
}

SmtpSession::Reply SmtpSession::SendText(const std::string& text) {
  // The text goes as long as the server keeps taking it; its verdict may
  // take minutes once the last of it has reached the server.
  LineConnection::Transfer transfer = connection_.StartTransfer();
  for (std::size_t sent = 0; sent < text.size(); sent += kPacketSize) {
    const std::size_t size = std::min(kPacketSize, text.size() - sent);
    connection_.Send(std::string_view(text).substr(sent, size), transfer);
    if (OnPacketSent) OnPacketSent(sent + size, text.size());
  }
  // Waiting until the text has left the send queue makes the final-reply deadline start only when
  // the server holds it all.
  connection_.Drain(transfer);
  return ReadReply(connection_.FinalReplyDeadline());
}

// QUIT is skipped after a cut-off. The socket closes and the status is reported in every case.
void SmtpSession::Disconnect() {
  if (!connection_.IsOpen()) return;
  try {
    // A server that has stopped answering is not waited for a second time.
    if (!connection_.WasCutOff()) Command("QUIT");
  } catch (const MailError&) {
    // The server may have gone first; the connection closes all the same.
  }
  connection_.Close();
  Status("已断开");
}

}  // namespace veltra::mail
