#pragma once
// The one entry of a program's module (the window's network, the command
// line's TLS), the module found in the program's library search path (its
// RUNPATH) and never closed: its code runs until the program ends.

namespace httpsms {

// Throws Failure (File) "Cannot load FILE: why" when the module or its
// entry cannot be found.
void* LoadModuleEntry(const char* file, const char* entry);

// The module's table of what it offers: its entry takes nothing and returns
// a pointer to it, so that one symbol is looked up. Throws as LoadModuleEntry.
template <class Table> const Table& LoadModuleTable(const char* file, const char* entry) {
    const auto tableOf = reinterpret_cast<const Table* (*)()>(LoadModuleEntry(file, entry));
    return *tableOf();
}

} // namespace httpsms
