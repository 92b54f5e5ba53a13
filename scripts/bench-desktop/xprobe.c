/*
 * xprobe - the small X11 + /proc probe that scripts/bench-desktop.sh uses.
 *
 *   xprobe watch (--title SUBSTR | --wid ID) --t0 USEC [--timeout S] [--interval MS]
 *                [--stable MS] [--pgid PID] [--click]
 *       Waits for a viewable window whose title contains SUBSTR (polling every 2 ms),
 *       then grabs the window's pixels every MS milliseconds (default 20) and
 *       reports, in ms since t0 (microseconds since the epoch, e.g. bash's
 *       $EPOCHREALTIME without the dot):
 *         t_map_ms    the window is mapped (viewable)
 *         t_paint_ms  first frame that is not dark: mean luma > 150 (the page is painted)
 *         t_text_ms   first painted frame with >= 20 "ink" pixels (luma < 128): text shows
 *         t_full_ms   time of the last change before the frame stayed the same for
 *                     --stable ms (default 1500): the page is complete
 *         text_cpu_pct  CPU of process group PID between the t_text and t_full frames
 *       With --click (and --wid), it first moves the pointer to the window's centre,
 *       takes a reference frame, clicks (XTest) and sets t0 to the click; it then
 *       reports t_change_ms (first frame unlike the reference) and t_full_ms.
 *   xprobe cpu --pgid PID --seconds S [--xpid PID]
 *       CPU of the process group (the run time of all its processes' threads, from
 *       /proc/PID/task/TID/schedstat) over S seconds, as % of one core; likewise
 *       for --xpid.
 *   xprobe rss --pgid PID
 *       VmHWM and VmRSS (kB) summed over the group's processes.
 *
 * Output: "key value" lines on stdout.
 * Build: cc -O2 -o xprobe xprobe.c -lX11 -lXtst
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <ctype.h>
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long now_us(void) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

static double mono_s(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static void sleep_ms(double ms) {
    if (ms <= 0) return;
    struct timespec ts;
    ts.tv_sec = (time_t)(ms / 1000);
    ts.tv_nsec = (long)((ms - ts.tv_sec * 1000.0) * 1e6);
    nanosleep(&ts, NULL);
}

/* ---------- /proc ---------- */

/* Parse /proc/PID/stat: pgrp and utime+stime+cutime+cstime (ticks). */
static int read_stat(int pid, int *pgrp, long long *ticks) {
    char path[64], buf[2048];
    snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    char *p = strrchr(buf, ')');
    if (!p) return -1;
    p += 2; /* field 3: state */
    int field = 3;
    long long ut = 0, st = 0, cut = 0, cst = 0;
    int pg = 0;
    char *save = NULL;
    for (char *tok = strtok_r(p, " ", &save); tok; tok = strtok_r(NULL, " ", &save), field++) {
        if (field == 5) pg = atoi(tok);
        else if (field == 14) ut = atoll(tok);
        else if (field == 15) st = atoll(tok);
        else if (field == 16) cut = atoll(tok);
        else if (field == 17) { cst = atoll(tok); break; }
    }
    if (pgrp) *pgrp = pg;
    if (ticks) *ticks = ut + st + cut + cst;
    return 0;
}

/* CPU time of a process in ns: the sum of its threads' run time from
 * /proc/PID/task/TID/schedstat, which counts in nanoseconds where the tick
 * counts of /proc/PID/stat come in steps of 10 ms (1.7 % of a 600 ms fade).
 * Threads that have ended are not counted: the player's live through a run.
 * Falls back to the ticks when the kernel keeps no schedstat. */
static long long cpu_ns(int pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", pid);
    DIR *d = opendir(path);
    long long sum = 0;
    int found = 0;
    if (d) {
        struct dirent *e;
        while ((e = readdir(d))) {
            if (!isdigit((unsigned char)e->d_name[0])) continue;
            char stat[320];
            snprintf(stat, sizeof stat, "/proc/%d/task/%s/schedstat", pid, e->d_name);
            FILE *f = fopen(stat, "r");
            if (!f) continue;
            long long ns = 0;
            if (fscanf(f, "%lld", &ns) == 1) { sum += ns; found = 1; }
            fclose(f);
        }
        closedir(d);
    }
    if (found) return sum;
    long long ticks = 0;
    if (read_stat(pid, NULL, &ticks) != 0) return 0;
    return ticks * (1000000000LL / sysconf(_SC_CLK_TCK));
}

