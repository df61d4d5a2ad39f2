// One example program run as a user runs it: a child process on a given display, its standard
// output and error collected in a file that the test reads while it runs. Every wait is bounded;
// the destructor stops the program if it still runs and removes the file.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#ifndef TOVU_EXAMPLES_DIR
#error "TOVU_EXAMPLES_DIR names the folder of the example programs"
#endif

class ExampleProcess {
public:
    ExampleProcess(const std::string& name, const std::vector<std::string>& args,
                   const std::string& display) {
        char dir[] = "/tmp/tovu-example-XXXXXX";
        if (mkdtemp(dir)) dir_ = dir;
        log_ = dir_ + "/output";
        // Everything the child needs is made before the fork: it only redirects and executes.
        const std::string path = std::string(TOVU_EXAMPLES_DIR) + "/" + name;
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string displayVariable = "DISPLAY=" + display;
        std::vector<char*> env{const_cast<char*>(displayVariable.c_str())};
        for (char** e = environ; *e; e++)
            if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
        env.push_back(nullptr);
        const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in, 0);
            dup2(out, 1);
            dup2(out, 2);
            for (int fd = 3; fd < 1024; fd++) close(fd);
            execve(argv[0], argv.data(), env.data());
            _exit(127);
        }
        close(out);
        close(in);
    }
    ExampleProcess(const ExampleProcess&) = delete;
    ExampleProcess& operator=(const ExampleProcess&) = delete;

    ~ExampleProcess() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGTERM);
            if (wait(5) < 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        if (!dir_.empty()) {
            unlink(log_.c_str());
            rmdir(dir_.c_str());
        }
    }

    // The exit status once the program has ended within the time (128 + signal when a signal
    // ended it), -1 while it still runs.
    int wait(int seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (status_ < 0 && pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status_;
    }

    std::string output() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Waits until the output holds the text (true) or the program ended or time ran out.
    bool waitFor(const std::string& text, int seconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (output().find(text) != std::string::npos) return true;
            if (wait(0) >= 0) return output().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string dir_;
    std::string log_;
};
