// A window's frames as wl_shm buffers, where its GL is answered in memory: a pool of up to three
// XRGB8888 buffers per window, each written again only after the compositor released it.
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>

#include "platform/common/software_gl_frame.h"
#include "platform/wayland/shm_pixels.h"
#include "platform/wayland/wayland_layer.h"

namespace wayland {

namespace {

const int poolSize = 3;
// How long a frame waits for one of its buffers to come back before it is dropped.
const int releasePatience = 100;

struct ShmBuffer {
    wl_buffer* buffer;
    uint32_t* pixels;
    size_t bytes;
    int width;
    int height;
    bool busy;  // attached and not yet released by the compositor
};

std::map<HWND, std::vector<ShmBuffer*>> pools;

void bufferReleased(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; }

const wl_buffer_listener bufferListener = {bufferReleased};

void destroyBuffer(ShmBuffer* buffer) {
    wl_buffer_destroy(buffer->buffer);
    munmap(buffer->pixels, buffer->bytes);
    delete buffer;
}

ShmBuffer* makeBuffer(int width, int height) {
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    const int fd = memfd_create("tarnive-frame", MFD_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    ShmBuffer* made = new ShmBuffer{wl_shm_pool_create_buffer(pool, 0, width, height, width * 4,
                                                              WL_SHM_FORMAT_XRGB8888),
                                    static_cast<uint32_t*>(memory), bytes, width, height, false};
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(made->buffer, &bufferListener, made);
    return made;
}

// A released buffer of that size: one of the pool's, made again at the size where it had another,
// or a new one while the pool is not full. Null while all are with the compositor.
ShmBuffer* freeBuffer(std::vector<ShmBuffer*>& pool, int width, int height) {
    for (ShmBuffer* buffer : pool) {
        if (!buffer->busy && buffer->width == width && buffer->height == height) {
            return buffer;
        }
    }
    for (size_t index = 0; index < pool.size(); ++index) {
        if (!pool[index]->busy) {
            destroyBuffer(pool[index]);
            pool[index] = makeBuffer(width, height);
            ShmBuffer* made = pool[index];
            if (made == nullptr) {
                pool.erase(pool.begin() + static_cast<long>(index));
            }
            return made;
        }
    }
    if (pool.size() < poolSize) {
        ShmBuffer* made = makeBuffer(width, height);
        if (made != nullptr) {
            pool.push_back(made);
        }
        return made;
    }
    return nullptr;
}

}  // namespace

bool attachPixels(WindowRecord& window, const software_gl::Target& target) {
    if (shm == nullptr || target.width <= 0 || target.height <= 0) {
        return false;
    }
    const HWND handle = window.handle;
    ShmBuffer* buffer = freeBuffer(pools[handle], target.width, target.height);
    const long long until = monotonicMilliseconds() + releasePatience;
    while (buffer == nullptr && monotonicMilliseconds() < until) {
        waitForEvents(static_cast<int>(until - monotonicMilliseconds()));
        if (findWindow(handle) == nullptr) {
            return false;
        }
        buffer = freeBuffer(pools[handle], target.width, target.height);
    }
    if (buffer == nullptr) {
        return false;
    }
    // A frame kept as its zoomed source (at the device scale) is zoomed straight into the buffer.
    software_gl::ZoomedSource source;
    if (software_gl::zoomedSource(target, source)) {
        shm_pixels::zoomToXrgb(source.rows, source.rowBytes, source.zoom, target.width, target.height, buffer->pixels,
                               target.width);
    } else {
        shm_pixels::copyToXrgb(software_gl::colourOf(target), target.width, target.height, buffer->pixels,
                               target.width);
    }
    wl_surface_attach(window.surface, buffer->buffer, 0, 0);
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(window.surface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        wl_surface_damage_buffer(window.surface, 0, 0, target.width, target.height);
    } else {
        wl_surface_damage(window.surface, 0, 0, INT32_MAX, INT32_MAX);
    }
    buffer->busy = true;
    return true;
}

void releaseShmBuffers(WindowRecord& window) {
    const auto entry = pools.find(window.handle);
    if (entry == pools.end()) {
        return;
    }
    // Destroyed while the compositor may still show one: the surface goes right after.
    for (ShmBuffer* buffer : entry->second) {
        destroyBuffer(buffer);
    }
    pools.erase(entry);
}

}  // namespace wayland
