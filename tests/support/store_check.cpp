// Checker of the text store's invariants.
#include "store_check.h"
#include "corutils.h"
#include "linutils.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The headers met on the physical chain, each with the number of lists holding it. Sorted
// by address once the chain is walked; kept between calls, so that a check allocates nothing
// once it has seen a store of the size it checks (a fuzzer checks after every key).
struct Chain {
    std::vector<std::pair<const LINE *, int>> members;
    void clear() { members.clear(); }
    void add(const LINE *h) { members.emplace_back(h, 0); }
    void seal() { std::sort(members.begin(), members.end()); }
    // The entry of header h, or null when h is not on the chain.
    std::pair<const LINE *, int> *find(const LINE *h) {
        auto it = std::lower_bound(members.begin(), members.end(), std::make_pair(h, 0),
                                   [](const auto &a, const auto &b) { return a.first < b.first; });
        return it != members.end() && it->first == h ? &*it : nullptr;
    }
};

std::string at(const char *what, const LINE *l) {
    char buf[160];
    snprintf(buf, sizeof buf, "%s (header %p, kind %d, index %lld, length %d)", what,
             static_cast<const void *>(l), l->object, static_cast<long long>(l->index), l->length);
    return buf;
}

bool validkind(int32_t k) { return k == K_DEAD || (k >= K_TEXT && k <= K_FILE6); }

// Walk the physical chain: order, disjoint live regions, bounds, kinds and 0xFF-free text.
// Each header met is entered in `onchain` with a count of 0 (no corefile seen yet).
std::string checkchain(Chain &onchain) {
    if (avail < 0 || avail > ARENASIZE) return "avail outside the arena";
    int64_t end = 0;
    const LINE *last = &firstphys;
    const LINE *behind = &firstphys; // moves at half speed: meets h only on a loop
    for (const LINE *h = firstphys.nextphys; h; h = h->nextphys) {
        if (onchain.members.size() % 2 == 1) behind = behind->nextphys;
        if (behind == h) return at("header twice on the chain", h);
        onchain.add(h);
        if (!validkind(h->object) || h->object == K_EMPTY) return at("bad kind on the chain", h);
        if (h->length < 0 || h->index < 0) return at("negative index or length", h);
        if (h->index + h->length > avail) return at("region ends above avail", h);
        if (h->object != K_DEAD) {
            // Live regions ascend and never overlap; a dead header's freed bytes may
            // already have been taken by the line before it.
            if (h->index < end) return at("chain out of order or regions overlap", h);
            end = h->index + h->length;
            if (memchr(textbase + h->index, FREEBYTE, size_t(h->length)) != nullptr)
                return at("byte 255 inside live text", h);
        }
        last = h;
    }
    if (last != lastphys) return "lastphys is not the last header of the chain";
    onchain.seal();
    for (size_t i = 1; i < onchain.members.size(); i++)
        if (onchain.members[i].first == onchain.members[i - 1].first)
            return at("header twice on the chain", onchain.members[i].first);
    return "";
}

// Walk one corefile's list: links, kinds, counts; chain members are counted in `onchain`.
std::string checkfile(int n, Chain &onchain) {
    const COREFILE &f = core[n];
    auto who = [n] { return "corefile " + std::to_string(n) + ": "; };
    const LINE *h = f.header;
    if (!h || h->object != K_EMPTY || h->length != 0) return who() + "bad list header";
    if (onchain.find(h)) return who() + "list header on the chain";
    int lines = 0;
    int64_t chars = 0;
    bool cur = f.lnptr == h;
    const LINEMARK &m = linemark[n];
    bool marked = m.ln == nullptr || m.head != h || (m.ln == h && m.no == 0);
    for (const LINE *l = h->down; l != h; l = l->down) {
        if (l->down->up != l || l->up->down != l) return who() + at("broken list links", l);
        if (++lines > 5000000) return who() + "list does not close";
        if (l == f.lnptr) cur = true;
        if (l == m.ln && m.head == h && m.no != lines)
            return who() + at("line mark with a wrong number", l);
        marked = marked || l == m.ln;
        chars += l->length;
        if (l->object == K_DEAD) return who() + at("dead header in a list", l);
        if (!validkind(l->object)) return who() + at("bad kind", l);
        auto *it = onchain.find(l);
        if (l->object == K_EMPTY) {
            if (l->length != 0) return who() + at("kind 5 line with text", l);
            if (it) return who() + at("kind 5 line on the chain", l);
        } else {
            if (!it) return who() + at("placed line not on the chain", l);
            if (++it->second > 1) return who() + at("line in two lists", l);
        }
    }
    if (h->down->up != h) return who() + "broken list links at the header";
    if (lines != f.lncount) return who() + "lncount does not match the list";
    if (chars != f.charcount) return who() + "charcount does not match the list";
    if (lines < 1) return who() + "no line";
    if (!cur) return who() + "lnptr not in the list";
    if (!marked) return who() + "line mark not in the list, or the header not numbered 0";
    return "";
}

} // namespace

std::string checkstore() {
    static Chain onchain;
    onchain.clear();
    std::string err = checkchain(onchain);
    for (int n = 0; err.empty() && n < NCORE; n++)
        err = checkfile(n, onchain);
    if (!err.empty()) return err;
    for (const auto &[h, count] : onchain.members)
        if (h->object != K_DEAD && count == 0) return at("live header on the chain in no list", h);
    return "";
}
