#include "core/mapguard.h"

#include <atomic>
#include <cstdint>

#ifndef _WIN32
#include <csignal>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tirvol {

namespace {

// The watched mappings, read by the signal handler: fixed slots of atomics, no allocation.
struct Watched {
  std::atomic<std::uintptr_t> base{0};
  std::atomic<std::size_t> length{0};
  std::atomic<bool> cut{false};
};
constexpr std::size_t kSlots = 8;
Watched watched[kSlots];

Watched *slotOf(const void *base) {
  const auto at = reinterpret_cast<std::uintptr_t>(base);
  for (Watched &w : watched)
    if (at != 0 && w.base.load() == at)
      return &w;
  return nullptr;
}

#ifndef _WIN32
struct sigaction previous {};
std::uintptr_t pageSize = 4096;

// A fault inside a watched mapping gets a page of zeros where the file's page was; any other
// goes to what handled SIGBUS before (by default the process ends).
extern "C" void onBusError(int signal, siginfo_t *info, void *context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Watched &w : watched) {
    const std::uintptr_t base = w.base.load();
    if (base == 0 || at < base || at - base >= w.length.load())
      continue;
    void *page = reinterpret_cast<void *>(at & ~(pageSize - 1));
    if (::mmap(page, pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
               0) != MAP_FAILED) {
      w.cut.store(true);
      return; // the read is made again, of the zeros
    }
  }
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  } else {
    // Back to the default: the fault comes again on return and ends the process.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(SIGBUS, &fallback, nullptr);
  }
}
#endif

} // namespace

bool guardMappings() {
#ifdef _WIN32
  return true;
#else
  static const bool installed = [] {
    pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &previous) == 0;
  }();
  return installed;
#endif
}

bool watchMapping(const void *base, std::size_t length) {
  if (base == nullptr || length == 0)
    return false;
  // A free slot's length is 0: until its length is set, the handler matches nothing in it.
  for (Watched &w : watched) {
    std::uintptr_t empty = 0;
    if (w.base.compare_exchange_strong(empty, reinterpret_cast<std::uintptr_t>(base))) {
      w.cut.store(false);
      w.length.store(length);
      return true;
    }
  }
  return false;
}

void unwatchMapping(const void *base) {
  if (Watched *w = slotOf(base)) {
    w->length.store(0);
    w->base.store(0);
  }
}

bool mappingCutShort(const void *base) {
  const Watched *w = slotOf(base);
  return w != nullptr && w->cut.load();
}

} // namespace tirvol
