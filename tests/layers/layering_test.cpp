// The source folders include only downward: core <- linux services <- backends <- dispatcher.
// Reads every quoted #include of src/ and checks it against the table of which folder may
// include which; a backend including another backend, or any folder a higher one, fails. The
// library's objects are read too: a folder that declares another's function for itself (and so
// needs no include) still may not call upward or into another backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each folder of src/ and the other folders its files may include. glx is X11's context module
// and includes x11; egl is a module at the backends' level that Wayland uses. A folder missing
// here fails the check until it is given its place.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"core", {}},
    {"linux", {"core"}},
    {"x11", {"core", "linux"}},
    {"glx", {"core", "linux", "x11"}},
    {"egl", {"core", "linux"}},
    {"wayland", {"core", "linux", "egl"}},
    {"web", {"core", "egl"}},
    {"win32", {"core"}},
    {"wgl", {"core", "win32"}},
    {"dispatch", {"core", "linux", "x11", "glx", "egl", "wayland"}},
};

// Headers the build generates from the Wayland protocols: part of the Wayland backend.
bool isProtocolHeader(const std::string& name) {
    const std::string suffix = "-protocol.h";
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool mayInclude(const std::string& folder, const std::string& target) {
    if (folder == target) return true;
    const auto row = kMayInclude.find(folder);
    return row != kMayInclude.end() && row->second.count(target) > 0;
}

// The quoted name of an #include line ("#  include" too), or empty.
std::string quotedInclude(const std::string& line) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"') return {};
    const size_t end = line.find('"', at + 1);
    if (end == std::string::npos) return {};
    return line.substr(at + 1, end - at - 1);
}

bool isSource(const fs::path& path) {
    static const std::set<std::string> kEndings = {".h", ".hpp", ".c", ".cpp", ".inc"};
    return kEndings.count(path.extension().string()) > 0;
}

// One line per include that goes against the table, naming the file and line.
std::vector<std::string> layeringFaults(const fs::path& root) {
    std::vector<std::string> faults;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || !isSource(entry.path())) continue;
        const fs::path relative = fs::relative(entry.path(), root);
        const std::string where = relative.generic_string();
        const std::string folder = relative.begin()->string();
        if (relative.parent_path().empty() || kMayInclude.count(folder) == 0) {
            faults.push_back(where + ": in a folder the layer table does not know");
            continue;
        }
        std::ifstream file(entry.path());
        std::string line;
        for (int number = 1; std::getline(file, line); number++) {
            const std::string name = quotedInclude(line);
            if (name.empty()) continue;
            const std::string at = where + ":" + std::to_string(number) + " includes \"" + name;
            const size_t slash = name.find('/');
            if (slash == std::string::npos) {
                if (fs::exists(entry.path().parent_path() / name)) continue;
                if (isProtocolHeader(name) && mayInclude(folder, "wayland")) continue;
                faults.push_back(at + "\", a file its folder does not have");
                continue;
            }
            const std::string target = name.substr(0, slash);
            if (target == "tovu") continue;  // the public headers
            if (!mayInclude(folder, target))
                faults.push_back(at + "\": " + folder + " may not include " + target);
        }
    }
    return faults;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// ---- references between the folders' objects ----

// A folder may refer to the functions and data of the folders it may include, and the X11
// backend to those of its context module (GLX), whose functions it declares itself. The core
// refers upward only to the platform contract (_tovuPlatform*), which the build defines above it.
bool mayRefer(const std::string& folder, const std::string& target, const std::string& symbol) {
    if (mayInclude(folder, target)) return true;
    if (folder == "x11" && target == "glx") return true;
    return folder == "core" && symbol.rfind("_tovuPlatform", 0) == 0;
}

// The library's own names an object defines and uses (the prefix check keeps them all
// prefixed; the tool chain's and the system's names are left out).
struct ObjectSymbols {
    std::string name;
    std::string folder;
    std::set<std::string> defined, used;
};

bool isLibraryName(const std::string& name) {
    return name.rfind("_tovu", 0) == 0 || name.rfind("tovu", 0) == 0 || name.rfind("Tovu", 0) == 0;
}

