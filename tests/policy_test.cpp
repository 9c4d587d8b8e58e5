// Every architecture's compiled filter, run on a small interpreter of the
// kernel's classic BPF with that architecture's own call numbers (as its
// kernel headers give them, which libseccomp's must match): what the program needs is allowed, the
// rest is refused, and the process id is compared only where the program patched it.
#include <gtest/gtest.h>
#include <seccomp.h>
#include <sys/syscall.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/seccomp/policy.hpp"

namespace {

using inventory::seccomp::Constants;
using inventory::seccomp::Instruction;

// One compiled filter per architecture, listed by POLICIES; the debian name picks its row of
// kernel_numbers and the libseccomp name resolves its architecture value.
struct Policy {
  const char* debian;
  const char* libseccomp;
  bool old_mmap;  // as cmake/architectures.txt says
  std::span<const Instruction> filter;
  // Indices into filter whose value the test overwrites with self before running; the last loop of
  // the test expects each one to guard exactly one of tgkill and tkill.
  std::span<const unsigned> pid_slots;
  Constants constants;
};

#include "policies.inc"

// The kernel's own numbers for the calls that the cases below make, as each
// architecture's <asm/unistd.h> gives them in the Debian release its row of
// the table names, -1 where it has no such call; not libseccomp's, which
// compiled the filters. A new architecture needs its row.
constexpr const char* call_names[] = {
    "clone",       "execve",  "exit_group",   "fcntl",  "fcntl64",  "futex",  "futex_time64",
    "ioctl",       "madvise", "mmap",         "mmap2",  "mprotect", "mremap", "openat",
    "personality", "read",    "rt_sigaction", "socket", "tgkill",   "tkill",  "write",
};
// One architecture's kernel numbers in the same column order as call_names, so kernel_number finds
// a call's number by its index in that list.
struct KernelNumbers {
  const char* debian;
  std::array<int, std::size(call_names)> numbers;
};
// clang-format off
constexpr KernelNumbers kernel_numbers[] = {
    {"amd64",   { 56,  59, 231,  72,  -1, 202,  -1,  16,  28,   9,  -1,  10,  25, 257, 135,   0,  13,  41, 234, 200,   1}},
    {"arm64",   {220, 221,  94,  25,  -1,  98,  -1,  29, 233, 222,  -1, 226, 216,  56,  92,  63, 134, 198, 131, 130,  64}},
    {"armhf",   {120,  11, 248,  55, 221, 240, 422,  54, 220,  -1, 192, 125, 163, 322, 136,   3, 174, 281, 268, 238,   4}},
    {"ppc64el", {120,  11, 234,  55,  -1, 221,  -1,  54, 205,  90,  -1, 125, 163, 286, 136,   3, 173, 326, 250, 208,   4}},
    {"s390x",   {120,  11, 248,  55,  -1, 238,  -1,  54, 219,  90,  -1, 125, 163, 288, 136,   3, 174, 359, 241, 237,   4}},
    {"i386",    {120,  11, 252,  55, 221, 240, 422,  54, 219,  90, 192, 125, 163, 295, 136,   3, 174, 359, 270, 238,   4}},
    {"riscv64", {220, 221,  94,  25,  -1,  98,  -1,  29, 233, 222,  -1, 226, 216,  56,  92,  63, 134, 198, 131, 130,  64}},
};
// clang-format on

// The kernel's number for CALL in ROW, -1 where the architecture has none.
int kernel_number(const KernelNumbers& row, std::string_view call) {
  for (std::size_t i = 0; i < std::size(call_names); ++i) {
    if (call == call_names[i]) {
      return row.numbers[i];
    }
  }
  // A name missing from call_names fails the test but still returns -1, which callers treat as a
  // call the architecture lacks, so the remaining cases keep running.
  ADD_FAILURE() << call << " has no column in kernel_numbers";
  return -1;
}

constexpr std::uint32_t allowed = 0x7fff0000;  // SECCOMP_RET_ALLOW
constexpr std::uint32_t refused = 0x00050001;  // SECCOMP_RET_ERRNO | EPERM
constexpr std::uint32_t killed = 0x80000000;   // SECCOMP_RET_KILL_PROCESS

// Holds the fields the filter can load, read by run's word lambda: the number at offset 0, the
// architecture at 4, and six arguments from offset 16 in 8-byte slots.
struct Call {
  std::uint32_t architecture;
  int number;
  std::array<std::uint64_t, 6> arguments;
};

// What the kernel's interpreter gives for a call, or a note of what it met
// that the filters are not expected to hold.
std::uint32_t run(std::span<const Instruction> filter, const Call& call, bool big_endian, bool wide,
                  std::string& fault) {
  // Maps a load offset to a 32-bit word; offsets 8 to 15, unaligned offsets and offsets past the
  // sixth argument set fault instead of yielding a value.
  const auto word = [&](std::uint32_t offset) -> std::uint32_t {
    if (offset == 0) {
      return static_cast<std::uint32_t>(call.number);
    }
    if (offset == 4) {
      return call.architecture;
    }
    // Computed before the range check: for offsets under 16 the unsigned subtraction wraps, and
    // the offset < 16 test on the next line rejects those offsets.
    const std::uint32_t argument = (offset - 16) / 8;
    if (offset < 16 || argument >= 6 || offset % 4 != 0) {
      fault = "a load outside the arguments";
      return 0;
    }
    // A 32-bit architecture sees only the low half of each argument, so a sign-extended
    // 0xffffffff00000000 | tcgets has a zero high word there.
    const std::uint64_t value =
        wide ? call.arguments[argument] : call.arguments[argument] & 0xffffffffU;
    // On a little-endian architecture offset 16 is argument 0's low word and 20 its high word;
    // big-endian swaps them, so 16 gives the high word.
    const bool high = (offset % 8 == 4) != big_endian;
    return static_cast<std::uint32_t>(high ? value >> 32 : value);
  };
  // Classic BPF's single register; the interpreter has no index register or scratch memory, so
  // opcodes that use them fall to the default case.
  std::uint32_t accumulator = 0;
  for (std::size_t at = 0; at < filter.size(); ++at) {
    const Instruction& instruction = filter[at];
    // Offsets count from the next instruction, because the loop's ++at follows this one: jump_true
    // 2 at index 5 resumes at index 8.
    const auto jump = [&](bool taken) {
      at += taken ? instruction.jump_true : instruction.jump_false;
    };
    switch (instruction.code) {
      case 0x20:  // ld [k]
        accumulator = word(instruction.value);
        break;
      case 0x54:  // and #k
        accumulator &= instruction.value;
        break;
      case 0x05:  // ja
        at += instruction.value;
        break;
      case 0x15:  // jeq #k
        jump(accumulator == instruction.value);
        break;
      case 0x25:  // jgt #k
        jump(accumulator > instruction.value);
        break;
      case 0x35:  // jge #k
        jump(accumulator >= instruction.value);
        break;
      case 0x45:  // jset #k
        jump((accumulator & instruction.value) != 0);
        break;
      // The filter's verdict, which the test compares exactly with allowed, refused or killed.
      case 0x06:  // ret #k
        return instruction.value;
      // Returning killed here makes any case that expects allowed or refused fail, and fault names
      // the opcode.
      default:
        fault = "an instruction this interpreter lacks: " + std::to_string(instruction.code);
        return killed;
    }
    // A load that set fault ends the run here, although it left a zero in the accumulator.
    if (!fault.empty()) {
      return killed;
    }
  }
  // Running past the last instruction is reported as a fault and treated as killed.
  fault = "ran past the end";
  return killed;
}

constexpr std::uint64_t readable_writable = 3;
constexpr std::uint64_t executable = 4;
constexpr std::uint64_t private_anonymous = 0x22;

TEST(Policy, AllowsWhatTheProgramNeedsAndRefusesTheRest) {
  // self is the id written into each pid slot; other differs from it by one, so only an exact
  // comparison with self refuses it.
  const std::uint64_t self = 4242;
  const std::uint64_t other = 4243;
  for (const Policy& policy : {POLICIES}) {
    SCOPED_TRACE(policy.debian);
    // seccomp_arch_resolve_name gives 0 for a name libseccomp does not know.
    const std::uint32_t architecture = seccomp_arch_resolve_name(policy.libseccomp);
    ASSERT_NE(architecture, 0U);
    const auto* const row = std::find_if(std::begin(kernel_numbers), std::end(kernel_numbers),
                                         [&](const KernelNumbers& numbers) {
                                           return numbers.debian == std::string_view{policy.debian};
                                         });
    ASSERT_NE(row, std::end(kernel_numbers)) << "no row of the kernel's numbers";
    // The filters were compiled with libseccomp's numbers: where it has one,
    // it is the kernel's. (It takes socket as socketcall's on some; the
    // filters refuse both.)
    for (const char* const call : call_names) {
      const int number = kernel_number(*row, call);
      const int known = seccomp_syscall_resolve_name_arch(architecture, call);
      // Compares only where libseccomp has a non-negative number or the kernel has none; std::max
      // folds libseccomp's negative answers to -1. A kernel call that libseccomp gives a negative
      // number is skipped, as the comment above notes for socket.
      if (known >= 0 || number < 0) {
        EXPECT_EQ(std::max(known, -1), number) << call;
      }
    }
    const std::string name = policy.libseccomp;
    const bool old_mmap = policy.old_mmap;
    // As the kernel's AUDIT_ARCH values say: little-endian, 64-bit.
    const bool big_endian = (architecture & 0x40000000U) == 0;
    // These two flags decide, in run's word lambda, which half of an argument each offset reads
    // and whether a high half exists at all.
    const bool wide = (architecture & 0x80000000U) != 0;
    const Constants& c = policy.constants;
    // A writable copy, because the span is read-only and the pid slots must be set before any run.
    std::vector<Instruction> filter(policy.filter.begin(), policy.filter.end());
    for (const unsigned slot : policy.pid_slots) {
      // Without this, the abort cases that name self would be refused.
      filter[slot].value = static_cast<std::uint32_t>(self);
    }
    // Each case runs under this architecture's kernel number for call; verdict is the exact return
    // value expected, so refused also fixes the errno at EPERM.
    const struct {
      const char* what;
      const char* call;
      std::array<std::uint64_t, 6> arguments;
      std::uint32_t verdict;
    } cases[] = {
        {"read the input", "read", {0}, allowed},
        {"read another descriptor", "read", {3}, refused},
        {"write the output", "write", {1}, allowed},
        {"write diagnostics", "write", {2}, allowed},
        {"write the input", "write", {0}, refused},
        {"ask whether the output is a terminal", "ioctl", {1, c.tcgets}, allowed},
        {"ask whether the input is a terminal", "ioctl", {0, c.tcgets}, refused},
        {"ask the output's size", "ioctl", {1, c.tiocgwinsz}, allowed},
        {"ask as musl does, sign-extended", "ioctl", {2, 0xffffffff00000000U | c.tcgets}, allowed},
        {"ask another descriptor", "ioctl", {3, c.tcgets}, refused},
        {"drop the typeahead", "ioctl", {0, c.tcflsh, c.tciflush}, allowed},
        {"drop the unsent output", "ioctl", {0, c.tcflsh, c.tciflush + 1}, refused},
        {"tell a closed input", "fcntl", {0, c.f_getfd}, allowed},
        {"duplicate the input", "fcntl", {0, 0}, refused},
        {"take memory",
         "mmap",
         {0, 4096, readable_writable, private_anonymous},
         old_mmap ? refused : allowed},
        {"take memory through mmap2",
         "mmap2",
         {0, 4096, readable_writable, private_anonymous},
         allowed},
        {"map executable memory", "mmap", {0, 4096, executable, private_anonymous}, refused},
        {"map executable memory through mmap2",
         "mmap2",
         {0, 4096, executable, private_anonymous},
         refused},
        {"map a file", "mmap", {0, 4096, 1, 2, 3}, refused},
        {"map a file through mmap2", "mmap2", {0, 4096, 1, 2, 3}, refused},
        {"make memory read-only", "mprotect", {0, 4096, 1}, refused},
        {"make memory executable", "mprotect", {0, 4096, executable | 1}, refused},
        {"grow a mapping", "mremap", {0, 4096, 8192, 1}, refused},
        {"advise that memory is unused", "madvise", {0, 4096, 4}, refused},
        {"poison memory", "madvise", {0, 4096, 100}, refused},
        {"wake a futex", "futex", {0, c.futex_wake | c.futex_private_flag}, allowed},
        {"wait on a futex with a deadline",
         "futex",
         {0, c.futex_wait_bitset | c.futex_private_flag | c.futex_clock_realtime},
         allowed},
        {"wait on a futex until a deadline in 64-bit time",
         "futex_time64",
         {0, c.futex_wait_bitset | c.futex_private_flag},
         allowed},
        {"wait on a futex in 64-bit time", "futex_time64", {0, c.futex_wait}, refused},
        {"wake a futex's waiters by their bits", "futex", {0, c.futex_wake_bitset}, refused},
        {"requeue a futex's waiters", "futex", {0, 3}, refused},
        {"compare and requeue", "futex", {0, 4 | c.futex_private_flag}, refused},
        {"wake and operate", "futex", {0, 5}, refused},
        {"lock a futex with priority inheritance", "futex", {0, 6}, refused},
        {"lock-pi in 64-bit time", "futex_time64", {0, 6}, refused},
        {"handle an abort", "rt_sigaction", {c.sigabrt}, allowed},
        {"handle another signal", "rt_sigaction", {2}, refused},
        {"abort itself", "tgkill", {self, self, c.sigabrt}, allowed},
        {"abort itself as musl does", "tkill", {self, c.sigabrt}, allowed},
        {"signal itself otherwise", "tgkill", {self, self, 10}, refused},
        {"abort another process", "tgkill", {other, other, c.sigabrt}, refused},
        {"abort another thread as musl does", "tkill", {other, c.sigabrt}, refused},
        {"abort a process with the placeholder's id",
         "tgkill",
         {inventory::seccomp::pid_placeholder, 1, c.sigabrt},
         refused},
        {"open a file", "openat", {0}, refused},
        {"start a program", "execve", {0}, refused},
        {"make a socket", "socket", {2, 1}, refused},
        {"fork", "clone", {0}, refused},
        {"change its personality", "personality", {0x0400000}, refused},
        {"end", "exit_group", {0}, allowed},
    };
    // Counts the cases actually run, because calls the architecture lacks are skipped.
    int ran = 0;
    for (const auto& expected : cases) {
      SCOPED_TRACE(expected.what);
      const int number = kernel_number(*row, expected.call);
      if (number < 0) {
        continue;  // the architecture lacks the call
      }
      std::string fault;
      EXPECT_EQ(run(filter, {architecture, number, expected.arguments}, big_endian, wide, fault),
                expected.verdict);
      // Each case must also stay within the opcodes and loads that the interpreter supports.
      EXPECT_EQ(fault, "");
      ++ran;
    }
    // Fails if a row of kernel_numbers with too many -1 entries skips most of the cases.
    EXPECT_GE(ran, 40);
    std::string fault;
    const int read = kernel_number(*row, "read");
    // Flipping the lowest bit of the architecture value gives a call of another architecture,
    // which must be killed rather than refused.
    EXPECT_EQ(run(filter, {architecture ^ 1, read, {0}}, big_endian, wide, fault), killed)
        << "a call of another architecture";
    // On x86_64 the same read number with 0x40000000 set must also be killed.
    if (name == "x86_64") {
      EXPECT_EQ(run(filter, {architecture, 0x40000000 | read, {0}}, big_endian, wide, fault),
                killed)
          << "an x32 call";
    }
    // A slot left unpatched refuses what it guards, whatever the id.
    for (const unsigned slot : policy.pid_slots) {
      // Each slot is tested alone with the placeholder restored, while the other slots keep self.
      std::vector<Instruction> missed = filter;
      missed[slot].value = inventory::seccomp::pid_placeholder;
      const Call aborts[] = {
          {architecture, kernel_number(*row, "tgkill"), {self, self, c.sigabrt}},
          {architecture, kernel_number(*row, "tkill"), {self, c.sigabrt}},
      };
      int refusals = 0;
      for (const Call& call : aborts) {
        refusals += run(missed, call, big_endian, wide, fault) == refused ? 1 : 0;
      }
      // Exactly one of the two aborts is refused, so each slot guards one call and no slot goes
      // unchecked.
      EXPECT_EQ(refusals, 1) << "slot " << slot;
    }
    // fault accumulates over the foreign-architecture, x32 and unpatched-slot runs above, so this
    // one check covers them all.
    EXPECT_EQ(fault, "");
  }
}

// libseccomp's numbers, which the test above takes, against this system's
// own headers, for the architecture that this build is for.
TEST(Policy, NumbersAreThisSystemsOwn) {
  const struct {
    const char* call;
    long number;
  } calls[] = {
      {"read", SYS_read},     {"write", SYS_write},   {"ioctl", SYS_ioctl},
      {"futex", SYS_futex},   {"tgkill", SYS_tgkill}, {"mprotect", SYS_mprotect},
      {"mremap", SYS_mremap}, {"openat", SYS_openat}, {"exit_group", SYS_exit_group},
  };
  // Holds only for the architecture of this build: seccomp_syscall_resolve_name uses the native
  // architecture, and the SYS_ constants come from this system's headers.
  for (const auto& expected : calls) {
    EXPECT_EQ(seccomp_syscall_resolve_name(expected.call), expected.number) << expected.call;
  }
}

}  // namespace
