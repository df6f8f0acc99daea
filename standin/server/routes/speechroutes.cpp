// Text-to-speech for the speaker's online fallback: "/tts?tl=LANG&q=TEXT"
// answers a WAV file spoken by the speech program (espeak-ng), 503 when the
// program is not installed. The program runs without a shell, the text as
// one argument, and is killed after a time limit.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <httplib.h>

#include "standinroutes.h"
#include "standinserver.h"

extern char** environ;

namespace {

constexpr int TimeLimitMs = 10000;
constexpr size_t MaxTextBytes = 600;

enum class SpeechResult { Spoken, Missing, Failed };

// Runs program with args and collects its standard output.
SpeechResult run(const std::vector<std::string>& args, std::string& output)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return SpeechResult::Failed;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return spawned == ENOENT ? SpeechResult::Missing : SpeechResult::Failed;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeLimitMs);
    bool timedOut = false;
    char buffer[16384];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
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
    waitpid(pid, &status, 0);
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.empty())
        return SpeechResult::Failed;
    return SpeechResult::Spoken;
}

} // namespace

void addSpeechRoutes(StandinServer& server)
{
    server.http().Get("/tts", [&server](const httplib::Request& request, httplib::Response& response) {
        static const std::regex language("[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})?");
        std::string voice = request.get_param_value("tl");
        if (!std::regex_match(voice, language))
            voice = "en";
        std::string text = request.get_param_value("q");
        if (text.empty() || text.size() > MaxTextBytes) {
            response.status = 400;
            response.set_content("no text to speak", "text/plain");
            return;
        }
        // A text that begins like an option is still only text.
        if (text.front() == '-')
            text.insert(text.begin(), ' ');
        std::string wav;
        switch (run({server.options().speechProgram, "-v", voice, "--stdout", text}, wav)) {
        case SpeechResult::Spoken:
            server.send(request, response, std::move(wav), "audio/wav");
            return;
        case SpeechResult::Missing:
            response.status = 503;
            response.set_content("no speech program is installed", "text/plain");
            return;
        case SpeechResult::Failed:
            response.status = 500;
            response.set_content("the text could not be spoken", "text/plain");
            return;
        }
    });
}
