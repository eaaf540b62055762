// orvendelctl as the CLI tests run it: a real process of the build, in an
// environment of the test's choosing, and the files it reads and writes.
#pragma once

#include "app/tables.h"
#include "tests/support/file_images.h"
#include "tests/support/run_program.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace cli_test {

using Outcome = testsupport::ProgramRun;

// The test's environment, with the journal's data folder set to `dataHome`
// when one is given.
inline QProcessEnvironment ctlEnvironment(const QString &dataHome = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!dataHome.isEmpty())
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return env;
}

inline Outcome runCtl(const QStringList &args, const QByteArray &input = {},
                      const QProcessEnvironment &env = ctlEnvironment()) {
    return testsupport::runProgram(testsupport::builtProgram(QStringLiteral("orvendelctl")), args,
                                   {input, env, {}});
}

// A file of the source tree.
inline QString sourceFile(const QString &relative) {
    return qEnvironmentVariable("ORVENDEL_SOURCE_DIR") + QLatin1Char('/') + relative;
}

inline void writeLaserFile(const QString &path, const LaserProperty (&lasers)[LASER_COUNT]) {
    testsupport::writeBytes(path, testsupport::laserFileImage(lasers));
}

// One JSON value per line of `text`; a line that is not JSON fails the test.
inline std::vector<nlohmann::json> jsonLines(const std::string &text) {
    std::vector<nlohmann::json> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (line.empty())
            continue;
        const nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(value.is_discarded()) << "not JSON: " << line;
        out.push_back(value);
    }
    return out;
}

} // namespace cli_test
