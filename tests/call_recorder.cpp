// Starts the program and records which rules of its filter the calls it
// made once confined needed: the record of calls beside the policy is
// gathered with it (check-calls).
//   INVENTORY_CALLS=FILE [INVENTORY_PRELOAD=LIBRARY] call_recorder PROGRAM [ARGUMENT...]
//   call_recorder --c-library
// appends to FILE the label of each rule that a call matched, a line each;
// or names the C library that the record is kept for.
//
// The program runs beneath a filter of the recorder's, which hands each of
// its calls to the recorder (SECCOMP_RET_USER_NOTIF) and then lets it go
// on. A call that the program's own filter refuses never reaches the
// recorder, since the kernel takes an error before a notification, so what
// comes once the program has asked for its filter is what that filter
// allows; but for a call that another thread made while the filter was
// being loaded, which is left out where it matches no rule. The program is
// this process, with its streams, arguments and environment, but for
// LIBRARY, which goes first in its LD_PRELOAD: its parent sees it as it
// would without the recorder.
#include <fcntl.h>
#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/seccomp/policy.hpp"

namespace {

namespace compiled {
#include INVENTORY_SECCOMP_POLICY
}  // namespace compiled

// The descriptor that hands the recorder its listener; above any that a
// test gives the program.
constexpr int handover = 1000;

[[noreturn]] void fail(const char* what) {
  (void)std::fprintf(stderr, "call_recorder: %s: %s\n", what, std::strerror(errno));
  std::_Exit(125);
}

// Where an argument's low 32 bits are.
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr unsigned low_half = 4;
#else
constexpr unsigned low_half = 0;
#endif

// Every call of this process and what it executes goes to the recorder,
// but the one that hands it the listener. Returns the listener.
int listened_to() {
  sock_filter instructions[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_sendmsg, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0]) + low_half),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, handover, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(instructions)), instructions};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    fail("no_new_privs");
  }
  const long listener =
      syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
  if (listener < 0) {
    fail("a filter with a listener");
  }
  return static_cast<int>(listener);
}

bool matches(const inventory::seccomp::Rule& rule, const seccomp_data& data, pid_t program) {
  if (rule.number != data.nr) {
    return false;
  }
  for (unsigned i = 0; i < rule.count; ++i) {
    const inventory::seccomp::Comparison& comparison = rule.compared[i];
    const std::uint64_t wanted = comparison.value == inventory::seccomp::pid_placeholder
                                     ? static_cast<std::uint64_t>(program)
                                     : comparison.value;
    if ((data.args[comparison.argument] & comparison.mask) != wanted) {
      return false;
    }
  }
  return true;
}

// The recorder's work, in a process of its own beside the program: each
// rule's label is appended as it is first matched, before the call goes
// on, so the record is whole once the program has ended. It ends when the
// program's last task has.
[[noreturn]] void record(int listener, pid_t program, int out) {
  seccomp_notif_sizes sizes{};
  if (syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0) {
    fail("the notifications' sizes");
  }
  std::vector<unsigned char> notice(
      std::max<std::size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
  std::vector<unsigned char> answer(
      std::max<std::size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
  std::set<std::string> labels;
  const auto add = [&](const std::string& label) {
    if (labels.insert(label).second) {
      const std::string line = label + "\n";
      if (write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        fail("the record");
      }
    }
  };
  bool confined = false;
  for (;;) {
    pollfd waited{listener, POLLIN, 0};
    if (poll(&waited, 1, -1) < 0 && errno != EINTR) {
      fail("poll");
    }
    if ((waited.revents & POLLIN) == 0) {
      if ((waited.revents & (POLLHUP | POLLERR)) != 0) {
        std::_Exit(0);
      }
      continue;
    }
    std::fill(notice.begin(), notice.end(), 0);
    auto* request = reinterpret_cast<seccomp_notif*>(notice.data());
    if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, request) != 0) {
      continue;  // the caller was interrupted, or has ended
    }
    const seccomp_data& data = request->data;
    if (confined) {
      for (const inventory::seccomp::Rule& rule : compiled::rules) {
        if (matches(rule, data, program)) {
          add(rule.label);
        }
      }
    }
    confined = confined || (data.nr == SYS_seccomp && data.args[0] == SECCOMP_SET_MODE_FILTER) ||
               (data.nr == SYS_prctl && data.args[0] == PR_SET_SECCOMP);
    std::fill(answer.begin(), answer.end(), 0);
    auto* response = reinterpret_cast<seccomp_notif_resp*>(answer.data());
    response->id = request->id;
    response->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    (void)ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, response);
  }
}

