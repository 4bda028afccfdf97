// A small disk for tests of a full or read-only file system: a tmpfs mounted in a child process
// that has mount (and, when needed, user) namespaces of its own.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace qingribu::testing_support {

// Runs `body` in a child process with a small tmpfs mounted over `at`, in mount (and, when
// needed, user) namespaces of its own. False when this machine allows neither.
inline bool run_on_small_disk(const std::filesystem::path& at, const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER)) != 0) ::_exit(77);
    if (uid != 0) {
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    if (::mount("none", at.c_str(), "tmpfs", 0, "size=256k") != 0) ::_exit(77);
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 77);
}

}  // namespace qingribu::testing_support
