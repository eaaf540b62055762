// One caller at a time in the core. The core keeps its working state in
// globals (the error list, the DDS clock, the divider index, the laser table,
// the link's conversation table and the sink of printed texts), made for a
// program with one thread; a Python process may call from many. Every use of
// that state goes through a CoreSession, which holds the one process-wide
// lock for its lifetime and collects what the core prints instead of letting
// it reach the terminal.
//
// A session never touches Python: the bindings release the interpreter lock
// before opening one, so that a thread waiting here never holds up the others.
#pragma once

#include "app/tables.h"

#include <mutex>
#include <string>
#include <vector>

class CoreSession {
  public:
    CoreSession();
    ~CoreSession();
    CoreSession(const CoreSession &) = delete;
    CoreSession &operator=(const CoreSession &) = delete;

    // What the core printed during this session, cut into lines, each as
    // printed with its line break (a last piece without one is kept too).
    std::vector<std::string> printedLines() const;

  private:
    std::unique_lock<std::mutex> lock_;
    std::string printed_;
};

// Puts a record into LaserProperties[index] for the conversation functions,
// which find the laser's host and port there, and puts the old one back.
class LaserInTable {
  public:
    LaserInTable(const CoreSession &, int index, const LaserProperty &record);
    ~LaserInTable();
    LaserInTable(const LaserInTable &) = delete;
    LaserInTable &operator=(const LaserInTable &) = delete;

  private:
    int index_;
    LaserProperty saved_;
};
