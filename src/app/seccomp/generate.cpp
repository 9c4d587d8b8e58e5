// Compiles the confinement's rules, once, into the filter that the kernel
// runs on each architecture, so that a change of policy is reviewed as a
// diff of what the kernel enforces and no start-up pays for compiling it.
//
//   generate [--check] FOLDER DEBIAN=LIBSECCOMP=OLD_MMAP...
//
// writes FOLDER/DEBIAN.inc (the instructions, which the program includes)
// and FOLDER/DEBIAN.pfc (libseccomp's reading of them) for each
// architecture, named by Debian and by libseccomp, with its row's OLD_MMAP
// (yes or no) of cmake/architectures.txt; with --check it writes
// nothing and says which files differ from what the rules give. Run by the
// maintainer target seccomp-policy (CONTRIBUTING.md, "Confinement").
#include <seccomp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/seccomp/policy.hpp"

namespace {

using inventory::seccomp::Comparison;
using inventory::seccomp::Constants;
using inventory::seccomp::Instruction;
using inventory::seccomp::pid_placeholder;

// The target's values, which the build machine's headers do not give: on
// powerpc the terminal requests are numbered apart, and there is no
// TCGETS2, as its TCGETS carries the speeds. The program's build checks
// every one against the target's headers.
Constants constants_for(std::uint32_t architecture) {
  Constants constants{.tcgets = 0x5401,
                      .tcgets2 = 0x802c542a,
                      .tiocgwinsz = 0x5413,
                      .tcflsh = 0x540b,
                      .tciflush = 0,
                      .f_getfd = 1,
                      .prot_exec = 4,
                      .map_anonymous = 0x20,
                      .sigabrt = 6,
                      .futex_wait = 0,
                      .futex_wake = 1,
                      .futex_wait_bitset = 9,
                      .futex_wake_bitset = 10,
                      .futex_private_flag = 128,
                      .futex_clock_realtime = 256};
  if (architecture == SCMP_ARCH_PPC64LE || architecture == SCMP_ARCH_PPC64 ||
      architecture == SCMP_ARCH_PPC) {
    constants.tcgets = 0x402c7413;
    constants.tcgets2 = 0;
    constants.tiocgwinsz = 0x40087468;
    constants.tcflsh = 0x2000741f;
  }
  return constants;
}

// A comparison of one argument, and how the record of calls shows it.
struct Condition {
  scmp_arg_cmp compare;
  std::string shown;
};

// A call the process may make once confined, on the conditions given, and
// why: the runs of tests/check-calls that needed it on some architecture,
// as calls.txt records them, or else (unproven) why it stays though no run
// here needs it, naming the C library source that makes the call.
struct Rule {
  const char* call;
  std::vector<Condition> conditions;
  std::string runs;
  std::string unproven{};
};

Condition argument_is(unsigned argument, scmp_datum_t value, std::string shown) {
  return {{argument, SCMP_CMP_EQ, value, 0}, std::move(shown)};
}

// The kernel reads an ioctl request and a futex operation as 32 bits, and
// musl passes a request as a signed int, which a 64-bit register holds
// sign-extended: the upper half is not compared.
Condition low_half_is(unsigned argument, scmp_datum_t value, std::string shown,
                      scmp_datum_t ignored = 0) {
  return {{argument, SCMP_CMP_MASKED_EQ, 0xffffffffU & ~ignored, value}, std::move(shown)};
}

Condition argument_lacks(unsigned argument, scmp_datum_t bits, const std::string& shown) {
  return {{argument, SCMP_CMP_MASKED_EQ, bits, 0}, "~" + shown};
}

Condition argument_has(unsigned argument, scmp_datum_t bits, std::string shown) {
  return {{argument, SCMP_CMP_MASKED_EQ, bits, bits}, std::move(shown)};
}

// How the record of calls names a rule: the call, and what it compares in
// each argument up to the last compared ("_" for any; "~X" for without X).
std::string label(const Rule& rule) {
  std::string shown = rule.call;
  unsigned arguments = 0;
  for (const Condition& condition : rule.conditions) {
    arguments = std::max(arguments, condition.compare.arg + 1);
  }
  for (unsigned argument = 0; argument < arguments; ++argument) {
    shown += argument == 0 ? "(" : ",";
    std::string compared = "_";
    for (const Condition& condition : rule.conditions) {
      if (condition.compare.arg == argument) {
        compared = condition.shown;
      }
    }
    shown += compared;
  }
  return arguments == 0 ? shown : shown + ")";
}

constexpr scmp_datum_t input = 0;
constexpr scmp_datum_t output = 1;
constexpr scmp_datum_t errors = 2;

// Every call the process may make once confined. 32-bit systems name some
// calls apart (fcntl64, mmap2, and the _time64 calls that take a 64-bit
// time); a call that the architecture lacks is left out of its filter.
// Each rule names the runs of tests/check-calls that needed it, on some
// architecture, as calls.txt records them; a call that no run needed is
// left out, unless the rule says why no run here can show it.
std::vector<Rule> rules(const Constants& c, bool old_mmap) {
  const std::string ended = "transcripts terminal jemalloc tcmalloc mimalloc";
  std::vector<Rule> listed{
      // The run: answers in, transcript and diagnostics out, and the end.
      {"read", {argument_is(0, input, "0")}, ended},
      {"write", {argument_is(0, output, "1")}, ended + " abort"},
      {"write", {argument_is(0, errors, "2")}, ended},
      {"exit_group", {}, ended},
      // A stream that another process left non-blocking is waited on; with
      // ppoll where the architecture has no poll (arm64, riscv64).
      {"poll", {}, ended},
      {"ppoll", {}, ended},
      // The typeahead left at a terminal is dropped at the end.
      {"ioctl",
       {argument_is(0, input, "0"), low_half_is(1, c.tcflsh, "TCFLSH"),
        argument_is(2, c.tciflush, "TCIFLUSH")},
       ended},
      // A closed input is told from an unreadable one.
      {"fcntl",
       {argument_is(0, input, "0"), argument_is(1, c.f_getfd, "F_GETFD")},
       "transcripts jemalloc tcmalloc mimalloc"},
      {"fcntl64",
       {argument_is(0, input, "0"), argument_is(1, c.f_getfd, "F_GETFD")},
       "transcripts jemalloc tcmalloc mimalloc"},
      // Whether the output and the diagnostics go to a terminal (isatty),
      // which glibc asks with TCGETS (and TCGETS2, below); the input is
      // never asked.
      {"ioctl", {argument_is(0, output, "1"), low_half_is(1, c.tcgets, "TCGETS")}, "terminal"},
      {"ioctl", {argument_is(0, errors, "2"), low_half_is(1, c.tcgets, "TCGETS")}, ended},
      // Memory, never executable, and never a mapping of a descriptor,
      // which would read or change a file that read and write refuse.
      // mremap is left out: it can grow a mapping of a file made before
      // the filter past the file's end, and the C libraries' realloc
      // copies when it fails. mprotect is left out: no run needed it, and
      // it would let a confined process make its read-only relocations
      // writable again.
      {"brk", {}, "transcripts terminal abort"},
      {"munmap", {}, "jemalloc"},
      {"mmap2",
       {argument_lacks(2, c.prot_exec, "PROT_EXEC"),
        argument_has(3, c.map_anonymous, "MAP_ANONYMOUS")},
       "jemalloc abort"},
      // A lock that an allocator's thread shares: waiting and waking, and
      // no other operation (the priority-inheritance and requeue ones have
      // been a way into the kernel).
      {"futex",
       {low_half_is(1, c.futex_wait, "FUTEX_WAIT", c.futex_private_flag | c.futex_clock_realtime)},
       "jemalloc"},
      {"futex",
       {low_half_is(1, c.futex_wait_bitset, "FUTEX_WAIT_BITSET",
                    c.futex_private_flag | c.futex_clock_realtime)},
       "jemalloc"},
      {"futex",
       {low_half_is(1, c.futex_wake, "FUTEX_WAKE", c.futex_private_flag | c.futex_clock_realtime)},
       "jemalloc"},
      // A thread that a preloaded library started just before the filter,
      // which holds it too, registers itself as it begins to run: glibc
      // ends the process where rseq fails.
      {"rseq", {}, "jemalloc"},
      {"set_robust_list", {}, "jemalloc"},
      // A failed library check prints its message and aborts: SIGABRT, to
      // this process only, and again with the default action where the
      // parent left it ignored.
      {"writev", {argument_is(0, errors, "2")}, "abort"},
      {"rt_sigprocmask", {}, "jemalloc abort"},
      {"rt_sigaction", {argument_is(0, c.sigabrt, "SIGABRT")}, "abort"},
      {"getpid", {}, "abort"},
      {"gettid", {}, "abort"},
      {"tgkill",
       {argument_is(0, pid_placeholder, "self"), argument_is(2, c.sigabrt, "SIGABRT")},
       "abort"},
      // What a C library that no run here uses calls instead.
      {"ioctl",
       {argument_is(0, output, "1"), low_half_is(1, c.tiocgwinsz, "TIOCGWINSZ")},
       "",
       "musl's isatty asks with TIOCGWINSZ (src/unistd/isatty.c); musl is unproven"},
      {"ioctl",
       {argument_is(0, errors, "2"), low_half_is(1, c.tiocgwinsz, "TIOCGWINSZ")},
       "",
       "musl's isatty, as for the output"},
      {"tkill",
       {argument_is(0, pid_placeholder, "self"), argument_is(1, c.sigabrt, "SIGABRT")},
       "",
       "musl's raise signals the thread alone (src/signal/raise.c), which is the process "
       "here; musl is unproven"},
      {"futex_time64",
       {low_half_is(1, c.futex_wait_bitset, "FUTEX_WAIT_BITSET",
                    c.futex_private_flag | c.futex_clock_realtime)},
       "",
       "glibc waits with a deadline in 64-bit time on a 32-bit system "
       "(nptl/futex-internal.c, __futex_abstimed_wait_common64), as jemalloc's thread does "
       "once it has memory to hand back, which no run here lasts long enough to have"},
  };
  // The old mmap, which is mmap's number where the table says so (32-bit
  // x86, s390x), takes one pointer to its six arguments, which a filter
  // cannot read: a condition on its registers would hold whatever the call
  // asked for. C libraries map with mmap2 on 32-bit x86; s390x has no
  // mmap2, and its allocators fall back to brk. Every other rule reads
  // arguments that the call takes in registers on every architecture the
  // program ships for.
  if (!old_mmap) {
    listed.push_back({"mmap",
                      {argument_lacks(2, c.prot_exec, "PROT_EXEC"),
                       argument_has(3, c.map_anonymous, "MAP_ANONYMOUS")},
                      "abort"});
  }
  // From glibc 2.42 on, isatty asks with TCGETS2, which powerpc lacks: its
  // TCGETS carries the speeds.
  if (c.tcgets2 != 0) {
    listed.push_back(
        {"ioctl", {argument_is(0, output, "1"), low_half_is(1, c.tcgets2, "TCGETS2")}, "terminal"});
    listed.push_back(
        {"ioctl", {argument_is(0, errors, "2"), low_half_is(1, c.tcgets2, "TCGETS2")}, ended});
  }
  return listed;
}

struct Compiled {
  std::vector<Instruction> filter;
  std::string readable;
  // Each rule that the filter holds, as the record of calls names it, with
  // the call's number and the comparisons the kernel makes.
  struct Listed {
    std::string label;
    int number;
    std::vector<Comparison> compared;
    std::string runs;
    std::string unproven;
  };
  std::vector<Listed> rules;
};

// What libseccomp writes to a descriptor, read back.
template <typename Export>
bool exported(Export write_to, std::string& bytes) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file{std::tmpfile(), &std::fclose};
  if (!file || write_to(fileno(file.get())) != 0) {
    return false;
  }
  std::rewind(file.get());
  bytes.clear();
  for (int byte = 0; (byte = std::fgetc(file.get())) != EOF;) {
    bytes.push_back(static_cast<char>(byte));
  }
  return true;
}

