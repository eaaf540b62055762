// The figures of the measurement table. Each measures our side and its bare
// baseline in the same run, interleaved where the runs are whole processes,
// and returns its rows; a figure that cannot be measured says why in its row
// (or throws std::runtime_error with the reason), which fails the table.
#pragma once

#include "bench/table/table.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct Context {
    std::filesystem::path binDir;         // the programs, ours and the baselines
    std::filesystem::path buildDir;       // the build folder that holds binDir
    std::filesystem::path work;           // a scratch folder of this run
    int runs = 21;                        // per side of a whole-process figure
    double simBudgetSeconds = 20;         // per simulator run
    bool checkOnly = false;               // a short run: each figure does less work
    std::vector<std::string> environment; // of every child: offscreen Qt, scratch XDG folders

    std::string program(const char *name) const { return (binDir / name).string(); }
};

struct Figure {
    std::vector<Row> rows;
    std::vector<std::string> notes; // printed under the table: what was seen on the way
};

Figure loadFigure(const Context &context);
Figure linkFigure(const Context &context);
Figure panelFigure(const Context &context);
Figure simulatorFigure(const Context &context);
Figure inProcessFigure(const Context &context);
Figure pythonFigure(const Context &context);
Figure threadsFigure(const Context &context);
Figure tangoFigure(const Context &context);

} // namespace bench
