#include "work/SendThread.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "addressing/AddressBook.h"
#include "addressing/AddressGroupManager.h"
#include "addressing/RecipientResolver.h"
#include "kit/DialogService.h"
#include "kit/ObjectRegistry.h"
#include "kit/Trace.h"
#include "net/SmtpClient.h"
#include "shell/HostEnvironment.h"
#include "shell/Session.h"
#include "shell/StartupOptions.h"
#include "shell/WindowMessages.h"
#include "store/HeaderFields.h"
#include "store/MailMessage.h"
#include "work/OutgoingText.h"
#include "work/CertificateTrust.h"
#include "work/Pop3Session.h"
#include "work/StatusPost.h"
#include "work/StoppableSleep.h"
#include "work/WireText.h"

namespace work {

namespace {

constexpr std::size_t kPieceSize = 128;
constexpr const char* kUnsuccessful = "Send Unsuccessful - please try resending later";

work::AttachAs AttachmentsAs(const shell::SettingsSnapshot& account) {
  return account.settings.attachAsMime ? work::AttachAs::MimeParts : work::AttachAs::Uuencoded;
}

std::string MailerLine() { return Format("X-Mailer: Ostrail v%s %s\n\n", kProgramVersion, ""); }

}  // namespace

SendThread::SendThread(bMutexSemaphore& networkLock, Windows windows, Options options)
    : m_networkLock(networkLock), m_windows(std::move(windows)), m_options(std::move(options)) {
  if (m_options.startThread) m_thread = std::make_unique<bThread>("SendThread", [this] { Body(); });
}

SendThread::~SendThread() {
  RequestStop();
  m_thread.reset();
}

void SendThread::RequestStop() {
  m_stop.Raise();
  m_gate.Unblock();
}

kit::Clock& SendThread::Clock() const { return m_options.clock ? *m_options.clock : kit::DefaultClock(); }

void SendThread::Status(std::string text) { PostStatus(m_windows.main, shell::UM_SENDSTATUS, std::move(text)); }

void SendThread::Progress(int percent) { m_windows.main.Post(shell::UM_SENDPROGRESS, percent); }

int SendThread::Enqueue(const std::string& fileName, bool keep, const std::string& outboxEntry, Release release) {
  auto entry = std::make_unique<SendQueueEntry>();
  entry->fileName = fileName;
  entry->keep = keep ? 1 : 0;
  entry->outboxEntry = outboxEntry;
  entry->generation = m_generation;
  const bool added =
      m_queue.PushUnique(std::move(entry), [](const SendQueueEntry& a, const SendQueueEntry& b) {
        return a.generation == b.generation && a.SameMessage(b);
      });
  if (release == Release::Yes) RunPass();
  return added ? 0 : 1;
}

void SendThread::RunPass() { m_gate.Open(); }

void SendThread::Body() {
  SleepUnlessStopped(Clock(), std::chrono::milliseconds(500), m_stop);
  while (!m_stop.Raised()) {
    m_gate.WaitForTurn();
    if (m_stop.Raised()) break;
    Pass();
    SleepUnlessStopped(Clock(), std::chrono::milliseconds(500), m_stop);
  }
}

void SendThread::Pass() {
  Status("Sending ...");
  while (m_queue.First() && !m_stop.Raised()) {
    if (!ProcessEntry()) break;
    if (m_failed) break;
  }
}

namespace {

// The text goes out in small pieces so that progress can be shown. Sent as they come, each piece
// after the first waits for the acknowledgement of the one before (Nagle's algorithm meeting the
// peer's delayed ACK), some 40 ms a message. Corked, the kernel packs the pieces into full segments;
// uncorking sends the rest at once. Nagle is off so that the terminating point that follows is not
// held back either.
void SetTcpOption(net::TcpClient* connection, int option, int value) {
  if (connection) ::setsockopt(connection->Socket(), IPPROTO_TCP, option, &value, sizeof value);
}

}  // namespace

template <class Client>
bool SendThread::SendPieces(Client& client, const std::string& text) {
  SetTcpOption(client.Connection(), TCP_NODELAY, 1);
  SetTcpOption(client.Connection(), TCP_CORK, 1);
  const bool sent = SendEachPiece(client, text);
  SetTcpOption(client.Connection(), TCP_CORK, 0);
  return sent;
}

template <class Client>
bool SendThread::SendEachPiece(Client& client, const std::string& text) {
  const std::size_t total = text.size();
  for (std::size_t sent = 0; sent < total;) {
    const std::size_t n = std::min(kPieceSize, total - sent);
    // By length: a NUL in the text is one byte like any other, never the end of a piece.
    if (!client.SendText(std::string_view(text).substr(sent, n))) return false;
    sent += n;
    Progress(static_cast<int>(sent * 100 / total));
  }
  return true;
}

bool SendThread::SendViaPop3(const shell::SettingsSnapshot& account, const store::MailMessage& message) {
  const std::string host = shell::FieldText(account.settings.popHost);
  Status(Format("Connecting to %s (%s) ...", host.c_str(), "POP Server"));
  int code = 0;
  auto client = OpenPop3(account, m_options.pop3, m_options.clock, &m_stop, code, m_windows.main);
  if (code == 0 && !client->XtndXmit({}, net::Pop3Client::XmitEnd::Open)) {
    code = net::Pop3Client::kXmitRefused;
  } else if (code == 0) {
    // XTND XMIT says nothing of 8-bit text: the text goes quoted-printable.
    const mime::OutgoingMessage outgoing = OutgoingText(message, AttachmentsAs(account), mime::EightBit::No);
    const std::string text = PrepareWireText(outgoing.header + MailerLine() + outgoing.body);
    Status("Sending message ...");
    if (SendPieces(*client, text)) {
      Progress(100);
      Status("Sending close ...");
      if (!client->EndXmit()) code = -5;
    } else {
      code = -6;
    }
  }
  if (client->Connected()) {
    Status("Sending quit ...");
    client->Quit();
  }
  Progress(-1);
  if (code != 0) {
    m_failed = true;
    if (m_stop.Raised()) return false;  // stopped, not failed: nothing to tell
    std::string text = Pop3FailureText(*client, code, host);
    Status(text.empty() ? kUnsuccessful : text);
    kit::Dialogs().Alarm(kit::WA_ERROR);
    return false;
  }
  Status("Send Successful!");
  return true;
}

bool SendThread::SendViaSmtp(const shell::SettingsSnapshot& account, store::MailMessage& message) {
  const std::string host = shell::FieldText(account.settings.smtpHost);
  Status(Format("Connecting to %s (%s) ...", host.c_str(), "SMTP Host"));
  std::string helo = shell::HostEnvironment::Read().hostName.value_or("");
  if (helo.empty()) helo = host;
  const shell::ConnectionSettings& connection = account.settings.connection;
  net::ClientOptions options = m_options.smtp;
  if (!options.clock) options.clock = m_options.clock;
  options.security = ClientSecurity(connection.smtpSecurity);
  options.trust.pinned = connection.trustedCertificates;
  if (connection.smtpPort != 0) options.port = connection.smtpPort;
  options.stop = &m_stop;
  net::SmtpClient client(host, helo, options);
  // Stopped, the conversation ends without a word to the user: the message stays unsent, and
  // nothing the server has not acknowledged is taken for sent.
  auto stopped = [this] {
    if (!m_stop.Raised()) return false;
    Progress(-1);
    m_failed = true;
    return true;
  };
  if (client.SecurityProblem()) {
    if (stopped()) return false;
    // Once the user trusts the certificate the message goes at once; the pin then holds, so a
    // second refusal is never asked about again.
    shell::SettingsSnapshot trusting = account;
    if (TrustOnRequest(client.SecurityProblem(), trusting, m_windows.main)) {
      return SendViaSmtp(trusting, message);
    }
    // Not the same as an unreachable server: the user has something to decide or to change.
    Progress(-1);
    Status(client.SecurityProblem().Message());
    kit::Dialogs().Alarm(kit::WA_ERROR);
    m_failed = true;
    return false;
  }
  if (client.Connected() && !connection.smtpUser.empty() &&
      !client.Authenticate(connection.smtpUser, connection.smtpPassword)) {
    if (stopped()) return false;
    Progress(-1);
    Status(client.AuthProblem());
    client.Quit();
    kit::Dialogs().Alarm(kit::WA_ERROR);
    m_failed = true;
    return false;
  }
  if (!client.Connected()) {
    if (stopped()) return false;
    Progress(-1);
    Status(Format("SMTP service unavailable: %s", host.c_str()));
    if (!m_unavailableReported.exchange(1)) kit::Dialogs().Alarm(kit::WA_ERROR);
    m_failed = true;
    return false;
  }
  m_unavailableReported = 0;

  const std::string bcc = store::TakeBccField(message);
  const std::string from = shell::FieldText(account.settings.fromAddress);
  // A recipient the server refuses stops the message before DATA: sent to the others, it would be
  // marked sent and the refused person would silently never get it. The first refusal is told.
  std::string refusal;
  auto refused = [&client, &refusal](const std::string& what) {
    if (!refusal.empty()) return;
    std::string reply = client.LastReply();
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) reply.pop_back();
    refusal = "Not sent: " + what + " was refused" + (reply.empty() ? std::string() : ": " + reply);
  };
  auto rcpt = [&client, &refused, &refusal](const std::string& recipient) {
    if (refusal.empty() && !client.RcptTo(recipient)) refused(client.RefusedRecipient());
  };
  const mime::OutgoingMessage outgoing = OutgoingText(
      message, AttachmentsAs(account), client.Offers("8BITMIME") ? mime::EightBit::Yes : mime::EightBit::No);
  const auto body = outgoing.eightBit ? net::SmtpClient::Body::EightBitMime : net::SmtpClient::Body::SevenBit;
  auto mailFrom = [&client, &refused, &from, body] {
    if (!client.MailFrom(from, body)) refused("the sender " + from);
  };
  auto progress = [this](const std::string& text) { Status(text); };

