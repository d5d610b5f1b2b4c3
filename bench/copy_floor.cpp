// The floor of a batch FETCH and SAVE: the least an editor must do to copy a text file
// through its memory. The file is read whole into a buffer, its lines indexed with a
// header each, and the lines written out through a 64 KB buffer, the copy made durable
// with fsync as kel's SAVE makes it. No screen, no checks of the text.
//
// Usage: copy_floor <from> <to>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct header {
    size_t index, length;
};

// The whole file in memory made ready in one call (no page fault a page); its length
// in *len, null when it cannot be read.
unsigned char *readall(const char *path, size_t *len) {
    int fd = open(path, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return nullptr;
    size_t size = size_t(st.st_size) + 1;
    void *m = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    auto *text = static_cast<unsigned char *>(m);
    size_t got = 0;
    for (ssize_t n; got < size && (n = read(fd, text + got, size - got)) > 0;)
        got += size_t(n);
    close(fd);
    *len = got;
    return text;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    size_t len = 0;
    unsigned char *text = readall(argv[1], &len);
    if (!text) return 1;
    std::vector<header> lines;
    lines.reserve(len / 32 + 16);
    const unsigned char *p = text, *end = p + len;
    while (p < end) {
        auto *q = static_cast<const unsigned char *>(memchr(p, '\n', size_t(end - p)));
        if (!q) q = end;
        lines.push_back({size_t(p - text), size_t(q - p)});
        p = q + 1;
    }
    int out = open(argv[2], O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (out < 0) return 1;
    static unsigned char block[1 << 16];
    size_t used = 0;
    bool ok = true;
    for (const header &h : lines) {
        if (used + h.length + 1 > sizeof block) {
            ok = ok && write(out, block, used) == ssize_t(used);
            used = 0;
        }
        if (h.length + 1 > sizeof block) { // a line longer than the block goes alone
            ok = ok && write(out, text + h.index, h.length) == ssize_t(h.length);
            ok = ok && write(out, "\n", 1) == 1;
            continue;
        }
        memcpy(block + used, text + h.index, h.length);
        used += h.length;
        block[used++] = '\n';
    }
    ok = ok && write(out, block, used) == ssize_t(used) && fsync(out) == 0;
    return close(out) == 0 && ok ? 0 : 1;
}
