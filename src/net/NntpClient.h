#pragma once
// The network side of a news reader (RFC 3977): greeting, GROUP with the group's article range,
// ARTICLE / HEAD / BODY, QUIT. Fetched articles go to the trace stream; nothing is stored.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "net/ClientOptions.h"
#include "net/Host.h"
#include "net/Service.h"
#include "net/TcpClient.h"

namespace net {

class NntpClient {
 public:
  static constexpr std::chrono::milliseconds kTimeout{120'000};
  static constexpr int kReplySize = 120;  // the last reply, NUL included

  enum ArticleParts : unsigned { kNone = 0, kHead = 1, kBody = 2, kWhole = kHead | kBody };

  explicit NntpClient(const std::string& host, const ClientOptions& options = {});

  bool Connected() const;

  // Reads one reply line; true when one was read. The destination holds kReplySize bytes.
  bool GetReply(char* destination = nullptr);
  bool Group(const std::string& name);
  long ArticleCount() const { return m_articleCount; }
  long RangeSize() const;
  // Fills numbers with first, first + 1, … (at most capacity of them); false without an array.
  bool ArticleNumbers(long* numbers, std::size_t capacity) const;
  bool GetArticle(long number, unsigned parts);
  bool Quit();

  int Status() const { return m_status; }
  int ReplyCode() const { return m_replyCode; }
  int GreetingCode() const { return m_greetingCode; }
  const char* LastReply() const { return m_lastReply; }
  long FirstArticle() const { return m_first; }
  long LastArticle() const { return m_last; }

 private:
  bool Command(const std::string& command);

  Service m_service;
  std::unique_ptr<Host> m_host;
  std::unique_ptr<TcpClient> m_connection;
  ClientOptions m_options;
  std::string m_hostName;
  std::string m_group;
  int m_status = 0;
  int m_replyCode = -1;
  int m_greetingCode = 0;
  long m_articleCount = -1;
  long m_first = 0;
  long m_last = 0;
  char m_lastReply[kReplySize] = {};
};

}  // namespace net
