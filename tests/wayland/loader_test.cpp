// The loader sends each request by the signature it finds under its proxy's interface name, so
// an interface missing from its list would make every request of that interface return null,
// silently. Every interface the build generates (the glue in the build's wayland-protocols
// folder) must be in the list, with the very description the generated code holds.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "wayland/wayland_internal.h"

namespace {

// The interfaces the generated code defines, by name, from every *-protocol.c in the folder.
std::vector<std::string> generatedInterfaces(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    const std::regex definition(R"(const struct wl_interface (\w+)_interface = \{)");
    while (const dirent* entry = readdir(dir)) {
        const std::string file = entry->d_name;
        if (file.size() < 11 || file.compare(file.size() - 11, 11, "-protocol.c") != 0) continue;
        std::ifstream in(folder + "/" + file);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it)
            names.push_back((*it)[1]);
    }
    closedir(dir);
    return names;
}

TEST(WaylandLoader, KnowsEveryGeneratedInterface) {
    const std::vector<std::string> names = generatedInterfaces(TOVU_WAYLAND_GENERATED_DIR);
    // The core protocol and the extensions the backend binds, at the least.
    ASSERT_GE(names.size(), 30u) << TOVU_WAYLAND_GENERATED_DIR;
    for (const std::string& name : names) {
        const wl_interface* known = _tovuWaylandFindInterface(name.c_str());
        ASSERT_NE(known, nullptr) << name << " is missing from the loader's list";
        EXPECT_STREQ(known->name, name.c_str());
    }
    // The list's entries are the generated descriptions themselves.
    EXPECT_EQ(_tovuWaylandFindInterface("xdg_toplevel"), &xdg_toplevel_interface);
    EXPECT_EQ(_tovuWaylandFindInterface("wl_surface"), &wl_surface_interface);
    EXPECT_EQ(_tovuWaylandFindInterface("no_such_interface"), nullptr);
}

}  // namespace
