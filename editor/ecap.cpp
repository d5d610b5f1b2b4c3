// Case flipping of the byte under the cursor.
#include "ecap.h"
#include <cstddef>
#include "corutils.h"
#include "display.h"

// The Latin-1 accented letters step through these cycles, each entry going to
// the next one and the last back to the first.
static constexpr unsigned char cycle_a[] = {192, 193, 194, 195, 196, 197,
                                            224, 225, 226, 227, 228, 229};
static constexpr unsigned char cycle_c[] = {199, 231};
static constexpr unsigned char cycle_e[] = {200, 201, 202, 203, 232, 233, 234, 235};
static constexpr unsigned char cycle_i[] = {204, 205, 206, 207, 236, 237, 238, 239};
static constexpr unsigned char cycle_o[] = {210, 211, 212, 213, 214, 242, 243, 244, 245, 246};
static constexpr unsigned char cycle_u[] = {217, 218, 219, 220, 249, 250, 251, 252};
static constexpr unsigned char cycle_oe[] = {0x8C, 0x9C}; // Œ œ
static constexpr unsigned char cycle_s[] = {0x8A, 0x9A};  // Š š
static constexpr unsigned char cycle_z[] = {0x8E, 0x9E};  // Ž ž

// Close one cycle into the table.
template <std::size_t N>
static constexpr void addcycle(std::array<unsigned char, 256> &t, const unsigned char (&c)[N]) {
    for (size_t k = 0; k < N; k++)
        t[c[k]] = c[(k + 1) % N];
}

// Every byte maps to itself, except the ASCII letters (case swapped) and the cycles.
static constexpr std::array<unsigned char, 256> makeflip() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; b++)
        t[size_t(b)] = static_cast<unsigned char>(b);
    for (int b = 'A'; b <= 'Z'; b++) {
        t[size_t(b)] = static_cast<unsigned char>(b - 'A' + 'a');
        t[size_t(b - 'A' + 'a')] = static_cast<unsigned char>(b);
    }
    addcycle(t, cycle_a);
    addcycle(t, cycle_c);
    addcycle(t, cycle_e);
    addcycle(t, cycle_i);
    addcycle(t, cycle_o);
    addcycle(t, cycle_u);
    addcycle(t, cycle_oe);
    addcycle(t, cycle_s);
    addcycle(t, cycle_z);
    return t;
}

const std::array<unsigned char, 256> flip = makeflip();

void flipchar() {
    COREFILE &c = cc();
    LINE *l = c.lnptr;
    if (c.curcol > l->length) return;
    unsigned char &at = textbase[l->index + c.curcol - 1];
    unsigned char old = at;
    at = flip[old];
    if (old < 128) c.curcol++;
    redisplay = RD_LINE;
}
