/* One deliberate fault per run, named by the argument. The sanitizer build registers a run of
 * each and passes it only when the run-time reports the fault; printing "continued" afterwards
 * fails it, so a fault that is only reported (recovery left on) counts as missed. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void* volatile sink;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const char* fault = argv[1];
    if (strcmp(fault, "heap-overflow") == 0) {
        /* Through the volatile pointer, so that only the heap's own bounds can catch it. */
        sink = malloc(8);
        char* block = sink;
        volatile char c = block[8];
        (void)c;
        free(block);
    } else if (strcmp(fault, "use-after-free") == 0) {
        char* block = malloc(8);
        free(block);
        volatile char c = block[0];
        (void)c;
    } else if (strcmp(fault, "leak") == 0) {
        sink = malloc(64);
        sink = NULL;
        return 0;
    } else if (strcmp(fault, "signed-overflow") == 0) {
        volatile int big = INT_MAX;
        volatile int sum = big + 1;
        (void)sum;
    } else {
        return 2;
    }
    puts("continued");
    return 0;
}