  auto transaction = [&](const std::string& text) {
    if (!refusal.empty()) return false;
    Status("Sending message ...");
    if (!client.Data()) return false;
    if (!SendPieces(client, PrepareWireText(text))) return false;
    Progress(100);
    Status("Sending close ...");
    return client.EndData();
  };

  Status(Format("Sending from %s ...", from.c_str()));
  mailFrom();
  std::string to, cc;
  store::GetHeaderValue(message, "To", to);
  Status(Format("Sending to %s ...", to.c_str()));
  addressing::ResolveRecipients(to, rcpt, progress);
  store::GetHeaderValue(message, "Cc", cc);
  if (!cc.empty()) {
    Status(Format("Sending cc's to %s ...", cc.c_str()));
    addressing::ResolveRecipients(cc, rcpt, progress);
  }
  TraceLine("Sendthread ...\n");
  bool ok = transaction(outgoing.header + MailerLine() + outgoing.body);

  if (ok && !bcc.empty()) {
    Status(Format("Sending from %s ...", from.c_str()));
    mailFrom();
    Status(Format("Sending blind cc's to %s ...", bcc.c_str()));
    addressing::ResolveRecipients(bcc, rcpt, progress);
    ok = transaction(outgoing.header + mime::EncodedField("Bcc", bcc) + "\n" + MailerLine() + outgoing.body);
  }

