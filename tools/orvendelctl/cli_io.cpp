// Output and usage helpers shared by the verbs.
#include "tools/orvendelctl/exit_codes.h"
#include "tools/orvendelctl/messages.h"
#include "tools/orvendelctl/verbs.h"

#include <cstdio>

namespace {

void writeTo(std::FILE *stream, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    // Flushing after each write keeps output and error text in the order written when both streams
    // lead to the same place.
    std::fflush(stream);
}

} // namespace

void writeOut(std::string_view bytes) {
    writeTo(stdout, bytes);
}

void writeErr(std::string_view bytes) {
    writeTo(stderr, bytes);
}

int usageError(std::string_view verb, std::string_view reason, std::string_view usage) {
    writeErr(msg::ctl::usageError(verb, reason, usage));
    return EXIT_USAGE;
}

bool asksForHelp(const Args &args) {
    // Starts at 1 to pass over the verb's name. A "--" ends the search, so `reset -- --help` is
    // not a request for help.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--")
            return false;
        if (args[i] == "--help" || args[i] == "-h")
            return true;
    }
    return false;
}