// A message of one byte with room for one descriptor, which hands the
// listener from the program's process to the recorder's.
class Handover {
 public:
  Handover() {
    message_.msg_iov = &data_;
    message_.msg_iovlen = 1;
    message_.msg_control = space_;
    message_.msg_controllen = sizeof space_;
  }
  Handover(const Handover&) = delete;
  Handover& operator=(const Handover&) = delete;
  Handover(Handover&&) = delete;
  Handover& operator=(Handover&&) = delete;
  ~Handover() = default;

  // Takes the descriptor that the program's process sends.
  int received(int socket) {
    if (recvmsg(socket, &message_, 0) != 1 || CMSG_FIRSTHDR(&message_) == nullptr) {
      fail("the listener");
    }
    int descriptor = -1;
    std::memcpy(&descriptor, CMSG_DATA(CMSG_FIRSTHDR(&message_)), sizeof descriptor);
    return descriptor;
  }

  // Sends DESCRIPTOR with the one call that the recorder's filter lets by.
  void send(int socket, int descriptor) {
    cmsghdr* header = CMSG_FIRSTHDR(&message_);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof descriptor);
    if (syscall(SYS_sendmsg, socket, &message_, 0) != 1) {
      fail("the listener");
    }
  }

 private:
  char byte_ = 0;
  iovec data_{&byte_, 1};
  alignas(cmsghdr) char space_[CMSG_SPACE(sizeof(int))] = {};
  msghdr message_{};
};

}  // namespace

int main(int argc, char** argv) {
  // The C library that the record is kept for: the program's, which the
  // same toolchain built.
  if (argc == 2 && std::string_view{argv[1]} == "--c-library") {
#if defined(__GLIBC__)
    (void)std::printf("glibc-%s\n", gnu_get_libc_version());
    return 0;
#else
    (void)std::puts("unknown");
    return 1;
#endif
  }
  const char* path = std::getenv("INVENTORY_CALLS");
  if (argc < 2 || path == nullptr) {
    (void)std::fputs("usage: INVENTORY_CALLS=FILE call_recorder PROGRAM [ARGUMENT...]\n", stderr);
    return 125;
  }
  // Made where a closed standard stream would not take their place, so that
  // the program finds it closed.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0 ||
      dup3(ends[0], handover, O_CLOEXEC) < 0 || dup3(ends[1], handover + 1, O_CLOEXEC) < 0) {
    fail("a socket pair");
  }
  (void)close(ends[0]);
  (void)close(ends[1]);
  const int out = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (out < 0 || fcntl(out, F_DUPFD_CLOEXEC, handover + 2) != handover + 2) {
    fail(path);
  }
  (void)close(out);
  // The program keeps this process, so that its parent waits for it, reads
  // its /proc entries and signals it as it would without the recorder. The
  // recorder leaves the program's session and streams.
  const pid_t program = getpid();
  const pid_t recorder = fork();
  if (recorder < 0) {
    fail("fork");
  }
  if (recorder == 0) {
    (void)setsid();
    for (int stream = 0; stream < 3; ++stream) {
      (void)close(stream);
    }
    (void)close(handover);
    const int listener = Handover{}.received(handover + 1);
    (void)close(handover + 1);
    record(listener, program, handover + 2);
  }
  (void)close(handover + 1);
  (void)close(handover + 2);
  if (const char* preload = std::getenv("INVENTORY_PRELOAD")) {
    std::string preloading = preload;
    if (const char* already = std::getenv("LD_PRELOAD")) {
      preloading = preloading + ":" + already;
    }
    (void)setenv("LD_PRELOAD", preloading.c_str(), 1);
  }
  Handover{}.send(handover, listened_to());
  execv(argv[1], argv + 1);
  return 127;
}
