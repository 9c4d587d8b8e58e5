// Preloaded into a dynamically linked program by check-confinement. Before
// main it starts a thread, as an allocator may; at the program's first read
// of its standard input, which comes after it has confined itself, it tries
// to open a file, then has that thread try, and says on standard error
// whether the filter refused both.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using Read = ssize_t (*)(int, void*, size_t);

bool refused_to_open() { return open("/", O_RDONLY) < 0 && errno == EPERM; }

// What the thread is asked, and answers: at most one request. Made in the
// constructor below, whose order among the library's initialisers is not
// known, and never destroyed: at exit the thread may still wait on it.
struct Helper {
  std::mutex mutex;
  std::condition_variable changed;
  bool asked = false;
  bool answered = false;
  bool refused = false;
};
Helper* helper = nullptr;

// Found before main, while the loader may still open what it needs.
Read real_read = nullptr;
[[gnu::constructor]] void start() {
  real_read = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
  helper = new Helper;
  std::thread([] {
    std::unique_lock<std::mutex> lock{helper->mutex};
    helper->changed.wait(lock, [] { return helper->asked; });
    helper->refused = refused_to_open();
    helper->answered = true;
    helper->changed.notify_all();
  }).detach();
}

}  // namespace

// The C library's declaration names the parameters with reserved names.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t read(int descriptor, void* buffer, size_t size) {
  static bool tried = false;
  if (descriptor == 0 && !tried) {
    tried = true;
    bool refused = refused_to_open();
    {
      std::unique_lock<std::mutex> lock{helper->mutex};
      helper->asked = true;
      helper->changed.notify_all();
      helper->changed.wait(lock, [] { return helper->answered; });
      refused = refused && helper->refused;
    }
    const char* const said =
        refused ? "confinement probe: open refused\n" : "confinement probe: open allowed\n";
    (void)write(2, said, std::strlen(said));
  }
  return real_read(descriptor, buffer, size);
}
