/* Preloaded into every test program of the sanitizer build. Mesa (through libGLX_mesa) and Xlib
 * unload the modules they load at run time (the DRI driver, input-method and locale modules)
 * when a display closes. Memory those modules' globals still point to then looks leaked to
 * LeakSanitizer, with stacks it can no longer name. Keeping every module loaded until the
 * process ends leaves their memory reachable, and whatever leak remains is named properly. */
__attribute__((visibility("default"))) int dlclose(void* handle);

int dlclose(void* handle) {
    (void)handle;
    return 0;
}
