// The id of a process that has ended, for names that a killed process leaves behind.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

// A child that exits at once, waited for: its id names no running process (the kernel
// hands an id out again only after going round all the others).
inline pid_t FinishedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// The name a write of Target by process Writer gives its temporary file while it runs.
inline std::string TemporaryName(const std::string& Target, pid_t Writer, const std::string& Random = "Ab12Cd") {
    return "." + Target + ".kadrograf-" + std::to_string(Writer) + "-" + Random;
}