/* Sum of CPU ns of all processes whose process group is pgid. */
static long long group_ns(int pgid, int *nprocs) {
    long long sum = 0;
    int n = 0;
    DIR *d = opendir("/proc");
    if (!d) return 0;
    struct dirent *e;
    while ((e = readdir(d))) {
        if (!isdigit((unsigned char)e->d_name[0])) continue;
        int pid = atoi(e->d_name), pg;
        if (read_stat(pid, &pg, NULL) == 0 && pg == pgid) { sum += cpu_ns(pid); n++; }
    }
    closedir(d);
    if (nprocs) *nprocs = n;
    return sum;
}

static long status_kb(int pid, const char *key) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", pid);
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    long v = -1;
    size_t kl = strlen(key);
    while (fgets(line, sizeof line, f))
        if (!strncmp(line, key, kl) && line[kl] == ':') { v = atol(line + kl + 1); break; }
    fclose(f);
    return v;
}

/* ---------- X11 ---------- */

static int ignore_xerror(Display *d, XErrorEvent *e) { (void)d; (void)e; return 0; }

static int window_name_has(Display *dpy, Window w, const char *sub) {
    int hit = 0;
    char *name = NULL;
    if (XFetchName(dpy, w, &name) && name) { hit = strstr(name, sub) != NULL; XFree(name); }
    if (hit) return 1;
    Atom net = XInternAtom(dpy, "_NET_WM_NAME", False), utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type; int fmt; unsigned long nitems, after; unsigned char *prop = NULL;
    if (XGetWindowProperty(dpy, w, net, 0, 1024, False, utf8, &type, &fmt, &nitems, &after, &prop) == Success && prop) {
        hit = strstr((char *)prop, sub) != NULL;
        XFree(prop);
    }
    return hit;
}

static Window find_window(Display *dpy, Window parent, const char *sub, int depth) {
    Window root_ret, parent_ret, *kids = NULL, found = 0;
    unsigned int nk = 0;
    if (!XQueryTree(dpy, parent, &root_ret, &parent_ret, &kids, &nk)) return 0;
    for (unsigned int i = 0; i < nk && !found; i++) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, kids[i], &a) || a.map_state != IsViewable) continue;
        if (a.width > 1 && a.height > 1 && window_name_has(dpy, kids[i], sub)) found = kids[i];
        else if (depth > 0) found = find_window(dpy, kids[i], sub, depth - 1);
    }
    if (kids) XFree(kids);
    return found;
}

typedef struct { int ok; uint64_t hash; double mean; long ink; } Frame;

static Frame grab(Display *dpy, Window w, int width, int height) {
    Frame f = {0, 0, 0, 0};
    XImage *img = XGetImage(dpy, w, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!img) return f;
    uint64_t h = 1469598103934665603ULL;
    double sum = 0;
    long ink = 0;
    int fast = img->bits_per_pixel == 32 && img->red_mask == 0xff0000 && img->blue_mask == 0xff;
    for (int y = 0; y < height; y++) {
        const uint32_t *row = (const uint32_t *)(img->data + (size_t)y * img->bytes_per_line);
        for (int x = 0; x < width; x++) {
            unsigned long p = fast ? row[x] : XGetPixel(img, x, y);
            unsigned r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            unsigned luma = (299 * r + 587 * g + 114 * b) / 1000;
            sum += luma;
            if (luma < 128) ink++;
            h = (h ^ (p & 0xffffff)) * 1099511628211ULL;
        }
    }
    XDestroyImage(img);
    f.ok = 1; f.hash = h; f.mean = sum / ((double)width * height); f.ink = ink;
    return f;
}

#define MAXF 4096

