/* Frame counter for scripts/measure-frame-cpu.sh: loaded into a game with LD_PRELOAD, it wraps the
 * calls that present a frame (GLX's buffer swap, and SDL 1.2's and SDL 2's, which games call
 * instead) and appends one line per second of presenting to the file that FRAME_COUNTER_LOG
 * names:
 *
 *     END FRAMES CPU_MS WALL_MS
 *
 * END is the wall-clock time at the end of the interval (seconds since the epoch, as `date +%s.%N`
 * gives it, so that a script can pick the intervals of its own window), FRAMES the frames presented
 * in it, CPU_MS the CPU time of the whole process in it (user and system, every thread) and WALL_MS
 * its length. A swap made inside another wrapped swap (SDL presenting through GLX) counts once.
 *
 * Built by the script: cc -shared -fPIC -O2 -o frame-counter.so frame-counter.c -ldl -lpthread */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static __thread int depth; /* wrapped swaps under way on this thread */
static FILE *log_file;
static double interval_start, interval_cpu;
static long interval_frames;

static double clock_seconds(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void frame_presented(void) {
    pthread_mutex_lock(&lock);
    const double now = clock_seconds(CLOCK_MONOTONIC);
    if (!log_file) {
        const char *path = getenv("FRAME_COUNTER_LOG");
        log_file = fopen(path ? path : "frame-counter.log", "a");
        if (log_file)
            setvbuf(log_file, NULL, _IOLBF, 0);
        interval_start = now;
        interval_cpu = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
    }
    ++interval_frames;
    if (log_file && now - interval_start >= 1.0) {
        const double cpu = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
        fprintf(log_file, "%.3f %ld %.2f %.2f\n", clock_seconds(CLOCK_REALTIME), interval_frames,
                (cpu - interval_cpu) * 1e3, (now - interval_start) * 1e3);
        interval_start = now;
        interval_cpu = cpu;
        interval_frames = 0;
    }
    pthread_mutex_unlock(&lock);
}

/* Defines NAME(PARAMS) calling the real NAME(ARGS) and counting a frame after it. */
#define WRAP_SWAP(name, params, args)                                                              \
    void name params {                                                                             \
        static void(*real) params;                                                                 \
        if (!real)                                                                                 \
            real = (void(*) params)dlsym(RTLD_NEXT, #name);                                        \
        ++depth;                                                                                   \
        if (real)                                                                                  \
            real args;                                                                             \
        if (--depth == 0)                                                                          \
            frame_presented();                                                                     \
    }

WRAP_SWAP(glXSwapBuffers, (void *display, unsigned long drawable), (display, drawable))
WRAP_SWAP(SDL_GL_SwapWindow, (void *window), (window))
WRAP_SWAP(SDL_GL_SwapBuffers, (void), ())
