#pragma once
// How a delivered message is written: every CR dropped, each line ended with CR LF, one lone LF
// after the last line. A Ctrl-Z at the start of a line ends the input (an old end-of-file mark);
// anywhere else it is an ordinary byte.
#include <string>
#include <string_view>

namespace lda {

class MessageContentFilter {
 public:
  // Appends the converted `chunk` to `out`. Returns false once the input has ended at a Ctrl-Z;
  // whatever follows it is not wanted.
  bool Feed(std::string_view chunk, std::string& out);
  // Ends an unfinished last line and writes the closing LF.
  void Finish(std::string& out);

  bool Ended() const { return m_ended; }

 private:
  bool m_atLineStart = true;
  bool m_inLine = false;  // bytes of a line (even only CRs) have been seen since the last LF
  bool m_ended = false;
};

// The whole conversion of one text at once.
std::string ConvertMessageText(std::string_view input);

}  // namespace lda