// The instructions in the target's byte order, which libseccomp writes:
// told by the first, which loads the architecture (offset 4).
std::vector<Instruction> instructions(const std::string& bytes) {
  const auto byte = [&](std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(bytes[at])};
  };
  const bool big_endian = bytes.size() >= 8 && byte(0) == 0 && byte(1) == 0x20;
  const auto field = [&](std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
      value |= byte(at + i) << (8 * (big_endian ? size - 1 - i : i));
    }
    return value;
  };
  std::vector<Instruction> filter;
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    filter.push_back({static_cast<std::uint16_t>(field(at, 2)),
                      static_cast<std::uint8_t>(field(at + 2, 1)),
                      static_cast<std::uint8_t>(field(at + 3, 1)), field(at + 4, 4)});
  }
  return filter;
}

bool compile(std::uint32_t architecture, bool old_mmap, Compiled& compiled, std::string& why) {
  const std::unique_ptr<void, decltype(&seccomp_release)> filter{
      seccomp_init(SCMP_ACT_ERRNO(EPERM)), &seccomp_release};
  // Another architecture's call ends the whole process, not the thread
  // alone, whatever threads it has. The rules are laid out as a binary tree
  // of call numbers, which the kernel walks faster than a list at every
  // call, and at every start as it takes the filter.
  if (!filter ||
      seccomp_attr_set(filter.get(), SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) != 0 ||
      seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_OPTIMIZE, 2) != 0) {
    why = "libseccomp made no filter";
    return false;
  }
  // The build machine's own goes first: a filter holds architectures of one
  // byte order alone.
  if (architecture != seccomp_arch_native() &&
      (seccomp_arch_remove(filter.get(), SCMP_ARCH_NATIVE) != 0 ||
       seccomp_arch_add(filter.get(), architecture) != 0)) {
    why = "libseccomp cannot build for this architecture";
    return false;
  }
  for (const Rule& rule : rules(constants_for(architecture), old_mmap)) {
    // libseccomp takes the build machine's number and translates it by name
    // for the filter's architecture, which may lack the call: then it would
    // leave the rule out of the filter but print a junk one in the text.
    if (seccomp_syscall_resolve_name_arch(architecture, rule.call) < 0) {
      continue;
    }
    std::vector<scmp_arg_cmp> conditions;
    Compiled::Listed listed{label(rule),
                            seccomp_syscall_resolve_name_arch(architecture, rule.call),
                            {},
                            rule.runs,
                            rule.unproven};
    for (const Condition& condition : rule.conditions) {
      conditions.push_back(condition.compare);
      // An argument is a register's width: 32 bits where the architecture's
      // token lacks the 64-bit flag.
      const std::uint64_t all = (architecture & 0x80000000U) != 0 ? ~std::uint64_t{0} : 0xffffffffU;
      const bool masked = condition.compare.op == SCMP_CMP_MASKED_EQ;
      listed.compared.push_back({static_cast<std::uint8_t>(condition.compare.arg),
                                 masked ? condition.compare.datum_a : all,
                                 masked ? condition.compare.datum_b : condition.compare.datum_a});
    }
    if (seccomp_rule_add_array(filter.get(), SCMP_ACT_ALLOW,
                               seccomp_syscall_resolve_name(rule.call),
                               static_cast<unsigned>(conditions.size()), conditions.data()) != 0) {
      why = std::string{"libseccomp refused the rule for "} + rule.call;
      return false;
    }
    compiled.rules.push_back(std::move(listed));
  }
  std::string bytes;
  if (!exported([&](int fd) { return seccomp_export_bpf(filter.get(), fd); }, bytes) ||
      !exported([&](int fd) { return seccomp_export_pfc(filter.get(), fd); }, compiled.readable)) {
    why = "libseccomp exported nothing";
    return false;
  }
  compiled.filter = instructions(bytes);
  return true;
}

