#pragma once

#include <string>
#include <utility>
#include <vector>

// What a finished child process left behind.
struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `arguments`, `input` on its standard input and the
// environment of this process changed by `environment` (NAME, value pairs),
// and waits for it. Throws std::runtime_error when it cannot be started or
// does not end normally.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& input = {},
                       const std::vector<std::pair<std::string, std::string>>& environment = {});
