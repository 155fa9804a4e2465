// The 308 records a pass rotates and draws, in the order cube, inner cloud, outer cloud.
#pragma once

#include <vector>

#include "scene/vertex_table.h"

inline std::vector<Vertex*> drawnRecords() {
    std::vector<Vertex*> records;
    for (int slot = 0; slot < 8; ++slot) {
        records.push_back(&vertexAt(0, slot));
    }
    for (int object = 10; object <= 109; ++object) {
        records.push_back(&vertexAt(object, 0));
    }
    for (int object = 200; object <= 399; ++object) {
        records.push_back(&vertexAt(object, 0));
    }
    return records;
}