std::vector<std::string> referenceFaults(const std::vector<ObjectSymbols>& objects) {
    std::map<std::string, std::string> definedIn;
    for (const ObjectSymbols& object : objects)
        for (const std::string& symbol : object.defined) definedIn[symbol] = object.folder;
    std::vector<std::string> faults;
    for (const ObjectSymbols& object : objects) {
        for (const std::string& symbol : object.used) {
            const auto definition = definedIn.find(symbol);
            if (definition == definedIn.end() || definition->second == object.folder) continue;
            if (!mayRefer(object.folder, definition->second, symbol))
                faults.push_back(object.name + " refers to " + symbol + " of " +
                                 definition->second);
        }
    }
    return faults;
}

// The library's names nm lists for an object: its global definitions, or what it uses. A
// function's name stops before its parameters.
std::set<std::string> librarySymbols(const fs::path& object, bool defined) {
    const std::string command =
        std::string("nm -C ") + (defined ? "--defined-only -g '" : "-u '") + object.string() + "'";
    std::set<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    char buffer[4096];
    while (fgets(buffer, sizeof(buffer), pipe)) {
        std::string line(buffer);
        // "0000000000000000 T name(...)" or "                 U name(...)"
        const size_t type = line.find_first_not_of(' ', defined ? line.find(' ') : 0);
        if (type == std::string::npos || type + 2 > line.size()) continue;
        std::string name = line.substr(type + 2);
        name = name.substr(0, name.find_first_of("(\n"));
        if (isLibraryName(name)) names.insert(name);
    }
    pclose(pipe);
    return names;
}

