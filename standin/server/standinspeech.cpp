/*
 * Runs the configured speech program as a child process and answers a request with what it writes
 * to standard output. answer() calls speak(), which builds the argument list for run(), and the
 * Result that comes back picks the reply. Only spoken audio goes through the server's send(),
 * where a fault in force can alter it; the error replies are set directly.
 */
#include "standinspeech.h"

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "standinserver.h"

extern char** environ;

namespace {

constexpr int TimeLimitMs = 10000;

// Runs program with args and collects its standard output.
standinspeech::Result run(const std::vector<std::string>& args, std::string& output)
{
    using standinspeech::Result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return Result::Failed;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // The pointers borrow from args, which outlives the spawn; the null ends the list.
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end, or read() would never report the end of the
    // output once the child exits.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return spawned == ENOENT ? Result::Missing : Result::Failed;
    }
    // One deadline covers the whole output, not each read: if 4 seconds pass before the first
    // bytes, 6 remain for the rest.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeLimitMs);
    bool timedOut = false;
    char buffer[16384];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, which decides whether
        // to give up.
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    // Reaps the child, after a kill too, so that no zombie stays behind.
    waitpid(pid, &status, 0);
    // A clean exit without any output counts as a failure. On failure, output may still hold the
    // part read so far.
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty())
        return Result::Failed;
    return Result::Spoken;
}

} // namespace

namespace standinspeech {

Result speak(const std::string& program, const std::string& voice, std::string text, std::string& wav)
{
    // A text that begins like an option is still only text.
    if (!text.empty() && text.front() == '-')
        text.insert(text.begin(), ' ');
    // The text travels as a single argument with no shell between, so spaces and quotes in it need
    // no escaping.
    return run({program, "-v", voice, "--stdout", text}, wav);
}

void answer(StandinServer& server, const httplib::Request& request, httplib::Response& response,
            const std::string& voice, const std::string& text)
{
    std::string wav;
    switch (speak(server.options().speechProgram, voice, text, wav)) {
    case Result::Spoken:
        server.send(request, response, std::move(wav), "audio/wav");
        break;
    case Result::Missing:
        response.status = 503;
        response.set_content("no speech program is installed", "text/plain");
        break;
    case Result::Failed:
        response.status = 500;
        response.set_content("the text could not be spoken", "text/plain");
        break;
    }
}

} // namespace standinspeech
