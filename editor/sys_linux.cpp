// The keyboard stream: one byte at a time from `inptr`, acting on signals while waiting.
#include "sys_linux.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "charset.h"
#include "dxio.h"
#include "scrin.h"
#include "scrout.h"
#include "syshandler.h"
#include "terminal.h"

int inptr = 0;

// Waits until `inptr` has a byte or a signal was recorded: 1 when a byte can be
// read, 0 for a signal, -1 when a driver has been silent for DRIVERIDLE ms. The
// screen is sent when there is something to wait for, or now and then.
static int waitinput() {
    struct pollfd fds[2] = {{inptr, POLLIN, 0}, {sigwakefd(), POLLIN, 0}};
    int nfds = fds[1].fd >= 0 ? 2 : 1;
    int r = poll(fds, nfds, 0);
    if (r == 0) {
        termio.flush();
        r = poll(fds, nfds, inptr == kelinput ? DRIVERIDLE : -1);
    } else {
        flushdue(); // keys that keep coming (a paste, a driver) still let the screen show
    }
    if (r == 0) return -1;
    if (r < 0) return 0;
    if (nfds == 2 && (fds[1].revents & POLLIN)) return 0;
    return fds[0].revents != 0;
}

static int heldbyte = -1;    // a byte read after a broken sequence, not yet taken
constexpr int BURSTMS = 100; // how long the rest of a character's bytes may take

// The next byte of `inptr` when it comes within BURSTMS, else -1.
static int burstbyte() {
    struct pollfd fd = {inptr, POLLIN, 0};
    if (poll(&fd, 1, BURSTMS) <= 0) return -1;
    unsigned char c;
    return read(inptr, &c, 1) == 1 ? c : -1;
}

// The character whose UTF-8 form starts with byte first, read from the terminal.
static int typedutf8(unsigned char first) {
    unsigned char s[UTF8MAX] = {first};
    size_t n = 1;
    char32_t c = 0;
    int len;
    while ((len = utf8next(s, n, &c)) == UTF8_SHORT) {
        int b = burstbyte();
        if (b < 0) return KEY_NONE; // cut at the end of the burst
        if ((b & 0xC0) != 0x80) {   // a new character: taken next
            heldbyte = b;
            return KEY_NONE;
        }
        s[n++] = static_cast<unsigned char>(b);
    }
    if (len == UTF8_BROKEN) return KEY_NONE;
    int b = byteof(c);
    if (b < 0 || b == 0xFF) { // beyond the set (byte 255 never enters text)
        ibeep();
        return KEY_NONE;
    }
    return KEY_TYPED + b;
}

// Whether the terminal's bytes are UTF-8 to decode.
static bool utf8keys() { return localeenc == ENC_UTF8 && inptr == STDIN_FILENO && !batch; }

// A byte read from the keyboard stream, decoded when it starts a UTF-8 character.
static int keybyte(unsigned char c) { return c >= 0x80 && utf8keys() ? typedutf8(c) : c; }

int kelgetc() {
    if (heldbyte >= 0) {
        int c = heldbyte;
        heldbyte = -1;
        return keybyte(static_cast<unsigned char>(c));
    }
    // A stream opened without blocking (a FIFO that never had a writer never wakes the
    // wait) is read first and waited on only when it has nothing yet.
    bool tryfirst = (fcntl(inptr, F_GETFL) & O_NONBLOCK) != 0;
    for (;;) {
        if (signalled()) return KEY_NONE; // the key translation acts on it first
        handlesignals();                  // while it is at work, this only empties the wake-up pipe
        if (!tryfirst) {
            int w = waitinput();
            if (w < 0) return KEY_NONE; // a quiet driver: its process is looked at
            if (w == 0) continue;
        }
        tryfirst = false;
        unsigned char c;
        ssize_t n = read(inptr, &c, 1);
        if (n == 1) return keybyte(c);
        if (n < 0 && errno == EAGAIN) termio.flush(); // nothing yet: the screen goes out
        if (n == 0) return -1;
        if (errno != EINTR && errno != EAGAIN) return -1;
    }
}

int personkey() {
    if (!isatty(STDIN_FILENO)) return -1;
    tcflush(STDIN_FILENO, TCIFLUSH); // keys typed before the question do not answer it
    termio.flush();                  // and then the question shows
    for (;;) {
        struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {sigwakefd(), POLLIN, 0}};
        int nfds = fds[1].fd >= 0 ? 2 : 1;
        if (poll(fds, nfds, -1) < 0 && errno != EINTR) return -1;
        takequit();
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        unsigned char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n == 1) return c;
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) return -1;
    }
}