TEST(Layering, LibraryObjectsReferOnlyDownward) {
    const fs::path root = TOVU_OBJECT_DIR;
    ASSERT_TRUE(fs::is_directory(root / "core")) << root;
    std::vector<ObjectSymbols> objects;
    size_t references = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".o") continue;
        const fs::path relative = fs::relative(entry.path(), root);
        ObjectSymbols object{relative.generic_string(), relative.begin()->string(),
                             librarySymbols(entry.path(), true),
                             librarySymbols(entry.path(), false)};
        references += object.used.size();
        objects.push_back(std::move(object));
    }
    ASSERT_GT(objects.size(), 10u);
    ASSERT_GT(references, 100u) << "nm listed no use of the library's names";
    const std::vector<std::string> faults = referenceFaults(objects);
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(Layering, ReferenceCheckFindsCallsUpwardAndAcrossBackends) {
    struct Case {
        const char* what;
        const char* folder;
        const char* symbol;
        const char* definedIn;
        bool fault;
    };
    const Case kCases[] = {
        {"Wayland calling X11", "wayland", "_tovuX11GetVersionString", "x11", true},
        {"X11 calling Wayland", "x11", "_tovuWaylandRoundtrip", "wayland", true},
        {"the services calling a backend", "linux", "_tovuX11GetWindowSize", "x11", true},
        {"the services calling the dispatcher", "linux", "_tovuReportInactiveBackend", "dispatch",
         true},
        {"GLX calling Wayland", "glx", "_tovuWaylandConnectionLost", "wayland", true},
        {"EGL calling Wayland", "egl", "_tovuWaylandRoundtrip", "wayland", true},
        {"the core calling a backend's own function", "core", "_tovuX11FindWindowByHandle", "x11",
         true},
        {"the core calling the contract", "core", "_tovuPlatformCreateWindow", "dispatch", false},
        {"the core calling a service of the contract", "core", "_tovuPlatformGetTime", "linux",
         false},
        {"the dispatcher calling a backend", "dispatch", "_tovuWaylandInit", "wayland", false},
        {"X11 calling its context module", "x11", "_tovuInitContextAPI", "glx", false},
        {"GLX calling X11", "glx", "_tovuGrabXErrorHandler", "x11", false},
        {"Wayland calling EGL", "wayland", "_tovuEGLInit", "egl", false},
        {"a backend calling the services", "wayland", "_tovuMonotonicSeconds", "linux", false},
        {"a backend using the core's record", "x11", "_tovu", "core", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<ObjectSymbols> objects = {
            {"user.o", c.folder, {}, {c.symbol}},
            {"definition.o", c.definedIn, {c.symbol}, {}},
        };
        EXPECT_EQ(referenceFaults(objects).size(), c.fault ? 1u : 0u);
    }
}

TEST(Layering, SourceFoldersIncludeOnlyDownward) {
    const fs::path root = fs::path(TOVU_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(root / "core")) << root;
    const std::vector<std::string> faults = layeringFaults(root);
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// A table with a cycle would let two folders include each other.
TEST(Layering, TableHasNoCycle) {
    std::map<std::string, int> state;  // 1 on the current path, 2 done
    std::vector<std::string> cycle;
    auto visit = [&](auto&& self, const std::string& folder) -> bool {
        if (state[folder] == 2) return true;
        if (state[folder] == 1) {
            cycle.push_back(folder);
            return false;
        }
        state[folder] = 1;
        const auto row = kMayInclude.find(folder);
        if (row != kMayInclude.end())
            for (const std::string& target : row->second)
                if (!self(self, target)) {
                    cycle.push_back(folder);
                    return false;
                }
        state[folder] = 2;
        return true;
    };
    for (const auto& row : kMayInclude) {
        ASSERT_TRUE(visit(visit, row.first)) << joined(cycle);
        for (const std::string& target : row.second)
            EXPECT_TRUE(kMayInclude.count(target)) << row.first << " names " << target;
    }
}

// The check itself, on small trees of one or two files: what it must refuse and let through.
TEST(Layering, CheckFindsEveryKindOfUpwardOrSidewaysInclude) {
    struct File {
        const char* path;
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<File> files;
        size_t faults;
    };
    const Case kCases[] = {
        {"core including the services",
         {{"core/a.cpp", "#include \"linux/linux_services.h\"\n"}},
         1},
        {"services including a backend", {{"linux/a.cpp", "#include \"x11/x11_internal.h\"\n"}}, 1},
        {"backend including the dispatcher",
         {{"x11/a.cpp", "#include \"dispatch/linux_platform.h\"\n"}},
         1},
        {"X11 including Wayland", {{"x11/a.h", "#include \"wayland/wayland_internal.h\"\n"}}, 1},
        {"Wayland including X11", {{"wayland/a.cpp", "  #  include \"x11/x11_platform.h\"\n"}}, 1},
        {"Wayland including GLX", {{"wayland/a.cpp", "#include \"glx/glx_internal.h\"\n"}}, 1},
        {"EGL including Wayland", {{"egl/a.cpp", "#include \"wayland/wayland_internal.h\"\n"}}, 1},
        {"Windows including the services", {{"win32/a.cpp", "#include \"linux/uri_list.h\"\n"}}, 1},
        {"a folder the table lacks", {{"vulkan/a.cpp", "#include \"core/internal.h\"\n"}}, 1},
        {"a file directly in src", {{"a.cpp", "\n"}}, 1},
        {"a protocol header outside Wayland",
         {{"x11/a.cpp", "#include \"xdg-shell-protocol.h\"\n"}},
         1},
        {"a plain name its folder lacks", {{"x11/a.cpp", "#include \"missing.h\"\n"}}, 1},
        {"every fault of a file",
         {{"core/a.cpp",
           "#include \"x11/a.h\"\n#include \"wayland/b.h\"\n#include \"core/c.h\"\n"}},
         2},
        {"GLX including X11", {{"glx/a.cpp", "#include \"x11/x11_internal.h\"\n"}}, 0},
        {"Wayland including EGL", {{"wayland/a.cpp", "#include \"egl/egl_internal.h\"\n"}}, 0},
        {"the dispatcher including both backends",
         {{"dispatch/a.h",
           "#include \"x11/x11_platform.h\"\n#include \"wayland/wayland_platform.h\"\n"}},
         0},
        {"a backend including the services and core",
         {{"x11/a.h", "#include \"linux/linux_services.h\"\n#include \"core/internal.h\"\n"}},
         0},
        {"the public headers", {{"x11/a.cpp", "#include \"tovu/tovu_native.h\"\n"}}, 0},
        {"a generated protocol header in Wayland",
         {{"wayland/a.h", "#include \"xdg-shell-client-protocol.h\"\n"}},
         0},
        {"a file of its own folder by plain name",
         {{"x11/a.cpp", "#include \"b.h\"\n"}, {"x11/b.h", "\n"}},
         0},
        {"system headers and commented includes",
         {{"core/a.cpp",
           "#include <X11/Xlib.h>\n// #include \"x11/a.h\"\n#define X \"x11/a.h\"\n"}},
         0},
    };
    const fs::path base =
        fs::path(testing::TempDir()) / ("tovu-layering-" + std::to_string(getpid()));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(base);
        for (const File& file : c.files) {
            const fs::path path = base / file.path;
            fs::create_directories(path.parent_path());
            std::ofstream(path) << file.text;
        }
        const std::vector<std::string> faults = layeringFaults(base);
        EXPECT_EQ(faults.size(), c.faults) << joined(faults);
    }
    fs::remove_all(base);
}

}  // namespace
