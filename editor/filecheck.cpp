// The checkers of RUN, DELETE and NEWNAME: whether the file named by curfile
// may be run, or exists and may be written. Each shows its message and sets
// `del` to 2 when the command must not go on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "getparam.h"
#include "globals.h"
#include "pending.h"
#include "scrout.h"

void fpw() {
    int fd = open(curfile, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return;
    }
    diserr("File not found (or no write permission)");
    del = 2;
}

void fpx() {
    struct stat st;
    if (stat(curfile, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR)) return;
    diserr("Requested file cannot be located (or is not executable)!");
    del = 2;
}
