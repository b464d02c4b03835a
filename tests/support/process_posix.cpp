// Running a program on POSIX systems (the Windows side is process_windows.cpp): fork, the
// three standard streams redirected to files in a fresh folder, exec, wait.
#ifndef _WIN32

#include "Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ImageBuilder.h"

namespace tirvol::test {

ProcessRun runProcess(const std::string &program, const std::vector<std::string> &args,
                      const std::string &input, double limitSeconds) {
  const std::string dir = tempDir("process");
  const std::string in = dir + "/in", out = dir + "/out", err = dir + "/err";
  writeFile(in, input);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char *> cargv;
  for (auto &a : argv)
    cargv.push_back(a.data());
  cargv.push_back(nullptr);

  ProcessRun r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fds[3] = {::open(in.c_str(), O_RDONLY),
                        ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                        ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
    for (int i = 0; i < 3; ++i)
      if (fds[i] < 0 || ::dup2(fds[i], i) < 0)
        ::_exit(127);
    ::execv(program.c_str(), cargv.data());
    ::_exit(127);
  }
  if (pid < 0)
    return r;
  int raw = 0;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(limitSeconds > 0 ? limitSeconds : 1e9);
  for (;;) {
    const pid_t done = ::waitpid(pid, &raw, limitSeconds > 0 ? WNOHANG : 0);
    if (done == pid)
      break;
    if (done < 0 && errno != EINTR)
      return r;
    if (done == 0 && std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      r.killed = true;
    } else if (done == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const auto o = readFile(out), e = readFile(err);
  r.out.assign(o.begin(), o.end());
  r.err.assign(e.begin(), e.end());
  return r;
}

} // namespace tirvol::test

#endif
