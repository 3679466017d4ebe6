// Where a frame's processor time goes, for the frame benchmark: every thread's CPU clock read by its id
// (the main thread, the software rasteriser's threads, the sound thread, the rest), and the main thread
// sampled every few milliseconds of its own CPU time, each sample put down to the code it was in (our
// program, SDL, the graphics driver with the code it generates, the C and C++ run-time libraries).
//
//   Threads           the process's threads by group, read with Threads::Read
//   Sampler           the main thread's samples while one is armed (one at a time)
//   Split             the samples counted by group
#pragma once

#include "render/Renderer.h"

#include <dirent.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace bench_app {

enum Group : size_t { kMain, kRaster, kSound, kOtherThreads, kThreadGroups };

inline int64_t ClockUs(clockid_t clock) {
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return 0;
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The CPU clock of another thread of this process: the kernel's encoding of a thread's scheduler clock.
inline clockid_t ThreadClock(pid_t tid) {
    return static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6u);
}

struct Threads {
    struct One {
        pid_t tid = 0;
        Group group = kOtherThreads;
        clockid_t clock = 0;
    };
    std::vector<One> list;

    // The threads living now; the calling one is the main thread.
    static Threads Now() {
        Threads t;
        const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
        DIR* dir = opendir("/proc/self/task");
        if (!dir) return t;
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            One one;
            one.tid = static_cast<pid_t>(std::stol(entry->d_name));
            one.clock = ThreadClock(one.tid);
            std::string name;
            std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm") >> name;
            if (one.tid == self) one.group = kMain;
            else if (name.rfind("llvmpipe", 0) == 0 || name.rfind("lp_", 0) == 0) one.group = kRaster;
            else if (name.rfind("SDLAudio", 0) == 0) one.group = kSound;
            t.list.push_back(one);
        }
        closedir(dir);
        return t;
    }

    // Microseconds of CPU by group so far (a thread gone since counts nothing).
    std::array<int64_t, kThreadGroups> Read() const {
        std::array<int64_t, kThreadGroups> us{};
        for (const One& one : list) us[one.group] += ClockUs(one.clock);
        return us;
    }

    size_t Count(Group g) const {
        size_t n = 0;
        for (const One& one : list) n += one.group == g;
        return n;
    }
};

enum Code : size_t { kOurs, kSdl, kDriver, kRuntime, kCodes };

// The parts of the frame a sample may fall in (Rendering::FramePart).
inline constexpr size_t kParts = 3;

struct Split {
    std::array<size_t, kCodes> samples{};
    std::array<size_t, kParts> ours_in{};  // our code's samples (with the run-time calls it made) by part
    std::array<size_t, kCodes> runtime_for{};  // run-time samples by the code that called them (leaf calls)
    size_t total = 0;
    double Share(Code c) const { return Percent(samples[c]); }
    double RuntimeFor(Code c) const { return Percent(runtime_for[c]); }
    double OursIn(size_t part) const { return part < kParts ? Percent(ours_in[part]) : 0.0; }
    double Percent(size_t n) const { return total ? 100.0 * static_cast<double>(n) / static_cast<double>(total) : 0.0; }
};

class Sampler;
inline std::atomic<Sampler*> g_sampler{nullptr};

