/* A program of API 3.1.1 alone, linked against a library without version nodes as that
 * release's was: it must keep working against a newer library. */
#include <stdio.h>

#include <tovu/tovu.h>

int main(void) {
    if (!tovuInit()) return 2;
    tovuWindowHint(TOVU_VISIBLE, TOVU_FALSE);
    TovuWindow* window = tovuCreateWindow(64, 48, "older", NULL, NULL);
    if (!window) return 3;
    int major = 0, minor = 0, revision = 0;
    tovuGetVersion(&major, &minor, &revision);
    printf("%d.%d.%d %s\n", major, minor, revision, tovuGetVersionString());
    tovuDestroyWindow(window);
    tovuTerminate();
    return 0;
}
