// velkira-soundgen: writes the game's synthesised sound clips.
//     velkira-soundgen [assets-folder]
#include <exception>
#include <iostream>

#include "soundgen.h"

// Without an argument the clips go to the VELKIRA_SOURCE_ASSETS folder named at build time. Exits
// with 0 on success or help, 1 when writeAll throws, and 2 for extra arguments.
int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
        std::cout << "usage: velkira-soundgen [assets-folder]\nWrites every sound clip under assets-folder/sounds/.\n";
        return argc > 2 ? 2 : 0;
    }
    try {
        int n = soundgen::writeAll(argc == 2 ? argv[1] : VELKIRA_SOURCE_ASSETS);
        std::cout << "wrote " << n << " clips\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "velkira-soundgen: " << e.what() << '\n';
        return 1;
    }
}
