#pragma once
// A private X server for one test: Xvfb on the first free display number, gone with the test (and
// with the test program, where the system allows). Tests that must see what a real window system
// does with the program (its windows, their pictures, the platform's icon theme) run against it.
#include <string>
#include <sys/types.h>

namespace testing_support {

class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // False when Xvfb is missing or no display could be started; Problem() then says why.
  bool Running() const { return !m_display.empty(); }
  const std::string& Problem() const { return m_problem; }
  // The value for DISPLAY, ":<number>".
  const std::string& Display() const { return m_display; }

 private:
  bool TryDisplay(const std::string& program, int number);

  pid_t m_pid = -1;
  std::string m_display;
  std::string m_problem;
  bool m_hopeless = false;
};

}  // namespace testing_support
