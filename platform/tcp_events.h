// Delivers the TCP conversations' events through the Qt event loop: one
// socket notifier per watched conversation, so that the controller's data
// and hang-up reach the conversation's callback (TCP_Comm_Callback) on the
// program's one thread, between other callbacks.
#pragma once

#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;

class TcpEventPump {
  public:
    // Needs the application object; watches conversations from now on.
    TcpEventPump();
    ~TcpEventPump();
    TcpEventPump(const TcpEventPump &) = delete;
    TcpEventPump &operator=(const TcpEventPump &) = delete;

  private:
    struct Watch {
        int descriptor = -1;
        std::unique_ptr<QSocketNotifier> notifier;
    };
    static void watchedSetChanged(void *pump);
    void follow();
    void activated(unsigned int handle);
    void drop(std::map<unsigned int, Watch>::iterator watch);

    std::map<unsigned int, Watch> watches_;
    std::vector<std::unique_ptr<QSocketNotifier>> retired_;
    int activations_ = 0; // notifier signals running, nested ones included
};
