// A small program for the two-process preference store test: opens the store
// of a data folder as the game does, once the parent says go, sets a few
// values and reports each one on stdout after its set has returned.
//
//   velkira-test-prefs-writer <data folder> <tag> <count>
//
// Waits for one byte on stdin before opening (so two writers start together),
// prints "set <key> <value>" per value, exits 2 when it had to run without a
// store, 3 when it moved a store aside, 4 when a set failed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/core/log.h"
#include "platform/system/prefs.h"

int main(int argc, char** argv) {
    if (argc != 4) return 64;
    vk::log::setLevel(vk::LogLevel::Off);
    char go = 0;
    if (::read(0, &go, 1) != 1) return 65;
    auto prefs = vk::openPreferences(argv[1]);
    auto* sql = dynamic_cast<vk::SqlitePreferences*>(prefs.get());
    if (!sql) return 2;
    if (!sql->movedAside().empty()) return 3;
    std::string tag = argv[2];
    int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        std::string key = tag + "." + std::to_string(i);
        if (!prefs->setInt(key, i * 7 + 1)) return 4;
        std::printf("set %s %d\n", key.c_str(), i * 7 + 1);
        std::fflush(stdout);
    }
    return 0;
}
