/* Reads a FIFO the way a sound card would: BYTE_RATE bytes a second, in
 * 10 ms blocks. Each writer's session (the FIFO opened, written, closed) goes
 * to OUT.N.raw; OUT.N.first holds the time, in 100 ns units as Wine's
 * performance counter counts, at which the first non-zero byte of
 * that session was read (CLOCK_MONOTONIC_RAW, which Wine's counter follows),
 * and OUT.N.done appears once the session has ended. A writer that opens the
 * FIFO before then joins the same session. Runs until killed.
 * Usage: paced-reader FIFO OUT BYTE_RATE */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long clock_ns(clockid_t clock)
{
    struct timespec ts;
    clock_gettime(clock, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void sleep_until(long long deadline)
{
    struct timespec ts = {deadline / 1000000000LL, deadline % 1000000000LL};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, NULL) == EINTR)
        ;
}

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        fprintf(stderr, "usage: %s FIFO OUT BYTE_RATE\n", argv[0]);
        return 2;
    }
    const long rate = atol(argv[3]);
    const size_t block = (size_t)(rate / 100);
    char* buffer = malloc(block);
    char name[4096];
    for (int session = 0;; ++session)
    {
        const int fifo = open(argv[1], O_RDONLY);
        if (fifo < 0)
            return 1;
        /* A small pipe, so that the writer is held close to the reader's pace. */
        fcntl(fifo, F_SETPIPE_SZ, (int)block);
        snprintf(name, sizeof name, "%s.%d.raw", argv[2], session);
        FILE* out = fopen(name, "wb");
        int seen = 0;
        long long next = clock_ns(CLOCK_MONOTONIC);
        for (;;)
        {
            size_t got = 0;
            ssize_t n = 0;
            while (got < block && (n = read(fifo, buffer + got, block - got)) > 0)
            {
                if (!seen)
                    for (ssize_t i = 0; i < n; ++i)
                        if (buffer[got + i] != 0)
                        {
                            seen = 1;
                            snprintf(name, sizeof name, "%s.%d.first", argv[2], session);
                            FILE* first = fopen(name, "w");
                            fprintf(first, "%lld\n", clock_ns(CLOCK_MONOTONIC_RAW) / 100);
                            fclose(first);
                            break;
                        }
                got += (size_t)n;
            }
            fwrite(buffer, 1, got, out);
            fflush(out);
            if (n <= 0)
                break;
            next += 10000000LL;
            sleep_until(next);
        }
        fclose(out);
        close(fifo);
        snprintf(name, sizeof name, "%s.%d.done", argv[2], session);
        fclose(fopen(name, "w"));
    }
}
