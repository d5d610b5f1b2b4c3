// The keyboard stream: one byte at a time from `inptr`, acting on signals while waiting.
#include "sys_linux.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "dxio.h"
#include "scrin.h"
#include "syshandler.h"
#include "terminal.h"

int inptr = 0;

// Waits until `inptr` has a byte or a signal was recorded: 1 when a byte can be
// read, 0 for a signal, -1 when a driver has been silent for DRIVERIDLE ms.
static int waitinput() {
    struct pollfd fds[2] = {{inptr, POLLIN, 0}, {sigwakefd(), POLLIN, 0}};
    int nfds = fds[1].fd >= 0 ? 2 : 1;
    int r = poll(fds, nfds, inptr == kelinput ? DRIVERIDLE : -1);
    if (r == 0) return -1;
    if (r < 0) return 0;
    if (nfds == 2 && (fds[1].revents & POLLIN)) return 0;
    return fds[0].revents != 0;
}

int kelgetc() {
    termio.flush(); // the screen is complete before anyone is asked for a key
    for (;;) {
        if (signalled()) return KEY_NONE; // the key translation acts on it first
        handlesignals();                  // while it is at work, this only empties the wake-up pipe
        int w = waitinput();
        if (w < 0) return KEY_NONE; // a quiet driver: its process is looked at
        if (w == 0) continue;
        unsigned char c;
        ssize_t n = read(inptr, &c, 1);
        if (n == 1) return c;
        if (n == 0) return -1;
        if (errno != EINTR && errno != EAGAIN) return -1;
    }
}
