#pragma once
// Where the program's shipped files are and where the user's data goes when the program runs from an
// install tree rather than from a build tree. A build-tree program keeps running in whatever
// directory it was started in (`make run` and the tests choose that directory themselves); an
// installed one is started by a desktop from an arbitrary directory, so it moves into the user's data
// directory and seeds it with the shipped files first, just as `make run` does.
#include <string>

namespace desktop {

// The folder holding the running executable; empty when the system does not say.
std::string ExecutableDirectory();

// The installed data folder belonging to an executable in `executableDirectory` ("<prefix>/bin" →
// "<prefix>/share/ostrail"), when it exists and holds the shipped initial files; else empty (a build
// tree, or a broken install).
std::string InstalledDataDirectory(const std::string& executableDirectory);

// $XDG_DATA_HOME/ostrail when that variable holds an absolute path, else ~/.local/share/ostrail (the
// home from $HOME, else the password database); empty when no home is known.
std::string UserDataDirectory();

// Creates `target` (and missing parents) private and copies every shipped file of `shipped` that is
// missing there, so that the user's own edits stay. The help pages are the program's own: "help/"
// is replaced from the shipped copy every time, so an upgrade brings new pages. False with the reason
// in `error` when the directory cannot be made or a file cannot be copied.
bool SeedDataDirectory(const std::string& shipped, const std::string& target, std::string& error);

// The start of an installed program: seed the user's data directory and make it the working
// directory. Does nothing (true) from a build tree. False with the reason in `error` when the
// installed program has no usable data directory; it must then not start in a random folder.
bool EnterUserDataDirectory(std::string& error);

}  // namespace desktop
