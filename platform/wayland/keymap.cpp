// The keyboard's keymap, as the compositor sends it (xkbcommon's text format), and which virtual
// key each key stands for: the keysyms of the first two levels in the layout in effect, as the X
// backend reads its server's map. A new keymap or a switch of layout makes the table again.
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>

#include "platform/wayland/wayland_layer.h"

namespace wayland {

namespace {

// A null state or keymap means no keymap is in effect. The context outlives each keymap: it is
// made at the first one and reused until forgetKeymap.
xkb_context* context = nullptr;
xkb_keymap* keymap = nullptr;
xkb_state* state = nullptr;
// The effective layout the table was last made for; noteModifiers compares with it to tell when
// the table is stale.
xkb_layout_index_t tableLayout = 0;

// By evdev key code; xkbcommon's key codes are 8 above.
const unsigned int tableSize = 256;
// Zero marks a key that stands for no virtual key.
int virtualKeyOf[tableSize];

int virtualKeyOfKeysym(xkb_keysym_t keysym) {
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) {
        return static_cast<int>('A' + (keysym - XKB_KEY_a));
    }
    // These keysyms have the values of their ASCII characters, which are the virtual key codes
    // too, so they pass through unchanged.
    if ((keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) || (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9)) {
        return static_cast<int>(keysym);
    }
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12) {
        return static_cast<int>(VK_F1 + (keysym - XKB_KEY_F1));
    }
    switch (keysym) {
        case XKB_KEY_Escape:
            return VK_ESCAPE;
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter:
            return VK_RETURN;
        case XKB_KEY_space:
            return VK_SPACE;
        default:
            return 0;
    }
}

// Clearing first matters: the loops below fill only entries that are still zero, so an old
// layout's keys would otherwise stay.
void makeTable() {
    std::memset(virtualKeyOf, 0, sizeof virtualKeyOf);
    if (keymap == nullptr) {
        return;
    }
    tableLayout = state != nullptr ? xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE) : 0;
    for (unsigned int key = 0; key < tableSize; ++key) {
        const xkb_keycode_t keycode = key + 8;
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, keycode);
        if (layouts == 0) {
            continue;
        }
        // A key may have fewer layouts than the keymap: with layout 1 in effect, a key that has
        // only one is read from its layout 0.
        const xkb_layout_index_t layout = tableLayout < layouts ? tableLayout : 0;
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, keycode, layout);
        // The first keysym with a virtual key wins. Where a key gives ampersand plain and 1
        // shifted, level 0 yields 0 and level 1 yields '1', so the key counts as the digit.
        for (xkb_level_index_t level = 0; level < levels && level < 2 && virtualKeyOf[key] == 0; ++level) {
            const xkb_keysym_t* keysyms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, level, &keysyms);
            for (int index = 0; index < count && virtualKeyOf[key] == 0; ++index) {
                virtualKeyOf[key] = virtualKeyOfKeysym(keysyms[index]);
            }
        }
    }
}

}  // namespace

bool readKeymap(int fd, unsigned int size) {
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid without the descriptor, which is closed here on success and failure
    // alike; the caller must not use it again.
    close(fd);
    if (text == MAP_FAILED) {
        return false;
    }
    if (context == nullptr) {
        context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    }
    xkb_keymap* fresh =
        context != nullptr
            ? xkb_keymap_new_from_string(context, static_cast<const char*>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                                         XKB_KEYMAP_COMPILE_NO_FLAGS)
            : nullptr;
    munmap(text, size);
    // The old keymap, state and table are still untouched here, so text that does not compile
    // leaves the previous keymap working.
    if (fresh == nullptr) {
        return false;
    }
    if (state != nullptr) {
        xkb_state_unref(state);
    }
    if (keymap != nullptr) {
        xkb_keymap_unref(keymap);
    }
    keymap = fresh;
    // A new state has no modifiers down and layout 0 until noteModifiers is next called.
    state = xkb_state_new(keymap);
    makeTable();
    return true;
}

void noteModifiers(unsigned int depressed, unsigned int latched, unsigned int locked, unsigned int group) {
    if (state == nullptr) {
        return;
    }
    xkb_state_update_mask(state, depressed, latched, locked, 0, 0, group);
    // Shift or Control alone leaves the layout as it was, so the table is made again only on a
    // real switch.
    if (xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE) != tableLayout) {
        makeTable();
    }
}

int virtualKeyOfKey(unsigned int key) { return key < tableSize ? virtualKeyOf[key] : 0; }

unsigned char characterOfKey(unsigned int key) {
    if (state == nullptr) {
        return 0;
    }
    // The held modifiers count here, unlike in the table: the A key gives 0x61 plain and 0x41 with
    // Shift. Characters beyond ASCII, such as 0xE9, give 0.
    const uint32_t character = xkb_state_key_get_utf32(state, key + 8);
    return character > 0 && character < 0x80 ? static_cast<unsigned char>(character) : 0;
}

// Afterwards both key lookups answer 0, and readKeymap can start over with a new context.
void forgetKeymap() {
    if (state != nullptr) {
        xkb_state_unref(state);
        state = nullptr;
    }
    if (keymap != nullptr) {
        xkb_keymap_unref(keymap);
        keymap = nullptr;
    }
    if (context != nullptr) {
        xkb_context_unref(context);
        context = nullptr;
    }
    std::memset(virtualKeyOf, 0, sizeof virtualKeyOf);
}

}  // namespace wayland