std::string hex(std::uint32_t value, int digits) {
  std::ostringstream out;
  out << "0x" << std::hex << std::setfill('0') << std::setw(digits) << value;
  return out.str();
}

std::string hex64(std::uint64_t value) {
  std::ostringstream out;
  out << "0x" << std::hex << value;
  return out.str();
}

std::string array_file(std::string_view debian, std::string_view name, const Compiled& compiled) {
  std::ostringstream out;
  out << "// The seccomp filter for " << debian << " (libseccomp's " << name
      << "), as the kernel runs it,\n// and " << debian
      << ".pfc reads it. Written by generate.cpp (the seccomp-policy target);\n"
         "// do not edit.\n";
  const Constants c = constants_for(seccomp_arch_resolve_name(std::string{name}.c_str()));
  out << "inline constexpr inventory::seccomp::Constants constants{\n";
  const std::pair<const char*, std::uint32_t> named[] = {
      {"tcgets", c.tcgets},
      {"tcgets2", c.tcgets2},
      {"tiocgwinsz", c.tiocgwinsz},
      {"tcflsh", c.tcflsh},
      {"tciflush", c.tciflush},
      {"f_getfd", c.f_getfd},
      {"prot_exec", c.prot_exec},
      {"map_anonymous", c.map_anonymous},
      {"sigabrt", c.sigabrt},
      {"futex_wait", c.futex_wait},
      {"futex_wake", c.futex_wake},
      {"futex_wait_bitset", c.futex_wait_bitset},
      {"futex_wake_bitset", c.futex_wake_bitset},
      {"futex_private_flag", c.futex_private_flag},
      {"futex_clock_realtime", c.futex_clock_realtime},
  };
  for (const auto& [field, value] : named) {
    out << "    ." << field << " = " << hex(value, 1) << ",\n";
  }
  out << "};\ninline constexpr inventory::seccomp::Instruction filter[] = {\n";
  std::vector<std::size_t> slots;
  for (std::size_t at = 0; at < compiled.filter.size(); ++at) {
    const Instruction& instruction = compiled.filter[at];
    out << "    {" << hex(instruction.code, 4) << ", " << unsigned{instruction.jump_true} << ", "
        << unsigned{instruction.jump_false} << ", " << hex(instruction.value, 8) << "},\n";
    if (instruction.value == pid_placeholder) {
      slots.push_back(at);
    }
  }
  out << "};\n// The instructions that compare with the process's own id.\n"
         "inline constexpr unsigned pid_slots[] = {";
  for (std::size_t i = 0; i < slots.size(); ++i) {
    out << (i == 0 ? "" : ", ") << slots[i];
  }
  out << "};\n// The rules, as the record of calls names them (call_recorder).\n"
         "inline constexpr inventory::seccomp::Rule rules[] = {\n";
  for (const Compiled::Listed& rule : compiled.rules) {
    out << "    {\"" << rule.label << "\", " << rule.number << ", " << rule.compared.size()
        << ", {";
    for (std::size_t i = 0; i < rule.compared.size(); ++i) {
      const Comparison& comparison = rule.compared[i];
      out << (i == 0 ? "{" : ", {") << unsigned{comparison.argument} << ", "
          << hex64(comparison.mask) << ", " << hex64(comparison.value) << "}";
    }
    out << "}},\n";
  }
  out << "};\n";
  return out.str();
}

