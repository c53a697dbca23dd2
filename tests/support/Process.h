#pragma once
// Runs a program as a child process for end-to-end tests, capturing its output. The child
// sees no DISPLAY or WAYLAND_DISPLAY, so programs run headless.
//
//   Process p({binary, "run", "--frames", "10"});
//   p.Signal(SIGTERM);                     // optional
//   int code = p.Wait();                   // exit code (128 + signal when killed)
//   EXPECT_NE(p.Output().find("Stopped"), std::string::npos);
#include <string>
#include <vector>

namespace vireo::test {

class Process {
public:
    explicit Process(const std::vector<std::string>& argv);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void Signal(int signal);
    // Waits for the exit (at most timeoutSeconds, then kills it) and returns the exit code.
    int Wait(double timeoutSeconds = 60.0);
    // Standard output and standard error, interleaved, read so far (all of it after Wait).
    const std::string& Output();
    // Reads output until `text` appears or the timeout passes; true when it appeared.
    bool WaitForOutput(const std::string& text, double timeoutSeconds = 10.0);

private:
    void Drain(int timeoutMs);
    int pid_ = -1;
    int fd_ = -1;
    int status_ = -1;
    bool exited_ = false;
    std::string output_;
};

}  // namespace vireo::test
