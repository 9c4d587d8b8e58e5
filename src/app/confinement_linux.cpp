// Linux: a seccomp filter, compiled ahead of time for each architecture
// (seccomp/), that holds the process to its standard streams.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/futex.h>
#include <linux/seccomp.h>
#include <sys/auxv.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "app/confinement.hpp"
#include "app/seccomp/policy.hpp"

namespace inventory {

namespace {

namespace compiled {
#include INVENTORY_SECCOMP_POLICY
}  // namespace compiled

// The generator cannot read the target's headers; this build can.
constexpr seccomp::Constants c = compiled::constants;
static_assert(c.tcgets == TCGETS && c.tiocgwinsz == TIOCGWINSZ && c.tcflsh == TCFLSH &&
                  c.tciflush == TCIFLUSH && c.f_getfd == F_GETFD && c.prot_exec == PROT_EXEC &&
                  c.map_anonymous == MAP_ANONYMOUS && c.sigabrt == SIGABRT &&
                  c.futex_wait == FUTEX_WAIT && c.futex_wake == FUTEX_WAKE &&
                  c.futex_wait_bitset == FUTEX_WAIT_BITSET &&
                  c.futex_wake_bitset == FUTEX_WAKE_BITSET &&
                  c.futex_private_flag == FUTEX_PRIVATE_FLAG &&
                  c.futex_clock_realtime == FUTEX_CLOCK_REALTIME,
              "the compiled filter compares with another architecture's values");
#if defined(TCGETS2)
static_assert(c.tcgets2 == TCGETS2, "the compiled filter asks for another TCGETS2");
#else
static_assert(c.tcgets2 == 0, "the compiled filter asks for a TCGETS2 this system lacks");
#endif

static_assert(sizeof(seccomp::Instruction) == sizeof(sock_filter) &&
              offsetof(seccomp::Instruction, value) == offsetof(sock_filter, k));

// Each placeholder for the process id is in a slot that the generator
// recorded, and each slot holds one: the program patches exactly those.
constexpr bool slots_match() {
  std::size_t placeholders = 0;
  for (const seccomp::Instruction& instruction : compiled::filter) {
    placeholders += instruction.value == seccomp::pid_placeholder ? 1 : 0;
  }
  return placeholders == std::size(compiled::pid_slots) &&
         std::all_of(std::begin(compiled::pid_slots), std::end(compiled::pid_slots),
                     [](unsigned slot) {
                       return slot < std::size(compiled::filter) &&
                              compiled::filter[slot].value == seccomp::pid_placeholder;
                     });
}
static_assert(slots_match(), "the compiled filter's pid slots are not where it says");

// valgrind runs the program on a simulated processor inside its own
// process, so a filter would hold valgrind to the program's list as well.
// Its processor answers this request (RUNNING_ON_VALGRIND) with the depth
// of valgrinds it runs under; a real one runs the same instructions as
// ones that change nothing, and the answer stays 0. No file name, variable
// or preloaded library can make it answer otherwise. The sequences are
// valgrind's own for each architecture that it runs on; elsewhere
// (riscv64) the program is never under it.
unsigned long running_on_valgrind() {
  volatile unsigned long request[6] = {0x1001, 0, 0, 0, 0, 0};
  unsigned long depth = 0;
#if defined(__x86_64__)
  asm volatile(
      "rolq $3, %%rdi; rolq $13, %%rdi; rolq $61, %%rdi; rolq $51, %%rdi\n\t"
      "xchgq %%rbx, %%rbx"
      : "=d"(depth)
      : "a"(&request[0]), "0"(depth)
      : "cc", "memory");
#elif defined(__i386__)
  asm volatile(
      "roll $3, %%edi; roll $13, %%edi; roll $29, %%edi; roll $19, %%edi\n\t"
      "xchgl %%ebx, %%ebx"
      : "=d"(depth)
      : "a"(&request[0]), "0"(depth)
      : "cc", "memory");
#elif defined(__aarch64__)
  asm volatile(
      "mov x3, %1\n\tmov x4, %2\n\t"
      "ror x12, x12, #3; ror x12, x12, #13; ror x12, x12, #51; ror x12, x12, #61\n\t"
      "orr x10, x10, x10\n\tmov %0, x3"
      : "=r"(depth)
      : "r"(depth), "r"(&request[0])
      : "cc", "memory", "x3", "x4");
#elif defined(__arm__)
  asm volatile(
      "mov r3, %1\n\tmov r4, %2\n\t"
      "mov r12, r12, ror #3; mov r12, r12, ror #13\n\t"
      "mov r12, r12, ror #29; mov r12, r12, ror #19\n\t"
      "orr r10, r10, r10\n\tmov %0, r3"
      : "=r"(depth)
      : "r"(depth), "r"(&request[0])
      : "cc", "memory", "r3", "r4");
#elif defined(__powerpc64__) && _CALL_ELF == 2
  asm volatile(
      "mr 3, %1\n\tmr 4, %2\n\t"
      "rotldi 0, 0, 3; rotldi 0, 0, 13; rotldi 0, 0, 61; rotldi 0, 0, 51\n\t"
      "or 1, 1, 1\n\tmr %0, 3"
      : "=b"(depth)
      : "b"(depth), "b"(&request[0])
      : "cc", "memory", "r3", "r4");
#elif defined(__s390x__)
  asm volatile(
      "lgr 2, %1\n\tlgr 3, %2\n\t"
      "lr 15, 15\n\tlr 1, 1\n\tlr 2, 2\n\tlr 3, 3\n\tlr 2, 2\n\t"
      "lgr %0, 3"
      : "=d"(depth)
      : "a"(&request[0]), "0"(depth)
      : "cc", "2", "3", "memory");
#else
  (void)request;  // no valgrind runs here
#endif
  return depth;
}

// A parent that set READ_IMPLIES_EXEC (setarch -X) had the kernel load this
// program with every readable mapping executable, and would have it add
// execute permission to what the program maps later, after the filter has
// checked the call. The flag is cleared and the program loaded again, from
// the path it was started by, with its arguments, environment and
// descriptors; the kernel does not set the flag again for a program whose
// stack is not executable, so this happens once. Nothing is read of /proc.
// Where it cannot be loaded again (started by fexecve from a descriptor
// closed on exec, or an outer filter refuses execve), its memory keeps what
// the flag gave it, and it is not confined.
bool loaded_without_implied_execute(char** arguments) {
  // A filter around the program may refuse even the question: then the
  // flag cannot be known, and the program confines itself as it is.
  const int persona = ::personality(0xffffffff);
  if (persona == -1 || (persona & READ_IMPLIES_EXEC) == 0) {
    return true;
  }
  // An address that the kernel gave, not one that code derived.
  const auto* const self =
      reinterpret_cast<const char*>(::getauxval(AT_EXECFN));  // NOLINT(performance-no-int-to-ptr)
  if (self != nullptr && ::personality(static_cast<unsigned>(persona & ~READ_IMPLIES_EXEC)) != -1) {
    ::execve(self, arguments, environ);
  }
  return false;
}

// Whether this thread is the process's only one, which a filter loaded by
// prctl holds alone; false where /proc cannot tell.
bool single_threaded() {
  const int status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (status < 0) {
    return false;
  }
  std::array<char, 4096> text{};
  const ssize_t count = ::read(status, text.data(), text.size() - 1);
  ::close(status);
  const std::string_view fields{text.data(), static_cast<std::size_t>(std::max<ssize_t>(count, 0))};
  return fields.find("\nThreads:\t1\n") != std::string_view::npos;
}

}  // namespace

Confinement confine(char** arguments) {
  if (running_on_valgrind() != 0) {
    return Confinement::instrumented;
  }
  if (!loaded_without_implied_execute(arguments)) {
    return Confinement::unavailable;
  }
  // Any call not listed fails with EPERM, as under Docker's default profile,
  // rather than ending the process: a call that a preloaded library or a new
  // C library makes on its own then shows as a visible read or write error
  // instead of killing a person's run. No new privileges is set first, as
  // an unprivileged filter requires.
  std::array<sock_filter, std::size(compiled::filter)> instructions{};
  std::transform(std::begin(compiled::filter), std::end(compiled::filter), instructions.begin(),
                 [](const seccomp::Instruction& instruction) {
                   return sock_filter{instruction.code, instruction.jump_true,
                                      instruction.jump_false, instruction.value};
                 });
  for (const unsigned slot : compiled::pid_slots) {
    instructions[slot].k = static_cast<std::uint32_t>(::getpid());
  }
  sock_fprog program{static_cast<unsigned short>(instructions.size()), instructions.data()};
#if defined(INVENTORY_LOG_REFUSALS)
  // A build for the checks alone: the kernel logs each call that the filter
  // refuses, so that a run can show it made none.
  constexpr unsigned log_refusals = SECCOMP_FILTER_FLAG_LOG;
#else
  constexpr unsigned log_refusals = 0;
#endif
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    return Confinement::unavailable;
  }
  // Every thread takes the filter, or none does: a thread that a preloaded
  // library started before it (an allocator's) would otherwise act for the
  // confined one. One that cannot take it is named instead of an error.
  const long loaded = ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                SECCOMP_FILTER_FLAG_TSYNC | log_refusals, &program);
  if (loaded == 0) {
    return Confinement::confined;
  }
  // Before Linux 3.17, or where an outer filter refuses seccomp() whatever
  // the error, prctl loads the filter for the calling thread alone: then
  // only where it is the process's one thread. Kernels and emulators without
  // seccomp (qemu-user, WSL 1, some sandboxes) refuse both, and the run goes
  // on unconfined there.
  if (loaded < 0 && log_refusals == 0 && single_threaded() &&
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0) {
    return Confinement::confined;
  }
  return Confinement::unavailable;
}

}  // namespace inventory