std::string readable_file(std::string_view debian, std::string_view name,
                          const Compiled& compiled) {
  std::ostringstream out;
  out << "# The seccomp filter for " << debian << " (libseccomp's " << name
      << "), as libseccomp reads\n# " << debian
      << ".inc, which the kernel runs. Written by generate.cpp; do not edit.\n# "
      << hex(pid_placeholder, 8) << " (" << pid_placeholder
      << ") stands for the process's own id, which the\n"
         "# program writes in before it loads the filter.\n";
  if (name == "x86_64") {
    out << "# Not shown below: a call numbered 0x40000000 or above (x32's) ends\n"
           "# the process.\n";
  }
  out << compiled.readable;
  return out.str();
}

// The words of TEXT, once each.
std::set<std::string> words(const std::string& text) {
  std::istringstream in{text};
  return {std::istream_iterator<std::string>{in}, std::istream_iterator<std::string>{}};
}

// Whether each rule names the runs that the record shows needed it, all of
// them, and only a rule that none needed gives a reason instead; and the
// record names no rule that the table lacks. Says what is amiss.
bool reasoned(const std::map<std::string, Compiled::Listed>& listed, const std::string& record) {
  std::ifstream in{record};
  if (!in) {
    std::cout << "FAIL " << record << " cannot be read\n";
    return false;
  }
  std::map<std::string, std::set<std::string>> needed;
  bool sound = true;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields{line};
    std::string arch;
    std::string library;
    std::string rule;
    if (line.empty() || line.front() == '#' || !(fields >> arch >> library >> rule) ||
        !rule.ends_with(':')) {
      continue;
    }
    rule.pop_back();
    needed[rule].insert(std::istream_iterator<std::string>{fields},
                        std::istream_iterator<std::string>{});
  }
  for (const auto& entry : needed) {
    if (!listed.contains(entry.first)) {
      std::cout << "FAIL " << record << " records " << entry.first << ", which no rule allows\n";
      sound = false;
    }
  }
  for (const auto& [rule, why] : listed) {
    const auto found = needed.find(rule);
    const std::set<std::string> shown =
        found == needed.end() ? std::set<std::string>{} : found->second;
    if (why.unproven.empty() ? shown.empty() || words(why.runs) != shown : !shown.empty()) {
      std::cout << "FAIL " << rule << " names the runs \"" << why.runs << "\" and "
                << (why.unproven.empty() ? "no reason" : "a reason") << ", where the record shows";
      for (const std::string& run : shown) {
        std::cout << " " << run;
      }
      std::cout << (shown.empty() ? " no run\n" : "\n");
      sound = false;
    }
  }
  return sound;
}

