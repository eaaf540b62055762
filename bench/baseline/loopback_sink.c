/* The bare side of the simulator's figures: a loopback server that takes
 * connections one after another, reads everything of each and discards it,
 * and closes each when the peer ends its stream. What loopback carries when
 * nobody decodes.
 *
 * Usage: bench-loopback-sink PORT [CONNECTIONS]   (CONNECTIONS: 1 when not given)
 * Exit status: 0 after the connections were each read to their end, 2 bad
 * usage, 3 a failed bind, accept or read. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

enum { EXIT_USAGE = 2, EXIT_LINK = 3 };

/* The driver connects within this long, and never pauses longer between
 * writes. */
enum { ACCEPT_LIMIT_MS = 10000 };
static const struct timeval kReadLimit = {10, 0};

/* Reads in pieces as large as a busy socket's receive queue. */
enum { READ_CHUNK = 256 * 1024 };

static int drain(int fd) {
    static unsigned char buffer[READ_CHUNK];
    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kReadLimit, sizeof kReadLimit) != 0)
        return -1;
    ssize_t r;
    while ((r = read(fd, buffer, sizeof buffer)) > 0) {
    }
    return r == 0 ? 0 : -1;
}

static int serveOne(int listener) {
    struct pollfd p = {listener, POLLIN, 0};
    if (poll(&p, 1, ACCEPT_LIMIT_MS) != 1)
        return -1;
    const int fd = accept(listener, NULL, NULL);
    if (fd < 0)
        return -1;
    const int result = drain(fd);
    close(fd);
    return result;
}

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3)
        return EXIT_USAGE;
    const long port = strtol(argv[1], NULL, 10);
    const long connections = argc == 3 ? strtol(argv[2], NULL, 10) : 1;
    if (port <= 0 || port > 65535 || connections <= 0)
        return EXIT_USAGE;
    struct sockaddr_in self;
    memset(&self, 0, sizeof self);
    self.sin_family = AF_INET;
    self.sin_port = htons((unsigned short)port);
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0)
        return EXIT_LINK;
    const int yes = 1;
    int status = EXIT_LINK;
    if (setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0 &&
        bind(listener, (const struct sockaddr *)&self, sizeof self) == 0 &&
        listen(listener, SOMAXCONN) == 0) {
        status = 0;
        for (long i = 0; i < connections && status == 0; ++i)
            if (serveOne(listener) != 0)
                status = EXIT_LINK;
    }
    close(listener);
    return status;
}
