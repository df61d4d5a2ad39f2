// The source folders include only downward: core <- linux services <- backends <- dispatcher.
// Reads every quoted #include of src/ and checks it against the table of which folder may
// include which; a backend including another backend, or any folder a higher one, fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>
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
