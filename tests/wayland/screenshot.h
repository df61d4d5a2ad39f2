// What weston shows, read back: weston-screenshooter (weston started with --debug) writes the
// output as a PNG, ImageMagick turns it into a PPM, and the pixels are found by colour.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row from the top

    bool ok() const { return width > 0 && height > 0; }
    uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
        return pixels[static_cast<size_t>(y) * width + x];
    }

    // The smallest rectangle holding every pixel of the colour; width 0 when there is none.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Box find(uint32_t colour) const {
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (at(x, y) == colour) {
                    if (x < left) left = x;
                    if (x > right) right = x;
                    if (y < top) top = y;
                    if (y > bottom) bottom = y;
                }
        if (right < 0) return {};
        return {left, top, right - left + 1, bottom - top + 1};
    }

    // Takes one of the compositor this process reaches (WAYLAND_DISPLAY, XDG_RUNTIME_DIR).
    static Screenshot take() {
        Screenshot shot;
        char templ[] = "/tmp/tovu-screenshot-XXXXXX";
        const char* dir = mkdtemp(templ);
        if (!dir) return shot;
        const std::string folder = dir;
        const std::string command = "cd '" + folder +
                                    "' && weston-screenshooter >/dev/null 2>&1 && convert "
                                    "wayland-screenshot-*.png shot.ppm >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) shot = readPpm(folder + "/shot.ppm");
        std::system(("rm -rf '" + folder + "'").c_str());
        return shot;
    }

private:
    static Screenshot readPpm(const std::string& path) {
        Screenshot shot;
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int width = 0, height = 0, maximum = 0;
        in >> magic >> width >> height >> maximum;
        in.get();  // the one white-space character before the pixels
        if (!in || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return shot;
        std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 3);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!in) return shot;
        shot.width = width;
        shot.height = height;
        shot.pixels.resize(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < shot.pixels.size(); i++)
            shot.pixels[i] = static_cast<uint32_t>(bytes[3 * i]) << 16 |
                             static_cast<uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
        return shot;
    }
};
