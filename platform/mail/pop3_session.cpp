#include "platform/mail/pop3_session.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>

#include "platform/mail/mail_error.h"
#include "platform/text/ascii.h"

namespace veltra::mail {
namespace {

bool Positive(const std::string& reply) { return reply.rfind("+OK", 0) == 0; }

// Servers count a message's size in their own way (line ends, a header of
// their own): the text may come a little larger than announced.
constexpr std::size_t kSizeMargin = 64 * 1024;
// A line of UIDL's answer: a message number, a blank and an id of at most 70 characters.
constexpr std::size_t kUniqueIdLineBytes = 96;

// The raw text after "Subject:" in a header block, continuation lines joined.
std::string RawSubject(const std::vector<std::string>& headers) {
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (!text::EqualsIgnoreAsciiCase(std::string_view(headers[i]).substr(0, 8), "Subject:")) continue;
    std::string value = headers[i].substr(8);
    for (std::size_t j = i + 1; j < headers.size() && !headers[j].empty() && (headers[j][0] == ' ' || headers[j][0] == '\t'); ++j)
      value += headers[j];
    return value;
  }
  return {};
}

// Stands for a server's id where it keeps none: the same text is the same mail.
std::string Digest(const std::string& text) {
  gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(text.data()), text.size());
  std::string digest = hex;
  g_free(hex);
  return digest;
}

}  // namespace

std::string Pop3Session::Ask(const std::string& command) {
  connection_.Send(command + "\r\n", connection_.ReplyDeadline());
  return connection_.ReadLine(connection_.ReplyDeadline());
}

std::string Pop3Session::Expect(const std::string& command, const std::string& step) {
  const std::string reply = Ask(command);
  if (!Positive(reply)) throw MailError(step + "被服务器拒绝:" + reply);
  return reply;
}

void Pop3Session::ReadBlock(std::size_t bound, const std::string& what,
                            const std::function<void(std::string&)>& take) {
  // A long answer may take its time while it moves; a server that only
  // trickles, or sends without end, is cut off.
  LineConnection::Transfer transfer = connection_.StartTransfer();
  std::size_t received = 0;
  for (;;) {
    std::string line = connection_.ReadLine(transfer);
    if (line == ".") return;
    received += line.size() + 2;
    if (received > bound) connection_.GiveUp(what + "超过 " + std::to_string(bound) + " 字节");
    if (!line.empty() && line[0] == '.') line.erase(0, 1);
    take(line);
  }
}

std::vector<std::string> Pop3Session::ReadBlockLines(std::size_t bound, const std::string& what) {
  std::vector<std::string> lines;
  ReadBlock(bound, what, [&](std::string& line) { lines.push_back(std::move(line)); });
  return lines;
}

double Pop3Session::AnnouncedSize(int number) {
  const auto known = sizes_.find(number);
  if (known != sizes_.end()) return known->second;
  const std::string list = Expect("LIST " + std::to_string(number), "邮件大小");
  // "+OK <number> <octets>"
  const std::size_t octets = list.find(' ', list.find(' ') + 1);
  return sizes_[number] = octets == std::string::npos ? 0 : std::atof(list.c_str() + octets + 1);
}

std::size_t Pop3Session::MessageBound(int number) {
  const double announced = AnnouncedSize(number);
  // A size the server does not tell leaves only the ceiling.
  if (!(announced > 0) || announced >= static_cast<double>(kLargestMessageBytes)) return kLargestMessageBytes;
  const auto size = static_cast<std::size_t>(announced);
  return std::min(size + size / 10 + kSizeMargin, kLargestMessageBytes);
}

void Pop3Session::Connect(const std::string& host, int port, const std::string& user, const std::string& password) {
  Forget();
  try {
    connection_.Open(host, port);
    const std::string greeting = connection_.ReadLine(connection_.ReplyDeadline());
    if (!Positive(greeting)) throw MailError("服务器拒绝连接:" + greeting);
    Expect("USER " + OneLine(user), "用户名");
    Expect("PASS " + OneLine(password), "密码");
    const std::string stat = Expect("STAT", "邮件统计");
    count_ = std::atoi(stat.c_str() + 3);
    mailbox_ = OneLine(user) + "@" + host;
    // "n id" per message; a server without UIDL refuses the command.
    if (Positive(Ask("UIDL"))) {
      const std::size_t bound = (static_cast<std::size_t>(std::max(count_, 0)) + 1) * kUniqueIdLineBytes + kSizeMargin;
      for (const std::string& line : ReadBlockLines(bound, "邮件标识清单")) {
        const std::size_t id = line.find_first_not_of(' ', line.find(' '));
        if (id != std::string::npos) unique_ids_[std::atoi(line.c_str())] = line.substr(id, line.find(' ', id) - id);
      }
    }
  } catch (...) {
    connection_.Close();
    Forget();
    throw;
  }
}

Pop3Session::Summary Pop3Session::GetSummary(int number) {
  const std::string n = std::to_string(number);
  Summary summary;
  summary.bytes = AnnouncedSize(number);
  Expect("TOP " + n + " 0", "邮件标题");
  const std::string raw = RawSubject(ReadBlockLines(MessageBound(number), "第" + n + "封邮件的标题"));
  const std::size_t text = raw.find_first_not_of(" \t");
  summary.subject = text == std::string::npos ? raw : raw.substr(0, text) + DecodeHeaderText(raw.substr(text));
  return summary;
}

const std::string& Pop3Session::Retrieve(int number) {
  if (retrieved_.number != number) {
    const std::size_t bound = MessageBound(number);
    const std::string n = std::to_string(number);
    Expect("RETR " + n, "邮件接收");
    retrieved_ = {};  // one message in memory at a time
    std::string text;
    ReadBlock(bound, "第" + n + "封邮件", [&](std::string& line) { text.append(line).append("\r\n"); });
    retrieved_ = {number, std::move(text)};
  }
  return retrieved_.text;
}

std::string Pop3Session::UniqueId(int number) {
  const auto found = unique_ids_.find(number);
  return found != unique_ids_.end() ? found->second : Digest(Retrieve(number));
}

ReceivedMessage Pop3Session::GetMailMessage(int number, const std::filesystem::path& attach_folder) {
  return ReadMimeMessage(Retrieve(number), attach_folder);
}

void Pop3Session::DeleteMessage(int number) { Expect("DELE " + std::to_string(number), "删除邮件"); }

void Pop3Session::Disconnect() {
  if (!connection_.IsOpen()) return;
  try {
    // QUIT still commits the deletions; a server that has stopped answering
    // is not waited for a second time.
    connection_.Send("QUIT\r\n", connection_.ReplyDeadline());
    if (!connection_.WasCutOff()) connection_.ReadLine(connection_.ReplyDeadline());
  } catch (const MailError&) {
    // The server may have gone first; the connection closes all the same.
  }
  connection_.Close();
  Forget();
}

void Pop3Session::Forget() {
  count_ = 0;
  mailbox_.clear();
  unique_ids_.clear();
  sizes_.clear();
  retrieved_ = {};
}

}  // namespace veltra::mail
