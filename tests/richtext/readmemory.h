#pragma once

// The peak memory of one read, for the tests of the reader's memory ceiling and the fuzz target.
// Under AddressSanitizer the allocator's hooks count every byte asked for; elsewhere a child process
// reads under an address-space limit of the ceiling and reports the growth of its resident set.

#include "rtf.h"

#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define ZORLANT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORLANT_ASAN 1
#endif
#endif

#ifdef ZORLANT_ASAN
// The sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace readmemory {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:", "VmSize:").
inline long statusKb(const char* field) {
    std::ifstream s("/proc/self/status");
    std::string line;
    const std::string f(field);
    while (std::getline(s, line))
        if (line.compare(0, f.size(), f) == 0)
            return std::atol(line.c_str() + f.size());
    return 0;
}

struct Outcome {
    bool finished = false; // the read ended (accepted or refused) within the ceiling
    bool accepted = false;
    QString error;
    qint64 peakBytes = 0; // memory the read took beyond what the process held before it
};

#ifdef ZORLANT_ASAN
inline constexpr bool kSanitized = true;

namespace detail {
inline std::atomic<std::int64_t> live{0};
inline std::atomic<std::int64_t> peak{0};
inline void onMalloc(const volatile void*, size_t n) {
    const std::int64_t now = live.fetch_add(std::int64_t(n)) + std::int64_t(n);
    std::int64_t p = peak.load();
    while (now > p && !peak.compare_exchange_weak(p, now)) {
    }
}
inline void onFree(const volatile void* ptr) {
    if (ptr)
        live.fetch_sub(std::int64_t(__sanitizer_get_allocated_size(ptr)));
}
} // namespace detail

// Counts from here on; the first call installs the hooks.
inline std::int64_t start() {
    static const bool installed =
        (__sanitizer_install_malloc_and_free_hooks(detail::onMalloc, detail::onFree), true);
    (void)installed;
    detail::peak = detail::live.load();
    return detail::live.load();
}
inline qint64 peakSince(std::int64_t base) {
    return detail::peak.load() - base;
}

inline Outcome read(const QByteArray& bytes, qint64 /*ceiling*/) {
    Outcome o;
    const std::int64_t base = start();
    {
        QTextDocument doc;
        o.accepted = richtext::readRtf(bytes, doc, &o.error);
    }
    o.peakBytes = peakSince(base);
    o.finished = true;
    return o;
}
#else
inline constexpr bool kSanitized = false;

// Reads bytes in a child process whose address space may grow by at most ceiling bytes.
inline Outcome read(const QByteArray& bytes, qint64 ceiling) {
    struct Report {
        bool accepted;
        qint64 peakBytes;
        char error[200];
    };
    Outcome o;
    int fds[2];
    if (pipe(fds) != 0)
        return o;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        {
            // The first read maps what any read needs (code pages, format tables) before the limit.
            QTextDocument warm;
            richtext::readRtf("{\\rtf1\\ansi\\ansicpg1254 a\\'fd\\par}", warm);
        }
        const rlim_t limit = rlim_t(statusKb("VmSize:")) * 1024 + rlim_t(ceiling);
        const rlimit rl{limit, limit};
        setrlimit(RLIMIT_AS, &rl);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long rss0 = statusKb("VmRSS:");
        Report r{};
        QString error;
        {
            QTextDocument doc;
            r.accepted = richtext::readRtf(bytes, doc, &error);
        }
        r.peakBytes = qint64(statusKb("VmHWM:") - rss0) * 1024;
        qstrncpy(r.error, error.toUtf8().constData(), sizeof r.error);
        const bool written = write(fds[1], &r, sizeof r) == ssize_t(sizeof r);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    Report r{};
    const bool got = pid > 0 && ::read(fds[0], &r, sizeof r) == ssize_t(sizeof r);
    close(fds[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    o.finished = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    o.accepted = r.accepted;
    o.error = QString::fromUtf8(r.error);
    o.peakBytes = r.peakBytes;
    return o;
}
#endif

} // namespace readmemory