bool same_as_file(const std::string& path, const std::string& text) {
  std::ifstream in{path, std::ios::binary};
  return in && std::string(std::istreambuf_iterator<char>(in), {}) == text;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const bool checking = !arguments.empty() && arguments.front() == "--check";
  if (checking) {
    arguments.erase(arguments.begin());
  }
  if (arguments.size() < 2) {
    std::cerr << "usage: generate [--check] FOLDER DEBIAN=LIBSECCOMP=OLD_MMAP...\n";
    return 2;
  }
  const std::string folder{arguments.front()};
  int current = 0;
  int files = 0;
  std::map<std::string, Compiled::Listed> listed;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view row = arguments[i];
    const std::string debian{row.substr(0, row.find('='))};
    const std::string_view rest = row.substr(std::min(row.size(), debian.size() + 1));
    const std::string name{rest.substr(0, rest.find('='))};
    const std::string_view old_mmap = rest.substr(std::min(rest.size(), name.size() + 1));
    const std::uint32_t architecture = seccomp_arch_resolve_name(name.c_str());
    Compiled compiled;
    std::string why = "libseccomp knows no architecture of that name";
    if (old_mmap != "yes" && old_mmap != "no") {
      why = "its OLD_MMAP is neither yes nor no";
    } else if (architecture != 0 && compile(architecture, old_mmap == "yes", compiled, why)) {
      why.clear();
    }
    if (!why.empty()) {
      std::cerr << "FAIL " << debian << " (" << name << "): " << why << "\n";
      return 1;
    }
    for (const Compiled::Listed& rule : compiled.rules) {
      listed.emplace(rule.label, rule);
    }
    std::string base = folder;
    base += '/';
    base += debian;
    const std::pair<std::string, std::string> written[] = {
        {base + ".inc", array_file(debian, name, compiled)},
        {base + ".pfc", readable_file(debian, name, compiled)}};
    for (const auto& [path, text] : written) {
      ++files;
      if (checking) {
        if (same_as_file(path, text)) {
          ++current;
        } else {
          std::cout << "FAIL " << path
                    << " is not what the rules give: run the seccomp-policy target\n";
        }
      } else if (!(std::ofstream{path, std::ios::binary} << text)) {
        std::cerr << "FAIL " << path << " could not be written\n";
        return 1;
      } else {
        ++current;
      }
    }
  }
  const bool sound = reasoned(listed, folder + "/calls.txt");
  std::cout << "seccomp policy: " << current << " of " << files << " files current, "
            << (sound ? "every" : "not every") << " rule shown needed or kept for a reason\n";
  return current == files && sound ? 0 : 1;
}
