// The tapband executable: parses options, picks the host and runs the game.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::puts("tapband");
    return 0;
}
