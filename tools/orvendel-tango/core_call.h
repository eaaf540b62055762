// One action's use of the core, from a device's thread: what the core
// prints is collected instead of reaching the terminal.
//
// The core still keeps its working state (the error list, the DDS clock, the
// divider index, the laser table, the link's conversation table, the sink of
// printed texts) in process-wide variables, so for now every CoreCall also
// holds one process-wide lock: devices act one at a time across the whole
// server. Once that state is per thread the lock goes, and actions on
// different devices run at once.
#pragma once

#include "app/tables.h"

#include <mutex>
#include <string>
#include <vector>

class CoreCall {
  public:
    CoreCall();
    ~CoreCall();
    CoreCall(const CoreCall &) = delete;
    CoreCall &operator=(const CoreCall &) = delete;

    // What the core printed so far, one entry per line, line breaks dropped.
    std::vector<std::string> printedLines() const;

  private:
    std::unique_lock<std::mutex> lock_;
    std::string printed_;
};

// Puts a device's laser record at its index of the laser table for the
// conversation functions, which find host and port there, and puts the old
// record back.
class RecordInTable {
  public:
    RecordInTable(const CoreCall &, int index, const LaserProperty &record);
    ~RecordInTable();
    RecordInTable(const RecordInTable &) = delete;
    RecordInTable &operator=(const RecordInTable &) = delete;

  private:
    int index_;
    LaserProperty saved_;
};
