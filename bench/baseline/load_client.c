/* The bare side of the load figure: what a controller action costs a process
 * that does nothing else. Connects, writes the given bytes, ends the stream
 * and waits for the peer to close, as orvendelctl's load does.
 *
 * Usage: bench-load-client HOST PORT HEX   (HEX: "C0C1A1...", pairs, no spaces)
 * Exit status: 0 delivered and closed, 2 bad usage, 3 a failed connection,
 * write or close. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

enum { MAX_BYTES = 4096, EXIT_USAGE = 2, EXIT_LINK = 3 };

/* Every socket call gives up after this long: the connect, each write, the
 * wait for the close. */
static const struct timeval kCallLimit = {2, 0};

static int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

/* Returns the number of bytes, or -1 for text that is not hex pairs. */
static long parseHex(const char *text, unsigned char *out) {
    const size_t n = strlen(text);
    if (n % 2 != 0 || n / 2 > MAX_BYTES)
        return -1;
    for (size_t i = 0; i < n; i += 2) {
        const int hi = hexValue(text[i]), lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return -1;
        out[i / 2] = (unsigned char)(hi * 16 + lo);
    }
    return (long)(n / 2);
}

static int deliver(int fd, const struct sockaddr_in *peer, const unsigned char *bytes, long n) {
    if (connect(fd, (const struct sockaddr *)peer, sizeof *peer) != 0)
        return -1;
    for (long sent = 0; sent < n;) {
        const ssize_t w = write(fd, bytes + sent, (size_t)(n - sent));
        if (w <= 0)
            return -1;
        sent += w;
    }
    if (shutdown(fd, SHUT_WR) != 0)
        return -1;
    unsigned char sink[256];
    ssize_t r;
    while ((r = read(fd, sink, sizeof sink)) > 0) {
    }
    return r == 0 ? 0 : -1;
}

int main(int argc, char **argv) {
    static unsigned char bytes[MAX_BYTES];
    struct sockaddr_in peer;
    memset(&peer, 0, sizeof peer);
    peer.sin_family = AF_INET;
    if (argc != 4 || inet_pton(AF_INET, argv[1], &peer.sin_addr) != 1)
        return EXIT_USAGE;
    const long port = strtol(argv[2], NULL, 10);
    const long n = parseHex(argv[3], bytes);
    if (port <= 0 || port > 65535 || n < 0)
        return EXIT_USAGE;
    peer.sin_port = htons((unsigned short)port);

    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return EXIT_LINK;
    int status = EXIT_LINK;
    if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kCallLimit, sizeof kCallLimit) == 0 &&
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kCallLimit, sizeof kCallLimit) == 0 &&
        deliver(fd, &peer, bytes, n) == 0)
        status = 0;
    close(fd);
    return status;
}
