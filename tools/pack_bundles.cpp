// ttpack <data dir> <output dir>: checks every scene and every template under resources/Prefabs and
// packs each into <output dir>/bundles/<name>.ttb. Run by the build; exits 1 with the faults (and
// writes nothing) when any file is bad, so a broken level never ships.
#include <cstdio>

#include "platform/data/bundle.h"
#include "platform/core/log.h"
#include "platform/data/serialize.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ttpack <data dir> <output dir>\n");
        return 2;
    }
    tt::SetLogEchoLevel(tt::LogLevel::Warning);
    tt::InstallDataLoaders();
    auto faults = tt::PackBundles(argv[1], argv[2]);
    for (const auto& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
    if (!faults.empty()) {
        std::fprintf(stderr, "ttpack: %zu fault(s); no bundles written\n", faults.size());
        return 1;
    }
    return 0;
}
