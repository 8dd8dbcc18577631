#include "sending/Failure.h"
#include "sending/ModuleEntry.h"

#include <dlfcn.h>

namespace httpsms {

void* LoadModuleEntry(const char* file, const char* entry) {
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    const char* problem = nullptr;
    if (handle == nullptr) {
        problem = dlerror();
    } else if (void* found = dlsym(handle, entry)) {
        return found;
    } else {
        problem = dlerror();
    }
    throw Failure::File(Text("Cannot load ") + file + ": " +
                        (problem != nullptr ? problem : "no entry"));
}

} // namespace httpsms
