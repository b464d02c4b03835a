// Running a program on Windows (the POSIX side is process_posix.cpp): CreateProcessW with the
// three standard streams redirected to files in a fresh folder, the arguments quoted as
// CommandLineToArgvW splits them, the exit code from GetExitCodeProcess.
#ifdef _WIN32

#include "Process.h"

#include <windows.h>

#include <filesystem>

#include "ImageBuilder.h"

namespace tirvol::test {

namespace {

// One argument as CommandLineToArgvW reads it back: quoted when it holds a space, a tab or a
// quote (or is empty); backslashes doubled only where they precede a quote.
std::wstring quoted(const std::wstring &arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return arg;
  std::wstring q = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    q.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    q.push_back(c);
  }
  q.append(backslashes * 2, L'\\');
  q.push_back(L'"');
  return q;
}

HANDLE inheritable(const std::string &path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return ::CreateFileW(utf8Path(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

ProcessRun runProcess(const std::string &program, const std::vector<std::string> &args,
                      const std::string &input, double limitSeconds) {
  const std::string dir = tempDir("process");
  const std::string in = dir + "/in", out = dir + "/out", err = dir + "/err";
  writeFile(in, input);
  const std::wstring exe = std::filesystem::absolute(utf8Path(program)).make_preferred().wstring();
  std::wstring line = quoted(exe);
  for (const auto &a : args)
    line += L" " + quoted(utf8Path(a).wstring()); // UTF-8 to UTF-16, a path or not

  ProcessRun r;
  HANDLE streams[3] = {inheritable(in, GENERIC_READ, OPEN_EXISTING),
                       inheritable(out, GENERIC_WRITE, CREATE_ALWAYS),
                       inheritable(err, GENERIC_WRITE, CREATE_ALWAYS)};
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = streams[0];
  si.hStdOutput = streams[1];
  si.hStdError = streams[2];
  PROCESS_INFORMATION pi{};
  const bool started = streams[0] != INVALID_HANDLE_VALUE && streams[1] != INVALID_HANDLE_VALUE &&
                       streams[2] != INVALID_HANDLE_VALUE &&
                       ::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &si, &pi);
  for (HANDLE h : streams)
    if (h != INVALID_HANDLE_VALUE)
      ::CloseHandle(h);
  if (!started)
    return r;
  const DWORD limit = limitSeconds > 0 ? static_cast<DWORD>(limitSeconds * 1000) : INFINITE;
  if (::WaitForSingleObject(pi.hProcess, limit) == WAIT_TIMEOUT) {
    ::TerminateProcess(pi.hProcess, 1);
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    r.killed = true;
  }
  DWORD code = 0;
  if (!r.killed && ::GetExitCodeProcess(pi.hProcess, &code))
    r.status = static_cast<int>(code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  const auto o = readFile(out), e = readFile(err);
  r.out.assign(o.begin(), o.end());
  r.err.assign(e.begin(), e.end());
  return r;
}

} // namespace tirvol::test

#endif
