/* triangle: one triangle on an OpenGL 3.3 core context.
 *
 *   triangle              run until the window is closed (or Escape)
 *   triangle --frames N   draw N frames, check a pixel of the last one, exit
 *
 * The GL 1.1 functions come from the system's GL library; the GL 3.3 ones it needs are looked up
 * with tovuGetProcAddress once the context is current, on every platform (a loader such as
 * libepoxy would do the same for all of them).
 */
#include <tovu/tovu.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Each entry pairs a pointer type with a function name. The list is expanded twice, once to
   declare the pointers and once to fill them, so a GL 3.3 function added here is both declared and
   loaded. */
#define GL33_FUNCTIONS(X)                                  \
    X(PFNGLCREATESHADERPROC, glCreateShader)               \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)               \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)             \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                 \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)       \
    X(PFNGLDELETESHADERPROC, glDeleteShader)               \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)             \
    X(PFNGLATTACHSHADERPROC, glAttachShader)               \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                 \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)               \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                   \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)             \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)         \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)         \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)   \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                   \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                   \
    X(PFNGLBUFFERDATAPROC, glBufferData)                   \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)             \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer) \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)

/* Expands to lines such as "static PFNGLCREATESHADERPROC glCreateShader;". The pointers start as
   NULL, so none may be called before loadGL has returned 1. */
#define DECLARE(type, name) static type name;
GL33_FUNCTIONS(DECLARE)

/* Needs the context current: entry points may differ between contexts (WGL hands them out per
 * context). A name the context lacks answers NULL. */
static int loadGL(void) {
/* #name turns the entry into the string to look up. The return leaves loadGL itself at the first
   name that is not found, with the later pointers still NULL. */
#define LOAD(type, name) \
    if (!(name = (type)tovuGetProcAddress(#name))) return 0;
    GL33_FUNCTIONS(LOAD)
    return 1;
}

/* Location 0 must match the attribute index given to glVertexAttribPointer in main. Positions go
   to clip space unchanged, so the corners are written in -1 to 1. */
static const char* const vertexSource =
    "#version 330 core\n"
    "layout(location = 0) in vec2 position;\n"
    "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
/* This colour reads back as about 255, 128, 0, the values main checks at the centre; change both
   together. */
static const char* const fragmentSource =
    "#version 330 core\n"
    "out vec4 color;\n"
    "void main() { color = vec4(1.0, 0.5, 0.0, 1.0); }\n";

static void onError(int code, const char* description) {
    fprintf(stderr, "tovu error 0x%08x: %s\n", code, description);
}

static void onKey(TovuWindow* window, int key, int scancode, int action, int mods) {
    (void)scancode;
    (void)mods;
    /* Only sets the close flag. The loop in main tests it before the next frame, so the cleanup
       after the loop still runs. */
    if (key == TOVU_KEY_ESCAPE && action == TOVU_PRESS) tovuSetWindowShouldClose(window, 1);
}

/* A pixel read back matches a colour up to rounding. */
static int matches(const unsigned char* pixel, int red, int green, int blue) {
    /* The bytes are promoted to int, so the differences can be negative before abs. Half intensity
       is 127.5 of 255, and either 127 or 128 passes against 128. */
    return abs(pixel[0] - red) <= 2 && abs(pixel[1] - green) <= 2 && abs(pixel[2] - blue) <= 2;
}

/* Returns the shader even when compilation failed, after printing the log. Linking then fails too,
   and buildProgram reports it by returning 0. */
static GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, NULL);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, NULL, log);
        fprintf(stderr, "shader: %s\n", log);
    }
    return shader;
}

static GLuint buildProgram(void) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    /* An attached shader is only marked for deletion here; it goes away with the program. */
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok ? program : 0;
}

int main(int argc, char** argv) {
    /* The frame counter starts at 0 and counts up, so it never equals -1 and the loop runs until
       the window is closed. */
    long frames = argc == 3 && !strcmp(argv[1], "--frames") ? strtol(argv[2], NULL, 10) : -1;

    tovuSetErrorCallback(onError);
    if (!tovuInit()) return 1;

    /* Hints apply to windows created afterwards, so they must come before tovuCreateWindow. */
    tovuWindowHint(TOVU_CONTEXT_VERSION_MAJOR, 3);
    tovuWindowHint(TOVU_CONTEXT_VERSION_MINOR, 3);
    tovuWindowHint(TOVU_OPENGL_PROFILE, TOVU_OPENGL_CORE_PROFILE);
    tovuWindowHint(TOVU_OPENGL_FORWARD_COMPAT, TOVU_TRUE);
    TovuWindow* window = tovuCreateWindow(320, 240, "tovu triangle", NULL, NULL);
    if (!window) {
        tovuTerminate();
        return 1;
    }
    tovuSetKeyCallback(window, onKey);
    tovuMakeContextCurrent(window);
    tovuSwapInterval(1);
    if (!loadGL()) {
        fprintf(stderr, "OpenGL 3.3 is not available\n");
        tovuTerminate();
        return 1;
    }
    printf("OpenGL %s\n", (const char*)glGetString(GL_VERSION));

    static const float corners[] = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
    GLuint vertexArray, buffer;
    glGenVertexArrays(1, &vertexArray);
    /* A core profile needs a bound vertex array to draw. This one records the attribute setup
       below, so it must be bound first. */
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    /* Two floats per corner, 8 bytes apart. NULL is an offset of 0 into the buffer bound to
       GL_ARRAY_BUFFER at this call. */
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), NULL);
    glEnableVertexAttribArray(0);
    GLuint program = buildProgram();
    glUseProgram(program);

    /* A failed build gives program 0, so the loop is skipped and the exit code is 1. */
    int status = program ? 0 : 1;
    for (long frame = 0; !status && !tovuWindowShouldClose(window) && frame != frames; frame++) {
        int width, height;
        tovuGetFramebufferSize(window, &width, &height);
        glViewport(0, 0, width, height);
        glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, 3);

        if (frame + 1 == frames) {
            /* The centre lies inside the triangle, a bottom corner outside it. */
            unsigned char inside[4], outside[4];
            /* Read before the swap, since the back buffer's contents are undefined after it. At
               mid-height the triangle spans x from -0.4 to 0.4, well around the centre. */
            glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
            glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
            printf("centre %d %d %d, corner %d %d %d\n", inside[0], inside[1], inside[2],
                   outside[0], outside[1], outside[2]);
            /* The corner shows the clear colour: 0.1 * 255 = 25.5, taken as 26, and 0.2 * 255 =
               51. */
            if (!matches(inside, 255, 128, 0) || !matches(outside, 26, 26, 51)) status = 1;
        }
        tovuSwapBuffers(window);
        tovuPollEvents();
    }

    /* The GL objects are deleted while the context still exists, so before tovuTerminate. A
       program of 0 is silently ignored. */
    glDeleteProgram(program);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    tovuTerminate();
    return status;
}
