// The two mail windows on an installed folder, against loopback servers:
// sending the registered tables, receiving only the system's mail, and
// the log's delete and pack.
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>

#include "exchange/pop3.h"
#include "exchange/smtp.h"
#include "install/working_folder.h"
#include "platform/formats/file_io.h"
#include "platform/text/gbk.h"
#include "tests/platform/mail/loopback_servers.h"
#include "tests/platform/ui/harness/input.h"
#include "tests/platform/ui/harness/ui_script.h"
#include "tests/support/working_folder.h"
#include "tests/support/render_path.h"

namespace veltra::exchange {
namespace {

using ui::testing::Click;
using ui::testing::Find;

// Each test gets a freshly installed working folder and a MainUnit over it. application_ is
// declared first, so the application exists before ui_ and prompts_ are built.
class MailWindowTest : public veltra::testing::WorkingFolderTest {
 protected:
  MailWindowTest() : work_(folder() / "work") {
    install::CreateWorkingFolder(work_);
    unit_ = std::make_unique<mainunit::MainUnit>(work_);
  }

  // Points the settings at the loopback servers.
  void UseServers(int smtp_port, int pop3_port) {
    // Edits the first record of mailinit.db, so both windows dial the loopback ports as the user
    // tongji.
    db::Table settings(unit_->Database1);
    settings.SetTableName("mailinit.db");
    settings.Open();
    settings.Edit();
    settings.FieldByName("Smtp_p").SetAsString(std::to_string(smtp_port));
    settings.FieldByName("Pop3_p").SetAsString(std::to_string(pop3_port));
    settings.FieldByName("Pop3_u").SetAsString("tongji");
    settings.Post();
  }
  // Appends one row to sendname.db. The `id` decides in which report kinds the table is listed, as
  // the send tests show.
  void Register(int id, const std::string& name, const std::string& text) {
    db::Table table(unit_->Database1);
    table.SetTableName("sendname.db");
    table.Open();
    table.Append();
    table.FieldByName("id").SetAsInteger(id);
    table.FieldByName("name").SetAsString(name);
    table.FieldByName("text").SetAsString(text);
    table.Post();
  }
  std::string Status(ui::Form& form) { return Find<ui::StatusBar>(form, "StatusBar1").SimpleText(); }
  // Shows the window modally: the user's `steps` in it, then it is cancelled.
  void Run(ui::Form& window, const std::function<void(ui::Form&)>& steps) {
    // The handler is keyed by the window's object name and registered before ShowModal, so `steps`
    // run inside the modal loop before the window is cancelled.
    ui_.OnModal(window.objectName().toStdString(), steps, ui::kModalCancel);
    window.ShowModal();
  }

