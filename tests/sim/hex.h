// "C1 A5 00" <-> bytes, for writing test cases the way they read in a capture.
#pragma once

#include "tests/support/worked_example.h"

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> fromHex(const std::string &text) {
    const QByteArray raw = QByteArray::fromHex(QByteArray::fromStdString(text));
    return std::vector<std::uint8_t>(raw.begin(), raw.end());
}

inline QByteArray qFromHex(const std::string &text) {
    return QByteArray::fromHex(QByteArray::fromStdString(text));
}

// The worked RAM-load list, one command per entry.
inline const std::vector<std::string> &RAM_LOAD_COMMANDS = testsupport::workedExampleLines();

inline std::string ramLoadHex() {
    std::string all;
    for (const std::string &c : RAM_LOAD_COMMANDS)
        all += c + " ";
    return all;
}
