#pragma once
// Runs a piece of a test in a child process: where the fault would be a hang (the
// child is ended by an alarm), a crash, or where the test must run as an ordinary
// user although the tests run as root.

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace ortlux::testing {

// The user tests drop to when they run as root.
constexpr uid_t NobodyId = 65534;

// Root becomes nobody (no supplementary groups either); an ordinary user stays
// itself. False when root could not drop.
inline bool Drop_To_Ordinary_User() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(NobodyId) == 0 && setuid(NobodyId) == 0;
}

struct ChildOutcome {
  std::string said;  // what the body returned
  bool hung = false;  // ended by the alarm
  bool crashed = false;  // ended by another signal or without saying anything
  int status = 0;
};

// Runs body in a forked child that the alarm ends after `seconds`; its result
// text comes back through a pipe. As an ordinary user: see Drop_To_Ordinary_User.
inline ChildOutcome Run_In_Child(const std::function<std::string()>& body, unsigned seconds = 10,
                                 bool as_ordinary_user = false) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(out[0]);
    signal(SIGALRM, SIG_DFL);
    alarm(seconds);
    std::string said = "could not drop to an ordinary user";
    if (!as_ordinary_user || Drop_To_Ordinary_User()) {
      try {
        said = body();
      } catch (const std::exception& e) {
        said = std::string("exception: ") + e.what();
      }
    }
    const char* p = said.data();
    size_t left = said.size();
    while (left > 0) {
      const ssize_t n = ::write(out[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    _exit(0);
  }
  ::close(out[1]);
  ChildOutcome o;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n > 0) {
      o.said.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(out[0]);
  while (waitpid(pid, &o.status, 0) < 0 && errno == EINTR) {
  }
  o.hung = WIFSIGNALED(o.status) && WTERMSIG(o.status) == SIGALRM;
  o.crashed = !o.hung && !(WIFEXITED(o.status) && WEXITSTATUS(o.status) == 0);
  return o;
}

}  // namespace ortlux::testing