static int cmd_watch(int argc, char **argv) {
    const char *title = NULL;
    Window wid = 0;
    long long t0 = 0;
    double timeout = 10, interval = 20, stable = 1500;
    int pgid = 0, click = 0;
    for (int i = 0; i < argc; i++) {
        if (!strcmp(argv[i], "--title") && i + 1 < argc) title = argv[++i];
        else if (!strcmp(argv[i], "--wid") && i + 1 < argc) wid = strtoul(argv[++i], NULL, 0);
        else if (!strcmp(argv[i], "--t0") && i + 1 < argc) t0 = atoll(argv[++i]);
        else if (!strcmp(argv[i], "--timeout") && i + 1 < argc) timeout = atof(argv[++i]);
        else if (!strcmp(argv[i], "--interval") && i + 1 < argc) interval = atof(argv[++i]);
        else if (!strcmp(argv[i], "--stable") && i + 1 < argc) stable = atof(argv[++i]);
        else if (!strcmp(argv[i], "--pgid") && i + 1 < argc) pgid = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--click")) click = 1;
        else { fprintf(stderr, "watch: bad argument %s\n", argv[i]); return 2; }
    }
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) { fprintf(stderr, "cannot open display\n"); return 1; }
    XSetErrorHandler(ignore_xerror);
    Window root = DefaultRootWindow(dpy);
    if (!t0) t0 = now_us();
    long long deadline = t0 + (long long)(timeout * 1e6);
    if (!wid) {
        if (!title) { fprintf(stderr, "watch: need --title or --wid\n"); return 2; }
        while (!(wid = find_window(dpy, root, title, 3))) {
            if (now_us() > deadline) { printf("error window_not_found\n"); return 3; }
            sleep_ms(2);
        }
        printf("t_map_ms %.1f\n", (now_us() - t0) / 1000.0);
    }
    printf("wid 0x%lx\n", wid);
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, wid, &a)) { printf("error bad_window\n"); return 3; }
    printf("size %dx%d\n", a.width, a.height);

    uint64_t ref_hash = 0;
    if (click) {
        int rx, ry; Window child;
        XTranslateCoordinates(dpy, wid, root, a.width / 2, a.height / 2, &rx, &ry, &child);
        XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
        XSync(dpy, False);
        sleep_ms(200);
        Frame r = grab(dpy, wid, a.width, a.height);
        ref_hash = r.hash;
        t0 = now_us();
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
        deadline = t0 + (long long)(timeout * 1e6);
    }

    static double ft[MAXF];
    static long fink[MAXF];
    static long long fticks[MAXF];
    int nf = 0;
    double t_paint = -1, t_text = -1, t_change = -1, t_last = -1;
    int i_text = -1, i_last = -1, is_stable = 0;
    uint64_t prev = 0;
    long ink_max = 0;
    long long next = now_us();
    while (nf < MAXF) {
        long long t = now_us();
        Frame f = grab(dpy, wid, a.width, a.height);
        double tm = (t - t0) / 1000.0;
        if (f.ok) {
            ft[nf] = tm; fink[nf] = f.ink;
            fticks[nf] = pgid ? group_ns(pgid, NULL) : 0;
            if (f.ink > ink_max) ink_max = f.ink;
            if (t_paint < 0 && f.mean > 150) t_paint = tm;
            if (t_text < 0 && f.mean > 150 && f.ink >= 20) { t_text = tm; i_text = nf; }
            if (click && t_change < 0 && f.hash != ref_hash) t_change = tm;
            if (nf == 0 || f.hash != prev) { t_last = tm; i_last = nf; }
            prev = f.hash;
            nf++;
            int started = click ? t_change >= 0 : t_text >= 0;
            if (started && tm - t_last >= stable) { is_stable = 1; break; }
        }
        if (t > deadline) break;
        next += (long long)(interval * 1000);
        long long wait = next - now_us();
        if (wait > 0) sleep_ms(wait / 1000.0);
        else next = now_us();
    }
    /* Without a stable end, take the first frame with >= 99% of the most ink seen. */
    double t_full = t_last;
    int i_full = i_last;
    if (!is_stable) {
        for (int i = 0; i < nf; i++)
            if (fink[i] >= ink_max * 0.99) { t_full = ft[i]; i_full = i; break; }
    }
    printf("frames %d\n", nf);
    printf("interval_ms %.0f\n", interval);
    if (!click) {
        printf("t_paint_ms %.1f\n", t_paint);
        printf("t_text_ms %.1f\n", t_text);
    } else {
        printf("t_change_ms %.1f\n", t_change);
    }
    printf("t_full_ms %.1f\n", t_full);
    printf("stable %d\n", is_stable);
    printf("ink_final %ld\n", nf ? fink[nf - 1] : 0);
    if (pgid && !click && i_text >= 0 && i_full > i_text && ft[i_full] - ft[i_text] > 0) {
        double secs = (ft[i_full] - ft[i_text]) / 1000.0;
        printf("text_cpu_pct %.2f\n", 100.0 * (fticks[i_full] - fticks[i_text]) / 1e9 / secs);
        printf("text_secs %.2f\n", secs);
    } else {
        printf("text_cpu_pct -1\n");
    }
    XCloseDisplay(dpy);
    return 0;
}

