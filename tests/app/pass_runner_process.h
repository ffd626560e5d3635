#pragma once
// The real import pass in a process of its own (ferrund-pass-runner), for tests that kill it or
// run several at once.
#include "app_test_util.h"
#include "export_file.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#ifdef FERRUND_PASS_RUNNER

// Starts a pass over the export folder with the settings file; its log lines are appended to
// logPath and its temporary files go into tmpDir; inMemoryBytes, when given, is the largest member
// it expands in memory. -1 when it cannot start.
inline pid_t StartPassRunner(const std::string& connect, const std::string& exportDir, const std::string& settings,
                             const std::string& tmpDir, const std::string& logPath,
                             std::optional<uint64_t> inMemoryBytes = std::nullopt) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.push_back(*e);
    env.push_back("TMPDIR=" + tmpDir);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = FERRUND_PASS_RUNNER, connection = connect, dir = exportDir, settingsFile = settings,
                password = kExportPassword, inMemory = inMemoryBytes ? std::to_string(*inMemoryBytes) : "";
    std::vector<char*> argv = {program.data(), connection.data(), dir.data(), settingsFile.data(), password.data()};
    if (inMemoryBytes) argv.push_back(inMemory.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Exit status of a pass, or -1 when a signal ended it.
inline int WaitForPass(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif
