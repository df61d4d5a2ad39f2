/* A triangle in the browser: an OpenGL ES 3.0 (WebGL 2) context on the page's canvas, drawn
 * each frame from emscripten_set_main_loop, with the library's events printed to the page's
 * console. The form every web program takes: the browser calls frame(), which polls and draws
 * and returns.
 */
#include <tovu/tovu.h>

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>

#include <stdio.h>

/* main creates the window, links one program and fills one vertex array, then hands frame to the
   browser's loop. As frame takes no arguments, it reaches the window through this static. The
   program and vertex array are bound once in main and stay bound, so frame only has to poll, set
   the viewport, clear, draw and swap. */
static TovuWindow* window;
static GLuint program;

static const char* vertexSource =
    "#version 300 es\n"
    "in vec2 position;\n"
    "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
static const char* fragmentSource =
    "#version 300 es\n"
    "precision mediump float;\n"
    "out vec4 color;\n"
    "void main() { color = vec4(1.0, 0.5, 0.0, 1.0); }\n";

static void onError(int code, const char* description) {
    fprintf(stderr, "tovu error 0x%08X: %s\n", code, description);
}

static void onKey(TovuWindow* w, int key, int scancode, int action, int mods) {
    (void)w;
    printf("key %d (scan code %d) %s, mods 0x%x\n", key, scancode,
           action == TOVU_PRESS ? "pressed" : (action == TOVU_RELEASE ? "released" : "repeated"),
           mods);
}

static void onSize(TovuWindow* w, int width, int height) {
    (void)w;
    printf("framebuffer %d x %d\n", width, height);
}

static GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, NULL);
    glCompileShader(shader);
    return shader;
}

static void frame(void) {
    int width = 0, height = 0;
    tovuPollEvents();
    /* Read after polling on each frame, so the viewport follows a resize without onSize storing
       anything. */
    tovuGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    tovuSwapBuffers(window);
}

int main(void) {
    static const float vertices[] = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
    GLuint vertexArray, buffer;

    /* Set before tovuInit so that a failure to initialise is printed too. */
    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;
    tovuWindowHint(TOVU_CLIENT_API, TOVU_OPENGL_ES_API);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 3);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, 0);
    window = tovuCreateWindow(400, 300, "tovu triangle", NULL, NULL);
    if (!window) return 1;
    tovuSetKeyCallback(window, onKey);
    tovuSetFramebufferSizeCallback(window, onSize);
    /* Creation leaves the new context not current, and the gl calls below need a current one. */
    tovuMakeContextCurrent(window);
    printf("%s: %s\n", tovuGetVersionString(), (const char*)glGetString(GL_VERSION));

    program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertexSource));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentSource));
    /* An attribute binding takes effect at the next link, so this must precede glLinkProgram;
       index 0 is the one enabled and described below. */
    glBindAttribLocation(program, 0, "position");
    glLinkProgram(program);
    glUseProgram(program);

    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    /* Stride 0 means tightly packed: two floats make 8 bytes a vertex, so the 24-byte buffer holds
       the 3 vertices frame draws. NULL is offset 0 in the bound buffer. */
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, NULL);

    /* The browser calls frame() before each repaint; main returns into the browser. */
    emscripten_set_main_loop(frame, 0, 1);
    /* Not reached: the final argument 1 above makes that call leave main through a JavaScript
       exception. */
    return 0;
}