static int cmd_cpu(int argc, char **argv) {
    int pgid = 0, xpid = 0;
    double secs = 10;
    for (int i = 0; i < argc; i++) {
        if (!strcmp(argv[i], "--pgid") && i + 1 < argc) pgid = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--xpid") && i + 1 < argc) xpid = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--seconds") && i + 1 < argc) secs = atof(argv[++i]);
        else { fprintf(stderr, "cpu: bad argument %s\n", argv[i]); return 2; }
    }
    int np;
    long long x0 = 0, x1 = 0;
    double m0 = mono_s();
    long long g0 = group_ns(pgid, &np);
    if (xpid) x0 = cpu_ns(xpid);
    sleep_ms(secs * 1000);
    long long g1 = group_ns(pgid, &np);
    if (xpid) x1 = cpu_ns(xpid);
    double el = mono_s() - m0;
    printf("cpu_secs %.2f\n", el);
    printf("cpu_pct %.2f\n", 100.0 * (g1 - g0) / 1e9 / el);
    printf("cpu_nprocs %d\n", np);
    if (xpid) printf("xserver_cpu_pct %.2f\n", 100.0 * (x1 - x0) / 1e9 / el);
    return 0;
}

static int cmd_rss(int argc, char **argv) {
    int pgid = 0;
    for (int i = 0; i < argc; i++) {
        if (!strcmp(argv[i], "--pgid") && i + 1 < argc) pgid = atoi(argv[++i]);
        else { fprintf(stderr, "rss: bad argument %s\n", argv[i]); return 2; }
    }
    long hwm = 0, rss = 0;
    int n = 0;
    DIR *d = opendir("/proc");
    struct dirent *e;
    while (d && (e = readdir(d))) {
        if (!isdigit((unsigned char)e->d_name[0])) continue;
        int pid = atoi(e->d_name), pg;
        if (read_stat(pid, &pg, NULL) || pg != pgid) continue;
        long h = status_kb(pid, "VmHWM"), r = status_kb(pid, "VmRSS");
        if (h > 0) hwm += h;
        if (r > 0) rss += r;
        n++;
    }
    if (d) closedir(d);
    printf("hwm_kb %ld\nrss_kb %ld\nrss_nprocs %d\n", hwm, rss, n);
    return 0;
}

int main(int argc, char **argv) {
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (argc < 2) { fprintf(stderr, "usage: xprobe watch|cpu|rss ...\n"); return 2; }
    if (!strcmp(argv[1], "watch")) return cmd_watch(argc - 2, argv + 2);
    if (!strcmp(argv[1], "cpu")) return cmd_cpu(argc - 2, argv + 2);
    if (!strcmp(argv[1], "rss")) return cmd_rss(argc - 2, argv + 2);
    fprintf(stderr, "unknown command %s\n", argv[1]);
    return 2;
}
