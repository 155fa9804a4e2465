#include "tools/icon_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/sim/sim_control.h"
#include "platform/common/output_file.h"
#include "tools/png_writer.h"

namespace {

// One source pixel's share of an icon pixel along one axis.
struct Share {
    int source;
    uint32_t weight;
};

// Along an axis of `side` source pixels mapped onto `size` icon pixels, measured in units where a
// source pixel is `size` long and an icon pixel `side` long, so that every overlap is a whole
// number: each icon pixel's weights add up to `side`. Whole numbers keep the icon the same on
// every build, whatever the compiler does with floating point.
std::vector<std::vector<Share>> sharesAlong(int side, int size) {
    std::vector<std::vector<Share>> shares(static_cast<size_t>(size));
    for (int target = 0; target < size; ++target) {
        const int64_t start = static_cast<int64_t>(target) * side;
        const int64_t end = start + side;
        for (int64_t source = start / size; source * size < end; ++source) {
            const int64_t overlap = std::min((source + 1) * size, end) - std::max(source * size, start);
            shares[static_cast<size_t>(target)].push_back(Share{static_cast<int>(source), static_cast<uint32_t>(overlap)});
        }
    }
    return shares;
}

}  // namespace

void makeIcon(const unsigned char* rgbTopFirst, int width, int height, int size, std::vector<unsigned char>* icon) {
    const int side = std::max(1, std::min(width, height) / 2);
    const int left = (width - side) / 2;
    const int top = (height - side) / 2;
    const std::vector<std::vector<Share>> shares = sharesAlong(side, size);
    const size_t iconRow = static_cast<size_t>(size) * 3;
    // Across first: each source row of the square becomes `size` weighted sums.
    std::vector<uint64_t> across(static_cast<size_t>(side) * iconRow, 0);
    for (int row = 0; row < side; ++row) {
        const unsigned char* source = rgbTopFirst + (static_cast<size_t>(top + row) * width + left) * 3;
        for (int column = 0; column < size; ++column) {
            for (const Share& share : shares[static_cast<size_t>(column)]) {
                for (int channel = 0; channel < 3; ++channel) {
                    across[row * iconRow + column * 3 + channel] += share.weight * source[share.source * 3 + channel];
                }
            }
        }
    }
    // Then down: the sums of each icon pixel's area, side * side times its mean.
    std::vector<uint64_t> area(static_cast<size_t>(size) * iconRow, 0);
    uint64_t brightest = 0;
    for (int row = 0; row < size; ++row) {
        for (const Share& share : shares[static_cast<size_t>(row)]) {
            for (size_t index = 0; index < iconRow; ++index) {
                area[row * iconRow + index] += share.weight * across[share.source * iconRow + index];
            }
        }
        brightest = std::max(brightest, *std::max_element(area.begin() + row * iconRow, area.begin() + (row + 1) * iconRow));
    }
    icon->assign(area.size(), 0);
    if (brightest == 0) {
        return;
    }
    for (size_t index = 0; index < area.size(); ++index) {
        (*icon)[index] = static_cast<unsigned char>((area[index] * 255 + brightest / 2) / brightest);
    }
}

bool writeShownPng(const char* path, int iconSize) {
    int width = 0;
    int height = 0;
    const unsigned char* image = sim::shownImage(&width, &height);
    if (image == nullptr) {
        std::fprintf(stderr, "tarnive-capture: no window showed a frame, %s not written\n", path);
        return true;
    }
    std::vector<unsigned char> icon;
    if (iconSize > 0) {
        makeIcon(image, width, height, iconSize, &icon);
        image = icon.data();
        width = iconSize;
        height = iconSize;
    }
    std::vector<unsigned char> file;
    if (!encodePng(image, width, height, &file)) {
        OutputFile output;
        output.path = path;
        failOutput(&output, "the PNG encoder failed");
        return finishOutput(&output);
    }
    return writeWholeFile(path, file.data(), file.size());
}
