#include "lda/Hook.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace lda {

std::string FindHook(const std::vector<std::string>& directories) {
  for (const std::string& directory : directories) {
    std::string path = directory + kHookName;
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

int StartHook(const std::string& hookPath, const std::string& user, const std::string& messagePath) {
  char* args[] = {const_cast<char*>(hookPath.c_str()), const_cast<char*>(user.c_str()),
                  const_cast<char*>(messagePath.c_str()), nullptr};

  // The transfer agent may wait for its pipes to close before it counts the delivery done, so the
  // hook gets none of them; and its own process group keeps it out of a kill aimed at ours.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, hookPath.c_str(), &actions, &attributes, args, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

}  // namespace lda
