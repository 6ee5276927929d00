// Purging the server: deleting the messages the user asked to be taken off it.
#include "work/MailThread.h"

#include "shell/Session.h"
#include "shell/SettingsStore.h"
#include "work/Pop3Session.h"
#include "work/StatusPost.h"

namespace work {

int MailThread::Purge() {
  SemaphoreHold network(m_networkLock);
  // The request is taken with the path and the settings: a log-out takes back a request before it
  // empties the path, so a purge asked for by one user never reaches another's server.
  Conversation conversation;
  std::int32_t count = 0;
  {
    std::lock_guard lock(m_pathLock);
    conversation = Conversation{m_indexPath, shell::PublishedSettings()};
    count = m_purgeCount.exchange(0);
  }
  if (count <= 0 || conversation.indexPath.empty()) return 0;
  int code = 0;
  auto client = OpenPop3(conversation.published, m_options.pop3, m_options.clock, &m_stop, code, m_windows.main);
  if (code == 0)
    for (std::int32_t i = 1; i <= count; ++i) {
      Status(Format("Purging message #%d of %d ...", i, count));
      client->Dele(i);
    }
  const bool quit = client->Connected() && client->Quit();
  if (code != 0) return code;
  // Stopped before its QUIT was answered, the server deleted nothing (RFC 1939 section 6): the
  // counter stays as it was.
  if (!quit && m_stop.Raised()) return 0;
  m_nextIndex = 1;
  shell::WritePopCounter(conversation.published.profileFile, 0);
  return count;
}

}  // namespace work
