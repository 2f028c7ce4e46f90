// The `report` command and the hidden `report-run` that runs one of its games in a process of
// its own, on the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

namespace app {

class ReportCommand {
public:
    explicit ReportCommand(CLI::App& cli);
    ~ReportCommand();
    // Whether the command line chose one of the two commands.
    bool Chosen() const;
    int Run(std::ostream& out, std::ostream& err);

private:
    struct Values;
    std::unique_ptr<Values> v_;
};

}  // namespace app