class Sampler {
public:
    // Every period of the calling thread's CPU time (the kernel's tick at the finest), one sample.
    explicit Sampler(long period_us = 1000) : pcs_(1 << 18), callers_(1 << 18), parts_(1 << 18) {
        struct sigaction action{};
        action.sa_sigaction = &Sampler::OnSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGPROF, &action, &before_) != 0) return;
        g_sampler.store(this);
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGPROF;
        event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
        if (timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &timer_) != 0) return;
        armed_ = true;
        itimerspec every{};
        every.it_interval.tv_nsec = period_us * 1000;
        every.it_value = every.it_interval;
        timer_settime(timer_, 0, &every, nullptr);
    }
    ~Sampler() {
        if (armed_) timer_delete(timer_);
        g_sampler.store(nullptr);
        sigaction(SIGPROF, &before_, nullptr);
    }
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    // The samples so far, by the loaded object each was in; code in no object is the driver's generated code.
    Split Count() const {
        std::vector<Range> ranges = Ranges();
        Split split;
        const size_t n = std::min(used_.load(), pcs_.size());
        for (size_t i = 0; i < n; ++i) {
            const Range* at = Find(ranges, pcs_[i]);
            Code code = at ? at->code : kDriver;
            bool ours = code == kOurs;
            if (code == kRuntime) {
                const Range* caller = Find(ranges, callers_[i]);
                if (caller && caller->code != kRuntime) ++split.runtime_for[caller->code];
                ours = caller && caller->code == kOurs;
            }
            if (ours && parts_[i] < kParts) ++split.ours_in[parts_[i]];
            ++split.samples[code];
            ++split.total;
        }
        return split;
    }

    // Every sample as "object offset caller-object caller-offset part" lines, for addr2line.
    void Write(const std::string& path) const {
        std::vector<Range> ranges = Ranges();
        FILE* out = std::fopen(path.c_str(), "w");
        if (!out) return;
        const size_t n = std::min(used_.load(), pcs_.size());
        for (size_t i = 0; i < n; ++i) {
            const Range* at = Find(ranges, pcs_[i]);
            const Range* caller = Find(ranges, callers_[i]);
            std::fprintf(out, "%s %lx %s %lx %d\n", at ? at->name.c_str() : "?", at ? pcs_[i] - at->bias : pcs_[i],
                         caller ? caller->name.c_str() : "?", caller ? callers_[i] - caller->bias : 0ul, int(parts_[i]));
        }
        std::fclose(out);
    }

private:
    struct Range {
        uintptr_t from, to, bias;
        Code code;
        std::string name;
    };

    static const Range* Find(const std::vector<Range>& ranges, uintptr_t pc) {
        for (const Range& r : ranges)
            if (pc >= r.from && pc < r.to) return &r;
        return nullptr;
    }

    static std::vector<Range> Ranges() {
        std::vector<Range> ranges;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* out) {
                const std::string name = info->dlpi_name ? info->dlpi_name : "";
                Code code = kDriver;
                if (name.empty()) code = kOurs;  // the program itself: our code is linked into it
                else if (name.find("libSDL2") != std::string::npos) code = kSdl;
                else if (name.find("libc.so") != std::string::npos || name.find("libm.so") != std::string::npos ||
                         name.find("libstdc++") != std::string::npos || name.find("libgcc_s") != std::string::npos ||
                         name.find("ld-linux") != std::string::npos || name.find("vdso") != std::string::npos)
                    code = kRuntime;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& p = info->dlpi_phdr[i];
                    if (p.p_type != PT_LOAD || !(p.p_flags & PF_X)) continue;
                    const uintptr_t from = info->dlpi_addr + p.p_vaddr;
                    static_cast<std::vector<Range>*>(out)->push_back(
                        {from, from + p.p_memsz, info->dlpi_addr, code, name.empty() ? "self" : name});
                }
                return 0;
            },
            &ranges);
        return ranges;
    }

    // It reads the word at the interrupted code's stack pointer, which may lie in a frame's guard zone
    // under the address sanitizer: a read of mapped stack, not a fault.
    __attribute__((no_sanitize("address"))) static void OnSignal(int, siginfo_t*, void* context) {
        Sampler* s = g_sampler.load();
        if (!s) return;
        const size_t at = s->used_.fetch_add(1);
        if (at >= s->pcs_.size()) return;
        s->parts_[at] = static_cast<uint8_t>(Rendering::g_frame_part);
#if defined(__x86_64__)
        const auto& registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
        s->pcs_[at] = static_cast<uintptr_t>(registers[REG_RIP]);
        // In a leaf function (memcpy, memset) the word at the stack pointer is the caller's address.
        s->callers_[at] = *reinterpret_cast<const uintptr_t*>(registers[REG_RSP]);
#elif defined(__aarch64__)
        s->pcs_[at] = static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
        s->callers_[at] = static_cast<uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.regs[30]);
#else
        (void)context;
#endif
    }

    std::vector<uintptr_t> pcs_, callers_;
    std::vector<uint8_t> parts_;
    std::atomic<size_t> used_{0};
    struct sigaction before_{};
    timer_t timer_{};
    bool armed_ = false;
};

} // namespace bench_app
