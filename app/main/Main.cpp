// The game's entry point; the whole program is App::Main.
#include "app/start/Start.h"

#include <SDL.h>

int main(int argc, char** argv) { return App::Main(argc, argv); }
