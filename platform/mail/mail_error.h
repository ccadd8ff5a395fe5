#pragma once
// What a mail session raises when the server cannot be reached, does not
// answer in time or refuses a command. The windows report it in their
// status line; the text says which step failed and what the server said.
#include <stdexcept>
#include <string>

namespace veltra::mail {

class MailError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// We stopped waiting for or reading the server: a reply ran past its
// deadline, a transfer stalled or a reply outgrew its bound. The windows
// tell this one apart, with its reason, since the user has waited for it.
class MailCutOff : public MailError {
 public:
  using MailError::MailError;
};

}  // namespace veltra::mail
