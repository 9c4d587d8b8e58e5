// Preloaded into the program by check-calls: its first read, which comes
// once it is confined, hands the C library a pointer that no allocation
// gave, as a corrupted heap would. The library's check prints its message
// and aborts, which is the path a failed check takes inside the filter.
#include <cstdlib>

#include <unistd.h>

// The C library's declaration names the parameters with reserved names.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t read(int /*descriptor*/, void* /*data*/, size_t /*size*/) {
  static char never_allocated[32];
  // Hidden from the compiler, which would refuse the call.
  void* volatile pointer = never_allocated + 1;
  std::free(pointer);  // NOLINT(clang-analyzer-unix.Malloc): the fault is the point
  std::abort();
}
