/*
 * Writes a message window's files. SaveMessageAs and WriteTextFile build the whole content in
 * memory and hand it to WriteWhole, which either truncates or appends. WritePrintCopy creates a
 * new file through store::CreateMessageFile and removes it again when any step fails.
 */
#include "compose/MessageFiles.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "store/MessageFileName.h"

namespace compose {
namespace {

constexpr const char* kDashes = "----------";

// CR LF, seven runs of ten dashes (seventy in all), then CR LF CR LF.
std::string Separator() {
  std::string s = "\r\n";
  for (int i = 0; i < 7; ++i) s += kDashes;
  s += "\r\n\r\n";
  return s;
}

}  // namespace

bool UsesPaneText(std::size_t selectionLength, bool editable, bool modified) {
  // A 6-character selection always uses the pane; a 5-character one does so only when the pane is
  // editable and modified.
  return selectionLength > kSelectionThreshold || (editable && modified);
}

namespace {

bool WriteWhole(const std::string& target, SaveMode mode, const std::string& content) {
  // Append mode adds after the existing bytes; otherwise the file is emptied first.
  std::ofstream out(target, std::ios::binary | (mode == SaveMode::Append ? std::ios::app : std::ios::trunc));
  if (!out) return false;
  out.write(content.data(), std::streamsize(content.size()));
  out.close();
  // Checked after close, so that an error while flushing buffered bytes also yields false.
  return !out.fail();
}

}  // namespace

bool WriteTextFile(const std::string& target, SaveMode mode, SaveSeparator separator, const std::string& text) {
  return WriteWhole(target, mode, separator == SaveSeparator::DashedLine ? Separator() + text : text);
}

bool SaveMessageAs(const std::string& target, SaveMode mode, SaveSeparator separator,
                   const std::optional<std::string>& paneText, const std::string& messageFile) {
  std::string content;
  if (paneText) {
    content = *paneText;
    content += "\r\n\r\n";
  } else {
    // The message file is read before the target is opened, so a read failure returns with the
    // target untouched.
    std::ifstream in(messageFile, std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    content += "\n\n";
  }
  if (separator == SaveSeparator::DashedLine) content.insert(0, Separator());
  return WriteWhole(target, mode, content);
}

std::string WritePrintCopy(const std::string& directory, const std::optional<std::string>& header,
                           const std::string& text) {
  std::string prefix = directory;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  std::string path;
  int fd = store::CreateMessageFile(path, prefix, "tmp");
  if (fd < 0) return {};
  std::string content;
  if (header) content = *header + "\r\n\r\n";
  content += text;
  std::size_t done = 0;
  while (done < content.size()) {
    // write may take fewer bytes than asked; the loop resumes at done until all are written, or an
    // error or a zero return stops it.
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
  bool closed = ::close(fd) == 0;
  bool ok = done == content.size() && closed;
  // A short write or a failed close deletes the partial file, so the caller gets either a complete
  // file or an empty path.
  if (!ok) {
    std::remove(path.c_str());
    return {};
  }
  return path;
}

}  // namespace compose
