// host/qelhost_launcher.cpp
// What an operator starts as qelhost: it holds SIGHUP back (blocked) in its first instructions,
// then runs the host program "qelhost.bin" from its own folder in the same process, with the
// same arguments and environment. The host program's dynamic loader maps and relocates its
// libraries for the first milliseconds of the process, before any code of the host runs; a log
// rotation's SIGHUP then would end the process. The blocked mask and a SIGHUP that came survive
// the exec, and the host takes them on its signal thread. This program is linked statically, so
// that no loader runs before its entry point, and uses only the C library.
//
// The host program is found through this program's own file (/proc/self/exe), each folder from
// "/" down opened without following a link and checked as the host checks its folders: it
// belongs to root or to the user this runs as and neither group nor others may write in it (a
// sticky folder that everyone may write counts only as the parent of an entry of root or of
// this user). The host program must be a regular file of the same kind, run by its name in the
// folder held open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The entry point: one system call blocks SIGHUP, then the C library's own start runs as
// usual, its registers and stack untouched.
#if defined(__x86_64__)
__asm__(".text\n"
        ".globl qel_launcher_entry\n"
        ".type qel_launcher_entry, @function\n"
        "qel_launcher_entry:\n"
        "  mov %rdx, %r12\n"
        "  mov $14, %eax\n" // rt_sigprocmask
        "  xor %edi, %edi\n" // SIG_BLOCK
        "  lea qel_launcher_held(%rip), %rsi\n"
        "  xor %edx, %edx\n"
        "  mov $8, %r10d\n"
        "  syscall\n"
        "  mov %r12, %rdx\n"
        "  jmp _start\n"
        ".size qel_launcher_entry, . - qel_launcher_entry\n"
        ".section .rodata\n"
        ".balign 8\n"
        "qel_launcher_held: .quad 1\n" // bit SIGHUP - 1
        ".text\n");
#elif defined(__aarch64__)
__asm__(".text\n"
        ".globl qel_launcher_entry\n"
        ".type qel_launcher_entry, %function\n"
        "qel_launcher_entry:\n"
        "  mov x9, x0\n"
        "  mov x8, #135\n" // rt_sigprocmask
        "  mov x0, #0\n" // SIG_BLOCK
        "  adr x1, qel_launcher_held\n"
        "  mov x2, #0\n"
        "  mov x3, #8\n"
        "  svc #0\n"
        "  mov x0, x9\n"
        "  b _start\n"
        ".size qel_launcher_entry, . - qel_launcher_entry\n"
        ".balign 8\n"
        "qel_launcher_held: .quad 1\n"
        ".text\n");
#else
#error "The launcher's entry point is written for x86-64 and AArch64."
#endif

namespace {

const char kProgram[] = "qelhost.bin";

// The host program's path, for the messages.
char gProgram[PATH_MAX + 16];

[[noreturn]] void refuse(const char* why) {
    std::fprintf(stderr, "qelhost: Cannot use the host program '%s'. %s\n", gProgram, why);
    std::exit(1);
}

[[noreturn]] void refuseSystem(int error) {
    char why[256];
    std::snprintf(why, sizeof why, "(%s)", std::strerror(error));
    refuse(why);
}

bool ownerFit(const struct stat& status) {
    return status.st_uid == 0 || status.st_uid == ::geteuid();
}

// A folder everyone may write in that keeps each entry to its owner (/tmp).
bool sharedSticky(const struct stat& status) {
    return S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0 &&
           (status.st_mode & S_IWOTH) != 0;
}

// Refuses what another user could change: the folder (named) or the program itself (null).
void refuseUnfit(const char* folder, const struct stat& status, bool ownerOnly) {
    const unsigned mode = static_cast<unsigned>(status.st_mode & 07777);
    char why[PATH_MAX + 256];
    const char* const isDir = folder != nullptr ? "in" : "to";
    char intro[PATH_MAX + 32] = "";
    if (folder != nullptr)
        std::snprintf(intro, sizeof intro, "Its folder '%s': ", folder);
    if (!ownerOnly && (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        std::snprintf(why, sizeof why,
                      "%sGroup or others may write %s it (mode %04o); only its owner may.", intro,
                      isDir, mode);
    else if (!ownerFit(status))
        std::snprintf(why, sizeof why,
                      "%sIt belongs to user %lu, neither to user %lu that the host runs as nor to "
                      "root (mode %04o).",
                      intro, static_cast<unsigned long>(status.st_uid),
                      static_cast<unsigned long>(::geteuid()), mode);
    else
        return;
    refuse(why);
}

} // namespace

int main(int, char** argv) {
    char folder[PATH_MAX + 1];
    const ssize_t size = ::readlink("/proc/self/exe", folder, PATH_MAX);
    if (size <= 0 || folder[0] != '/') {
        std::snprintf(gProgram, sizeof gProgram, "%s", kProgram);
        refuseSystem(size < 0 ? errno : ENOENT);
    }
    folder[size] = '\0';
    *std::strrchr(folder, '/') = '\0';
    std::snprintf(gProgram, sizeof gProgram, "%s/%s", folder, kProgram);

    // From "/" down to this program's folder, each folder opened and checked by what was
    // opened, then the program in the last one.
    int at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    if (at < 0 || ::fstat(at, &status) != 0)
        refuseSystem(errno);
    char walked[PATH_MAX + 16] = "/";
    const char* rest = folder;
    for (;;) {
        while (*rest == '/')
            ++rest;
        const size_t length = std::strcspn(rest, "/");
        const bool sticky = sharedSticky(status);
        if (!sticky)
            refuseUnfit(walked, status, false);
        char name[NAME_MAX + 1];
        if (length > NAME_MAX)
            refuseSystem(ENAMETOOLONG);
        if (length == 0)
            std::snprintf(name, sizeof name, "%s", kProgram);
        else
            std::snprintf(name, sizeof name, "%.*s", static_cast<int>(length), rest);
        const size_t used = std::strlen(walked);
        std::snprintf(walked + used, sizeof walked - used, "%s%s", used > 1 ? "/" : "", name);
        if (length == 0)
            break;
        const int next = ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            refuseSystem(errno);
        ::close(at);
        at = next;
        if (::fstat(at, &status) != 0)
            refuseSystem(errno);
        // In a folder everyone may write, only root's and this user's entries stay as they are.
        if (sticky)
            refuseUnfit(walked, status, true);
        rest += length;
    }
    if (::fstatat(at, kProgram, &status, AT_SYMLINK_NOFOLLOW) != 0)
        refuseSystem(errno);
    if (S_ISLNK(status.st_mode))
        refuse("It is a symbolic link, and the host follows no link in its folders.");
    if (!S_ISREG(status.st_mode)) {
        char why[64];
        std::snprintf(why, sizeof why, "It is not a regular file (mode %04o).",
                      static_cast<unsigned>(status.st_mode & 07777));
        refuse(why);
    }
    refuseUnfit(nullptr, status, false);
    // By its name in the folder held open, so that the process keeps the program's name. Only
    // root or this user may change what the name holds there.
    extern char** environ;
    ::execveat(at, kProgram, argv, environ, AT_SYMLINK_NOFOLLOW);
    refuseSystem(errno);
}
