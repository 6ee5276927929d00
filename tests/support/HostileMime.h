#pragma once
// Messages written to hurt whoever reads them, made by the test rather than stored: each is small
// or quick to make, and cost the reader time or memory out of all proportion. With a guard that
// measures the wall-clock time and the growth of the peak resident memory of the work it watches.
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string Repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

inline std::string HtmlMessage(std::string_view html) {
  return "MIME-Version: 1.0\nContent-Type: text/html; charset=utf-8\n\n" + std::string(html);
}

// A million parts with nothing in them: six megabytes.
inline std::string ManyEmptyParts(std::size_t parts = 1000000) {
  return "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n" + Repeated("--b\n\n\n", parts) + "--b--\n";
}

// A million header fields of three bytes each, before a little HTML.
inline std::string ManyHeaderFields(std::size_t fields = 1000000) {
  return "MIME-Version: 1.0\nContent-Type: text/html\n" + Repeated("X:\n", fields) + "\n<p>body</p>\n";
}

class ResourceGuard {
 public:
  ResourceGuard() : m_start(std::chrono::steady_clock::now()), m_peakBefore(PeakKilobytes()) {}

  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
  }
  // How far the peak resident memory of the process rose since the guard was made. It cannot see
  // below an earlier peak, so a test that needs it sharp runs on its own (as CTest runs each test).
  long PeakGrowthMegabytes() const { return (PeakKilobytes() - m_peakBefore) / 1024; }

 private:
  static long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  }
  std::chrono::steady_clock::time_point m_start;
  long m_peakBefore;
};

}  // namespace testing_support