  const bool application_ = (ui::testing::EnsureApplication(), true);
  ui::testing::UiScript ui_;
  veltra::testing::ScriptedPrompts prompts_;
  std::filesystem::path work_;
  std::unique_ptr<mainunit::MainUnit> unit_;
};

TEST_F(MailWindowTest, RegisteredTablesAreSentAndTheirCopiesGoWhenTheWindowCloses) {
  mail::testing::FakeSmtpServer smtp;
  // Port 1 for POP3 is never dialled by a send.
  UseServers(smtp.port(), 1);
  Register(1, "kfq_r.db", "高新区企业校验结果");
  Register(2, "kfq_1.db", "高新区企业数据");
  Register(1, "gjxm_r.db", "国家级项目校验结果");
  // With ReportKind 1 only the id-1 tables are listed and sent; kfq_1.db (id 2) must be absent
  // from the message.
  unit_->ReportKind = 1;
  TF_smtp window(*unit_, prompts_);
  Run(window, [&](ui::Form& form) {
    EXPECT_EQ(window.ListBox1->Items(), (std::vector<std::string>{"kfq_r.db", "gjxm_r.db"}));
    EXPECT_EQ(window.Memo1->Lines(), (std::vector<std::string>{"高新区企业校验结果", "国家级项目校验结果"}));
    EXPECT_TRUE(std::filesystem::exists(work_ / "sendfile" / "gjxm_r.db"));
    // Adding a listed table again, even its own copy, keeps one entry and the copy whole.
    const std::string copy = formats::ReadWholeFile(work_ / "sendfile" / "kfq_r.db");
    prompts_.files = {(work_ / "kfq_r.db").string(), (work_ / "sendfile" / "kfq_r.db").string()};
    ASSERT_TRUE(Click(Find(form, "Button4")));
    ASSERT_TRUE(Click(Find(form, "Button4")));
    EXPECT_EQ(window.ListBox1->Items(), (std::vector<std::string>{"kfq_r.db", "gjxm_r.db"}));
    EXPECT_EQ(formats::ReadWholeFile(work_ / "sendfile" / "kfq_r.db"), copy);
    window.Edit1->SetText("zone@example.cn");
    // Button6 connects, sends and disconnects in one click. Afterwards Button1 (connect) is
    // enabled again and Button2 is not.
    ASSERT_TRUE(Click(Find(form, "Button6")));  // connects first
    EXPECT_EQ(Status(form), "服务器已断开");
    EXPECT_TRUE(window.Button1->isEnabled());
    EXPECT_FALSE(window.Button2->isEnabled());
    QTest::keyClicks(window.DBEdit1, "tongji");
    EXPECT_TRUE(window.grab().save(veltra::testing::RenderPath("smtp_window.png")));
  });

  ASSERT_EQ(smtp.messages().size(), 1u);
  const std::string data = smtp.messages()[0].data;
  EXPECT_NE(data.find("kfq_r.db"), std::string::npos);
  EXPECT_NE(data.find("gjxm_r.db"), std::string::npos);
  EXPECT_EQ(data.find("kfq_1.db"), std::string::npos) << "mode 1 sends only validation results";
  EXPECT_EQ(smtp.messages()[0].helo, "VLTR");
  // Closing the window removes the copies in sendfile but never their sources.
  EXPECT_FALSE(std::filesystem::exists(work_ / "sendfile" / "kfq_r.db"));
  EXPECT_TRUE(std::filesystem::exists(work_ / "kfq_r.db")) << "the source stays";
  EXPECT_FALSE(unit_->MailConnected);
  EXPECT_EQ(Column("work/mailinit.db", "Smtp_u"), std::vector<std::string>{"tongji"}) << "settings kept on close";
}

TEST_F(MailWindowTest, PlainMailSaysItsBodyIsEmptyAndATableAddedByHandTakesItsMemo) {
  mail::testing::FakeSmtpServer smtp;
  UseServers(smtp.port(), 1);
  unit_->ReportKind = 0;
  // The memo file is renamed to upper case; adding sjgxq.db must list it under that on-disk name.
  std::filesystem::rename(work_ / "sjgxq.mb", work_ / "SJGXQ.MB");
  TF_smtp window(*unit_, prompts_);
  Run(window, [&](ui::Form& form) {
    EXPECT_TRUE(window.ListBox1->Items().empty());
    prompts_.files = {(work_ / "sjgxq.db").string()};
    ASSERT_TRUE(Click(Find(form, "Button4")));
    EXPECT_EQ(window.ListBox1->Items(), (std::vector<std::string>{"sjgxq.db", "SJGXQ.MB"}));
    window.Edit1->SetText("zone@example.cn");
    ASSERT_TRUE(Click(Find(form, "Button6")));
    ASSERT_TRUE(Click(Find(form, "Button5")));  // nothing selected: nothing happens
  });
  ASSERT_EQ(smtp.messages().size(), 1u);
  const auto received = mail::ReadMimeMessage(smtp.messages()[0].data, folder());
  // No text was written, so the body carries "内容为空".
  EXPECT_EQ(received.body_lines, std::vector<std::string>{"内容为空"});
  EXPECT_EQ(received.attachments, (std::vector<std::string>{"sjgxq.db", "SJGXQ.MB"}));
}

TEST_F(MailWindowTest, FailuresAreToldInTheStatusLineOnlyAndStayThere) {
  TF_smtp smtp(*unit_, prompts_);
  TF_pop3 pop3(*unit_);
  for (ui::Form* window : std::initializer_list<ui::Form*>{&smtp, &pop3}) {
    // A port with a letter and an empty port both fail to connect. Only the status line tells the
    // user, and Button1 stays usable.
    for (const char* port : {"2a", ""}) {
      Run(*window, [&](ui::Form& form) {
        Find<ui::DBEdit>(form, "DBEdit3").setText(port);
        ASSERT_TRUE(Click(Find(form, "Button1")));
        EXPECT_EQ(Status(form), "连接服务器错误") << port;
        EXPECT_TRUE(Find<ui::Button>(form, "Button1").isEnabled());
      });
    }
  }
  EXPECT_TRUE(prompts_.notices.empty()) << prompts_.notices.front().text;
  EXPECT_FALSE(unit_->MailConnected);

  // A send the server breaks off and a retrieval it refuses end on their failure, disconnected.
  mail::testing::FakeSmtpServer smtp_server({.drop_during_data = true});
  mail::testing::FakePop3Server pop3_server({"Subject: " + unit_->MailSubjectMarker + "\r\n\r\nbody\r\n"},
                                            {.refused_retrievals = {1}});
  UseServers(smtp_server.port(), pop3_server.port());
  const std::pair<ui::Form*, const char*> failures[] = {{&smtp, "邮件发送错误"}, {&pop3, "邮件接收错误"}};
  for (const auto& [window, failed_status] : failures) {
    const std::string status = failed_status;
    Run(*window, [&](ui::Form& form) {
      // Setting smtp.Edit1 does nothing in the POP3 window; both windows are driven through
      // Button6.
      smtp.Edit1->SetText("zone@example.cn");
      ASSERT_TRUE(Click(Find(form, "Button6")));
      EXPECT_EQ(Status(form), status);
      EXPECT_TRUE(form.grab().save(QString::fromStdString(form.objectName().toStdString() + "_failed.png")));
      EXPECT_TRUE(Find<ui::Button>(form, "Button1").isEnabled());
      EXPECT_FALSE(Find<ui::Button>(form, "Button2").isEnabled());
    });
  }
  // The refused mail is never logged, so it stays on the server.
  EXPECT_EQ(pop3_server.mailbox().size(), 1u);
}

TEST_F(MailWindowTest, TablesGoWithTheirMemosWhateverTheCaseAndWhatIsMissingIsNamed) {
  mail::testing::FakeSmtpServer smtp;
  UseServers(smtp.port(), 1);
  Register(2, "sjgxq.db", "省级高新区");
  Register(2, "kfq_1.db", "高新区企业数据");
  // The table's file is upper-cased, and sendfile is moved away so that the first copy fails.
  std::filesystem::rename(work_ / "kfq_1.db", work_ / "KFQ_1.DB");
  std::filesystem::rename(work_ / "sendfile", work_ / "away");
  unit_->ReportKind = 2;
  TF_smtp window(*unit_, prompts_);
  // The missing directory and the first table that could not be copied are named. Afterwards the
  // settings table stays closed.
  ui_.ExpectException("附件目录" + (work_ / "sendfile").string() + "不存在，无法复制sjgxq.db");
  Run(window, [&](ui::Form&) { EXPECT_FALSE(window.Settings.IsOpen()); });

  std::filesystem::rename(work_ / "away", work_ / "sendfile");
  Run(window, [&](ui::Form& form) {
    // Once sendfile is back, each table is followed by its memo. Names come in lower case from the
    // registration, whatever the case on disk.
    EXPECT_EQ(window.ListBox1->Items(), (std::vector<std::string>{"sjgxq.db", "sjgxq.mb", "kfq_1.db"}));
    EXPECT_TRUE(window.Settings.IsOpen());
    window.Edit1->SetText("zone@example.cn");
    ASSERT_TRUE(Click(Find(form, "Button6")));
    EXPECT_EQ(Status(form), "服务器已断开");
  });

  ASSERT_EQ(smtp.messages().size(), 1u);
  const std::string data = smtp.messages()[0].data;
  // The subject carries the marker encoded in GBK.
  EXPECT_NE(data.find("Subject: " + text::Utf8ToGbk(unit_->MailSubjectMarker) + "\r\n"), std::string::npos);
  const auto received = mail::ReadMimeMessage(data, work_ / "attach");
  EXPECT_EQ(received.attachments, (std::vector<std::string>{"sjgxq.db", "sjgxq.mb", "kfq_1.db"}));
  // Saved under lower-case names, the attachments are byte for byte the upper- or lower-case files
  // on disk.
  for (const auto& [sent, kept] : {std::pair{"sjgxq.mb", "sjgxq.mb"}, {"KFQ_1.DB", "kfq_1.db"}})
    EXPECT_EQ(formats::ReadWholeFile(work_ / "attach" / kept), formats::ReadWholeFile(work_ / sent)) << sent;
}

TEST_F(MailWindowTest, OnlyTheSystemsMailIsLoggedAndDeletingRemovesItsFiles) {
  const std::string marker = unit_->MailSubjectMarker;
  // Builds a two-part mail, a text body and one attachment named `file`, with an optional Date
  // line.
  const auto mail = [](const std::string& subject, const std::string& date, const std::string& file) {
    return "From: zone@example.cn\r\nSubject: " + subject + "\r\n" + date +
           "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
           "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n"
           "--b\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"" +
           file + "\"\r\n\r\ncontent\r\n--b--\r\n";
  };
  // Its subject lacks the marker, so it is never logged and stays on the server.
  const std::string other = mail("other", "", "x.db");
  // "Subject: " and the marker: the subject less its leading blank is the marker.
  mail::testing::FakePop3Server pop3({other, mail(marker, "Date: Tue, 6 Dec 2011 10:20:30 +0800\r\n", "kfq_1.db"),
                                      mail(marker, "Date:Wed, 7 Dec 2011 08:00:00 +0800\r\n", "../kfq_1.db"),
                                      mail(" " + marker, "", "y.db")});
  UseServers(1, pop3.port());
  TF_pop3 window(*unit_);
  Run(window, [&](ui::Form& form) {
    window.Edit1->SetText("secret");
    ASSERT_TRUE(Click(Find(form, "Button6")));
    EXPECT_EQ(Status(form), "服务器已断开");
    // Two mails are logged. The one with "Date:" and no blank after it takes the date of the mail
    // before it.
    EXPECT_EQ(window.Table1.RecordCount(), 2);
    window.Table1.First();
    EXPECT_EQ(window.Table1.FieldByName("日期").AsString(), "2011-12-6 10:20:30");
    EXPECT_EQ(window.ListBox1->Items(), std::vector<std::string>{"kfq_1.db"});
    window.Table1.Next();
    EXPECT_EQ(window.Table1.FieldByName("日期").AsString(), "2011-12-6 10:20:30") << "no \"Date: \" line: the one before";
    // "../kfq_1.db" is cut to its name, and since attach already holds kfq_1.db it is saved as
    // kfq_1(2).db.
    EXPECT_EQ(window.ListBox1->Items(), std::vector<std::string>{"kfq_1(2).db"});
    ASSERT_TRUE(Click(Find(form, "Button4")));
    EXPECT_EQ(window.Table1.RecordCount(), 1);
    EXPECT_TRUE(window.grab().save(veltra::testing::RenderPath("pop3_window.png")));
  });
  ASSERT_EQ(pop3.mailbox().size(), 2u);
  EXPECT_EQ(pop3.mailbox()[0], other);
  EXPECT_TRUE(std::filesystem::exists(work_ / "attach" / "kfq_1.db"));
  EXPECT_FALSE(std::filesystem::exists(work_ / "attach" / "kfq_1(2).db"));
  EXPECT_FALSE(std::filesystem::exists(work_ / "kfq_1(2).db"));
  EXPECT_FALSE(window.Table1.Active());
  // Closing packs mailbox.db, leaving only the first logged mail.
  EXPECT_EQ(Column("work/mailbox.db", "附件"), std::vector<std::string>{"kfq_1.db"}) << "packed, one mail left";
}

TEST_F(MailWindowTest, AServerThatStallsOrSendsWithoutEndIsCutOffAndASlowSteadyLineDelivers) {
  // A file of `lines` times 57 "A"s, in base64 lines as mail carries it.
  const auto mail = [&](std::size_t lines) {
    std::string base64;
    // Each line is 19 four-character groups, and every 19th group is followed by CRLF; mail(1)
    // gives one line of 76 characters.
    for (std::size_t i = 0; i < lines * 19; ++i) base64 += i % 19 == 18 ? "QUFB\r\n" : "QUFB";
    return "Subject: " + unit_->MailSubjectMarker + "\r\nContent-Disposition: attachment; filename=\"a.bin\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" + base64;
  };
  // Deadlines of real servers, scaled down: a reply in 300 ms, a transfer moving 512 bytes in each 500 ms.
  using std::chrono::milliseconds;
  // The first three values are the reply deadline, the transfer window and the bytes it must move,
  // as the comment above gives them.
  const mail::MailDeadlines deadlines{milliseconds(300), milliseconds(500), 512, milliseconds(1000)};
  struct Case {
    const char* name;
    mail::testing::SmtpFaults smtp;
    mail::testing::Pop3Faults pop3;
    std::string mail;  // none: a send
    std::string status;
  };
  const std::string delivered = "服务器已断开";
  const std::string endless = mail(10);
  const std::vector<Case> cases = {
      {"greeting a byte at a time", {.trickled_greeting = true}, {}, "", "发送邮件错误：服务器超过 1 秒没有完成应答"},
      {"message a byte at a time", {}, {.paced_retrievals = {{1, 1}}}, mail(1),
       "邮件接收错误：服务器在 1 秒内传送的数据不足 512 字节"},
      {"message without end", {}, {.endless_retrievals = {1}}, endless,
       "邮件接收错误：第1封邮件超过 " + std::to_string(endless.size() + endless.size() / 10 + 65536) + " 字节"},
      // Over a line that works a message may take far longer than one reply.
      {"large message in pieces", {}, {.paced_retrievals = {{1, 32 * 1024}}}, mail(4000), delivered},
      {"steady slow line", {}, {.paced_retrievals = {{1, 256}}}, mail(80), delivered},
      {"server reading slowly", {.slow_data_reading = 2048}, {}, "", delivered},
  };
  const auto attachment = work_ / "big.bin";
  // A 24 KiB attachment, added only in the send cases so the DATA phase has something to carry.
  formats::WriteFileAtomically(attachment, std::string(24 * 1024, 'x'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mail::testing::FakeSmtpServer smtp(c.smtp);
    mail::testing::FakePop3Server pop3({c.mail}, c.pop3);
    UseServers(smtp.port(), pop3.port());
    TF_smtp sending(*unit_, prompts_);
    TF_pop3 receiving(*unit_);
    sending.NMSMTP1.SetDeadlines(deadlines);
    receiving.NMPOP31.SetDeadlines(deadlines);
    // An empty `mail` marks a send case; every other case receives.
    ui::Form& window = c.mail.empty() ? static_cast<ui::Form&>(sending) : receiving;
    Run(window, [&](ui::Form& form) {
      sending.Edit1->SetText("zone@example.cn");
      prompts_.files = {attachment.string()};
      if (c.mail.empty()) {
        ASSERT_TRUE(Click(Find(form, "Button4")));
      }
      const auto start = std::chrono::steady_clock::now();
      ASSERT_TRUE(Click(Find(form, "Button6")));
      // Every case, cut off or delivered, must end within 3 seconds.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
      EXPECT_EQ(Status(form), c.status);
      EXPECT_TRUE(form.grab().save(veltra::testing::RenderPath("mail_cut_" + std::to_string(&c - cases.data()) + ".png")));
    });
    // A delivered send leaves one message on the server; a delivered receive empties the mailbox.
    const bool sent = c.mail.empty() && c.status == delivered;
    EXPECT_EQ(smtp.messages().size(), sent ? 1u : 0u);
    EXPECT_EQ(pop3.mailbox().empty(), !c.mail.empty() && c.status == delivered) << "a mail leaves the server once logged";
  }
}

TEST_F(MailWindowTest, MailsLoggedBeforeTheConnectionBrokeAreNotLoggedAgain) {
  const auto mail = [&](const std::string& file) {
    return "Subject: " + unit_->MailSubjectMarker + "\r\nContent-Disposition: attachment; filename=\"" + file +
           "\"\r\n\r\ncontent\r\n";
  };
  for (const bool uidl : {true, false}) {
    SCOPED_TRACE(uidl ? "server with UIDL" : "server without UIDL");
    // Each pass runs on a folder of its own, so the logs of the UIDL and digest passes do not
    // meet.
    work_ = folder() / (uidl ? "uidl" : "digest");
    install::CreateWorkingFolder(work_);
    unit_ = std::make_unique<mainunit::MainUnit>(work_);
    // Another mailbox's mail of the same id is no concern of this one.
    formats::WriteFileAtomically(work_ / "mailbox.uid", "uid-3 other@elsewhere:110\n");
    // The third retrieval is dropped. The first click logs d1 and d2 and then fails; after the
    // faults are cleared, the second click must log only d3.
    mail::testing::FakePop3Server pop3({mail("d1.bin"), mail("d2.bin"), mail("d3.bin")},
                                       {.dropped_retrievals = {3}, .no_uidl = !uidl});
    UseServers(1, pop3.port());
    TF_pop3 window(*unit_);
    Run(window, [&](ui::Form& form) {
      ASSERT_TRUE(Click(Find(form, "Button6")));
      EXPECT_EQ(Status(form), "邮件接收错误");
      pop3.set_faults({.no_uidl = !uidl});
      ASSERT_TRUE(Click(Find(form, "Button6")));
      EXPECT_TRUE(pop3.mailbox().empty());
      ASSERT_TRUE(Click(Find(form, "Button6")));  // an empty mailbox
    });
    // Each mail is logged exactly once, despite the broken first try.
    EXPECT_EQ(Column(work_.filename().string() + "/mailbox.db", "附件"), (std::vector<std::string>{"d1.bin", "d2.bin", "d3.bin"}));
    // Once the server has let the mails go their ids go too.
    EXPECT_EQ(formats::ReadWholeFile(work_ / "mailbox.uid"), "uid-3 other@elsewhere:110\n");
  }
  // The same mailbox through another port, as an older version logged it.
  formats::WriteFileAtomically(work_ / "mailbox.uid", "uid-1 tongji@127.0.0.1:995\n");
  mail::testing::FakePop3Server pop3({mail("again.bin")});
  UseServers(1, pop3.port());
  TF_pop3 window(*unit_);
  Run(window, [&](ui::Form& form) { ASSERT_TRUE(Click(Find(form, "Button6"))); });
  EXPECT_TRUE(pop3.mailbox().empty());
  EXPECT_EQ(Column(work_.filename().string() + "/mailbox.db", "附件").size(), 3u) << "not logged again";
}

// Text the log cannot hold is logged with question marks, text without a
// boundary kept, the files of a forwarded mail saved inside attach; the
// mails leave the server.
TEST_F(MailWindowTest, ReceivedMailsAreLoggedAsFarAsTheLogCanHoldThem) {
  // A sender and a body holding a character the log cannot hold; they must be logged with "?" in
  // its place.
  const std::string cannot_hold = "From: =?utf-8?b?" + std::string("5byg5LiJ8J+YgA==") + "?= <zone@example.cn>\r\n"  // 张三😀
                                  "Subject: " + unit_->MailSubjectMarker +
                                  "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n收到😀了\r\n";
  // The second mail is multipart with no boundary, so its text body is kept whole. The third
  // forwards a mail whose attachments have path-bearing names.
  const std::string header = "Subject: " + unit_->MailSubjectMarker + "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed";
  const std::string installed_table = formats::ReadWholeFile(work_ / "kfq_1.db");
  mail::testing::FakePop3Server pop3(
      {cannot_hold, header + "\r\n\r\n" + text::Utf8ToGbk("第一行\r\n第二行") + "\r\n",
       header + "; boundary=\"o\"\r\n\r\n--o\r\n\r\n见转发的邮件\r\n--o\r\nContent-Type: message/rfc822\r\n\r\n"
                "Content-Type: multipart/mixed; boundary=\"i\"\r\n\r\n--i\r\n\r\n原来的邮件\r\n"
                "--i\r\nContent-Disposition: attachment; filename=\"../../kfq_1.db\"\r\n\r\nforwarded table\r\n"
                "--i\r\nContent-Disposition: attachment; filename=\"..\\\\sendfile\\\\x.db\"\r\n\r\nsecond\r\n--i--\r\n--o--\r\n"});
  UseServers(1, pop3.port());
  TF_pop3 window(*unit_);
  Run(window, [&](ui::Form& form) { ASSERT_TRUE(Click(Find(form, "Button6"))); });
  EXPECT_TRUE(pop3.mailbox().empty());
  EXPECT_EQ(Column("work/mailbox.db", "发件人"), (std::vector<std::string>{"张三? <zone@example.cn>", "", ""}));
  EXPECT_EQ(Column("work/mailbox.db", "内容"), (std::vector<std::string>{"收到?了", "第一行\n第二行", "见转发的邮件"}));
  // Only the forwarded mail's files are listed, stripped to their names and joined by a newline.
  EXPECT_EQ(Column("work/mailbox.db", "附件"), (std::vector<std::string>{"", "", "kfq_1.db\nx.db"}));
  EXPECT_EQ(formats::ReadWholeFile(work_ / "attach" / "kfq_1.db"), "forwarded table");
  EXPECT_EQ(formats::ReadWholeFile(work_ / "attach" / "x.db"), "second");
  // "../../kfq_1.db" lands in attach, and the installed table in the working folder keeps its
  // content.
  EXPECT_EQ(formats::ReadWholeFile(work_ / "kfq_1.db"), installed_table) << "a hostile name stays inside attach";
}

}  // namespace
}  // namespace veltra::exchange
