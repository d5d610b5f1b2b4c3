// list: prints lines of a text file with their numbers under a header.
//
//     list file firstline lastline copies initfile
//
// The listing goes to standard output, or to the file named by an "output"
// line of the initialisation file; a "title" line there replaces the file name
// in the header. A missing initialisation file means the defaults. Each copy
// starts with its header; copies are separated by a form feed.
//
// Exit status: 0 listed, 1 the file or the output could not be opened, 2 wrong use.
#include <cstdio>
#include <cstring>

constexpr long MAXLINE = 2000000000L; // line numbers saturate here
constexpr int MAXCOPIES = 99;
constexpr int SETTINGLEN = 256; // longest value in the initialisation file

// A decimal number, saturating at `max`; `fallback` when the text has no digits.
static long number(const char *s, long max, long fallback) {
    long n = 0;
    int digits = 0;
    for (; *s >= '0' && *s <= '9'; s++, digits++)
        n = n > (max - (*s - '0')) / 10 ? max : n * 10 + (*s - '0');
    return digits ? n : fallback;
}

struct settings {
    char output[SETTINGLEN] = "";
    char title[SETTINGLEN] = "";
};

// Copy the value after `key` and one blank into out when line starts with them.
static void setting(const char *line, const char *key, char *out) {
    size_t k = strlen(key);
    if (strncmp(line, key, k) != 0 || line[k] != ' ') return;
    snprintf(out, SETTINGLEN, "%s", line + k + 1);
    out[strcspn(out, "\r\n")] = '\0';
}

// The settings of the initialisation file, if it can be read.
static settings readinit(const char *name) {
    settings s;
    FILE *f = fopen(name, "r");
    if (!f) return s;
    char line[SETTINGLEN + 16];
    while (fgets(line, sizeof line, f)) {
        setting(line, "output", s.output);
        setting(line, "title", s.title);
    }
    fclose(f);
    return s;
}

// One copy: the header, then lines first to last of in, numbered.
static void listcopy(FILE *in, FILE *out, const char *title, long first, long last, int copy,
                     int copies) {
    fprintf(out, "%s  lines %ld-%ld  copy %d of %d\n\n", title, first, last, copy, copies);
    long num = 1;
    int atstart = 1;
    for (int c; (c = getc(in)) != EOF && num <= last;) {
        if (num >= first) {
            if (atstart) fprintf(out, "%6ld  ", num);
            if (c != '\r') putc(c, out);
        }
        atstart = c == '\n';
        if (atstart) num++;
    }
    if (!atstart && num >= first && num <= last) putc('\n', out);
}

int main(int argc, char **argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: list file firstline lastline copies initfile\n");
        return 2;
    }
    long first = number(argv[2], MAXLINE, 1), last = number(argv[3], MAXLINE, MAXLINE);
    int copies = int(number(argv[4], MAXCOPIES, 1));
    if (first < 1) first = 1;
    if (copies < 1) copies = 1;
    settings s = readinit(argv[5]);
    FILE *in = fopen(argv[1], "r");
    if (!in) {
        fprintf(stderr, "list: cannot read %s\n", argv[1]);
        return 1;
    }
    FILE *out = s.output[0] ? fopen(s.output, "w") : stdout;
    if (!out) {
        fprintf(stderr, "list: cannot write %s\n", s.output);
        return 1;
    }
    for (int copy = 1; copy <= copies; copy++) {
        if (copy > 1) fputs("\f\n", out);
        rewind(in);
        listcopy(in, out, s.title[0] ? s.title : argv[1], first, last, copy, copies);
    }
    fclose(in);
    return fclose(out) == 0 ? 0 : 1;
}