  if (!ok && stopped()) return false;
  Status("Sending quit ...");
  client.Quit();
  Progress(-1);
  if (ok) {
    Status("Send Successful!");
  } else {
    Status(refusal.empty() ? std::string(kUnsuccessful) : refusal);
    kit::Dialogs().Alarm(kit::WA_ERROR);
  }
  return ok;
}

bool SendThread::ProcessEntry() {
  if (!shell::automaticWork) return false;
  SendQueueEntry* entry = m_queue.First();
  if (!entry) return false;
  auto drop = [this, entry] {
    // Only this thread removes the head of its queue.
    m_queue.RemoveIf([entry](const SendQueueEntry& e) { return &e == entry; });
    return true;
  };
  if (entry->fileName.empty() || entry->generation != m_generation) return drop();  // nothing to send, or withdrawn

  auto& registry = kit::ObjectRegistry::Instance();
  if (auto* book = registry.GetObject<addressing::AddressBook>(addressing::kAddressBookObject))
    book->ClearExpansionMarks();
  if (auto* groups = registry.GetObject<addressing::AddressGroupManager>(addressing::kAddressGroupManagerObject))
    groups->ClearExpansionMarks();

  store::MailMessage message = store::MailMessage::FromFile(entry->fileName);
  bool sent = false;
  {
    SemaphoreHold network(m_networkLock);
    // The conversation begins once the network is ours (a slow check may have held it for long):
    // its settings are taken now and kept to the end. A log-out while this waited has withdrawn the
    // entry, and it withdraws before it publishes the next user's settings: a message is sent with
    // the settings of the user who queued it, or not at all.
    const shell::SettingsSnapshot account = shell::PublishedSettings();
    if (entry->generation != m_generation) return drop();
    if (m_stop.Raised()) return false;  // the network came free because everything is stopping
    m_failed = false;
    Progress(0);
    if (message.header.empty() && message.body.empty()) {
      // The file is gone or unreadable: an empty message is never sent in its place.
      Status(kUnsuccessful);
      kit::Dialogs().Alarm(kit::WA_ERROR);
    } else if (account.settings.deliverVia == 1) {
      sent = SendViaPop3(account, message);
    } else {
      sent = SendViaSmtp(account, message);
    }
    if (sent && !entry->outboxEntry.empty()) {
      // The outbox view marks its entry sent, unless it is marked already or gone. The message is
      // named by its path: after a log-in the view shows another outbox, which may hold an entry
      // of the same name.
      m_windows.outbox.Post(shell::UM_ENTRYSENT, shell::kEntrySentBySendThread, entry->keep ? 0 : 1,
                            kit::MakePayload(entry->fileName));
    }
  }
  // A stopped send leaves its entry as it was: the message waits in its outbox, unsent.
  if (!sent && m_stop.Raised()) return false;
  Finish(*entry, sent);
  return true;
}

void SendThread::Finish(SendQueueEntry& entry, bool sent) {
  if (!sent && m_failed) return;  // stays at the head for the next pass
  auto owned = m_queue.RemoveIf([&entry](const SendQueueEntry& e) { return &e == &entry; });
  if (!owned || owned->keep) return;
  if (sent) {
    ::unlink(owned->fileName.c_str());
  } else {
    m_windows.main.Post(shell::UM_NOSAVEFAILED);
  }
}

}  // namespace work
