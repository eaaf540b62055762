#include "platform/runtime.h"

#include "platform/log_window.h"
#include "platform/shutdown_signals.h"
#include "platform/tcp_events.h"

#include <QApplication>
#include <clocale>
#include <cstddef>
#include <memory>

namespace {

// Storage whose object is ended only on request, never by the process's
// own clean-up: a program that leaves through exit() from a callback (the
// exhausted-memory path) must not have its widgets destroyed while Qt tears
// down its own globals. Whatever is still running then is left to the end
// of the process, untouched.
template <typename T> class EndedOnRequest {
  public:
    template <typename... Args> T &make(Args &&...args) {
        object_ = std::construct_at(reinterpret_cast<T *>(storage_), std::forward<Args>(args)...);
        return *object_;
    }
    void end() {
        T *object = object_;
        object_ = nullptr;
        std::destroy_at(object);
    }
    T *get() const { return object_; }

  private:
    alignas(T) std::byte storage_[sizeof(T)]{};
    T *object_ = nullptr;
};

constinit EndedOnRequest<Runtime> theRuntime;

} // namespace

Runtime::Runtime(char *arguments[], bool makeApplication) {
    for (int i = 0; arguments != nullptr && arguments[i] != nullptr; ++i)
        args.emplace_back(arguments[i]);
    if (args.empty())
        args.emplace_back("orvendel");
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    argc = static_cast<int>(args.size());
    if (makeApplication)
        ownApplication = std::make_unique<QApplication>(argc, argv.data());
}

Runtime::~Runtime() = default;

Runtime *runtime() {
    return theRuntime.get();
}

Runtime &startRuntime(char *argv[], bool makeApplication) {
    Runtime &rt = theRuntime.make(argv, makeApplication);
    // Qt sets the C library's locale from the environment when the
    // application is made; under a decimal-comma locale every number the
    // core formats or reads (plan texts, journal, files) would change its
    // form. Qt's own widgets follow QLocale, which this leaves alone.
    std::setlocale(LC_NUMERIC, "C");
    return rt;
}

void endRuntime() {
    Runtime *rt = runtime();
    if (rt == nullptr)
        return;
    // Each step runs while the rest of the object is still whole.
    rt->shutdownSignals.reset();
    rt->panels.clear();
    removeStdioWindow();
    rt->tcpEvents.reset();
    theRuntime.end();
}
