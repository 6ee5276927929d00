// Shows messages in the reading view, for the test that watches under strace which files the
// program opens meanwhile. Usage: reading_probe <marker prefix> <message file>...
// Each message is read, parsed and shown as a message window shows it, laid out to its end and
// painted. The first only warms the toolkit up (fonts, image readers); around each of the others
// the probe opens paths that do not exist, "<prefix>begin-N" and "<prefix>end-N", so that the
// trace tells what showing message N opened.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "compose/ui/MessageReadingView.h"
#include "mime/MimeMessage.h"

namespace {

void Mark(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: reading_probe <marker prefix> <message file>...\n");
    return 2;
  }
  QApplication app(argc, argv);
  compose::ui::MessageReadingView view(nullptr);
  view.resize(700, 500);
  view.show();
  const std::string prefix = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const mime::MimeMessage message = mime::MimeMessage::Parse(text.str());
    const std::string n = std::to_string(i - 2);
    if (i > 2) Mark(prefix + "begin-" + n);
    QElapsedTimer shown;
    shown.start();
    view.Show(&message);
    QApplication::processEvents();
    view.Body()->verticalScrollBar()->setValue(view.Body()->verticalScrollBar()->maximum());
    (void)view.grab();
    QApplication::processEvents();
    if (i > 2) Mark(prefix + "end-" + n);
    std::printf("%s: shown in %lld ms, %d resources asked for, %d refused\n", argv[i], (long long)shown.elapsed(),
                int(view.Body()->Document()->Requests().size()), view.Body()->RefusedResources());
    view.Show(nullptr);
  }
  return 0;
}
