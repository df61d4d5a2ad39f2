/* An application built against tovu as users build it: the header it compiled against must be
 * the library's version, and the library must open a hidden window with a context on the
 * display the test started. Prints the version string on success. */
#include <tovu/tovu.h>

#include <stdio.h>
#include <string.h>

static void onError(int code, const char* description) {
    fprintf(stderr, "tovu error 0x%08x: %s\n", code, description);
}

int main(void) {
    int major = -1, minor = -1, revision = -1;
    tovuGetVersion(&major, &minor, &revision);
    if (major != TOVU_VERSION_MAJOR || minor != TOVU_VERSION_MINOR ||
        revision != TOVU_VERSION_REVISION) {
        fprintf(stderr, "header %d.%d.%d, library %d.%d.%d\n", TOVU_VERSION_MAJOR,
                TOVU_VERSION_MINOR, TOVU_VERSION_REVISION, major, minor, revision);
        return 1;
    }
    char number[40];
    snprintf(number, sizeof number, "%d.%d.%d ", major, minor, revision);
    const char* version = tovuGetVersionString();
    if (!version || strncmp(version, number, strlen(number)) != 0) {
        fprintf(stderr, "version string \"%s\" does not start with \"%s\"\n",
                version ? version : "(null)", number);
        return 1;
    }

    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    TovuWindow* window = tovuCreateWindow(64, 48, "consumer", NULL, NULL);
    if (!window) {
        tovuTerminate();
        return 1;
    }
    tovuMakeContextCurrent(window);
    const int ok = tovuGetCurrentContext() == window && tovuGetProcAddress("glClear") != NULL;
    tovuDestroyWindow(window);
    tovuTerminate();
    if (!ok) {
        fprintf(stderr, "no current context or no glClear\n");
        return 1;
    }
    printf("%s\n", version);
    return 0;
}
