// peak_memory PROGRAM [ARG...]: runs PROGRAM on this process's standard
// streams and, once it has ended, writes "STATUS PEAK" on descriptor 3: its
// exit status (-1 when a signal ended it) and its peak resident size in KiB.
// The system counts in a child's peak the copy of its parent it began as; a
// child of this small program begins small, where a child of the test itself
// (under valgrind, tens of megabytes) would not.
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2 || fcntl(3, F_SETFD, FD_CLOEXEC) != 0) return 2;
    const pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return 2;
    FILE* out = fdopen(3, "w");
    if (!out) return 2;
    std::fprintf(out, "%d %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss);
    return std::fclose(out) == 0 ? 0 : 2;
}
