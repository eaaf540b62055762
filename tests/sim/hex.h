// "C1 A5 00" <-> bytes, for writing test cases the way they read in a capture.
#pragma once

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

// The worked RAM-load list: clock 1000 MHz, charge-pump settings 0, 0, 0,
// constant frequency 3000 MHz (divider 2, 93.75 MHz at the DDS). 30 bytes.
inline const std::vector<std::string> RAM_LOAD_COMMANDS = {
    "C0",       "C1 A1", "C1 A0 01", "C1 A9 00 00", "C1 A6 03", "C1 AF 01", "C1 A5 00 00 00 00 18",
    "C1 A8 02", "C1 A2", "C4 01"};

inline std::string ramLoadHex() {
    std::string all;
    for (const std::string &c : RAM_LOAD_COMMANDS)
        all += c + " ";
    return all;
}
