/*
 * Starts a program with fork and execv and collects what it prints through one pipe. The parent
 * holds the read end, and Drain is the one place that moves bytes from it into the output string;
 * waiting, searching and reading the output all go through it. Once the pipe ends, the descriptor
 * becomes -1, which the other methods take as "no more output".
 */
#include "tests/support/Process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace vireo::test {

Process::Process(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Both streams share one pipe, which keeps their output in the order it was written.
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // Programs under test run headless wherever the tests run; one that needs a display
        // is started through xvfb-run, which gives it its own.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // With the parent's write end open, read would never report the end of the output.
    close(pipeFds[1]);
    fd_ = pipeFds[0];
}

Process::~Process() {
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        // Collects the killed child, which would otherwise stay a zombie.
        waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
}

void Process::Signal(int signal) {
    // After Wait has collected the child, its pid may belong to another process.
    if (!exited_) kill(pid_, signal);
}

void Process::Drain(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    while (fd_ >= 0 && poll(&p, 1, timeoutMs) > 0) {
        char buf[4096];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) {
            close(fd_);
            fd_ = -1;
            break;
        }
        output_.append(buf, static_cast<std::size_t>(n));
        // Only the first poll waits; later rounds take what is already there.
        timeoutMs = 0;
    }
}

int Process::Wait(double timeoutSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!exited_) {
        // Reading while waiting keeps a child with much output from blocking on a full pipe.
        Drain(20);
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            exited_ = true;
        } else if (Clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            exited_ = true;
        }
    }
    while (fd_ >= 0) Drain(100);
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    // A child killed by SIGKILL (9) at the deadline gives 128 + 9 = 137.
    if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
    return -1;
}

const std::string& Process::Output() {
    Drain(0);
    return output_;
}

bool Process::WaitForOutput(const std::string& text, double timeoutSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (output_.find(text) == std::string::npos) {
        // The text is searched for again before this check, so a match in the last bytes before
        // the pipe closed still counts.
        if (Clock::now() > deadline || fd_ < 0) return false;
        Drain(20);
    }
    return true;
}

}  // namespace vireo::test
