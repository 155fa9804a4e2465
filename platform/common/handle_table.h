// Handles that are small numbers dressed as pointers, over a table of records kept for the whole
// run: record n of a table (index n - 1) is the handle base + n, and records are only ever added,
// never removed nor reused, so a handle names one object for good and a stale one finds a dead
// record. The simulated desktop and the page keep their windows and rendering contexts this way.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace handle_table {

template <typename Handle>
Handle handleOf(uintptr_t base, int number) {
    return reinterpret_cast<Handle>(base + static_cast<uintptr_t>(number));
}
// The handle of record number (from 1) of a table whose handles start after base; null for 0 at base 0.

template <typename Record, typename Handle>
Record* live(std::vector<Record>& table, Handle handle, uintptr_t base = 0) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value <= base || value - base > table.size()) {
        return nullptr;
    }
    Record& record = table[value - base - 1];
    return record.alive ? &record : nullptr;
}
// The record the handle names while it is alive (its `alive` member), or null: a handle of no
// record of the table, or of one since destroyed.

template <typename Record>
int add(std::vector<Record>& table, Record record) {
    table.push_back(std::move(record));
    return static_cast<int>(table.size());
}
// Keeps a new record at the end of the table; its number, from 1.

}  // namespace handle_table
